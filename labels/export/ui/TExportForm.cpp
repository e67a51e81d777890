// The export window: table list, format choice, file name and the run of an export.
#include "TExportForm.h"

#include "Database.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "TableRowSource.h"
#include "WorkEvents.h"
#include "dUtils06.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Each "%s" of pattern, from the left, takes the next argument.
QString fill(const QString& pattern, const QStringList& args)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // A "%s" beyond the last argument is copied as it stands. Inserted text is not scanned
        // again, so a file name that itself contains "%s" cannot swallow the next argument.
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('s')
            && next < args.size()) {
            out += args[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// The caption is the English source text; the constructor looks up its translation when it makes
// the radio button.
struct TypeChoice {
    ExportFormat format;
    const char* caption;
};

// The order here is the order of the buttons in the window. A button's id is the format value and
// not its position, so entries can be moved without changing what each one exports.
constexpr TypeChoice TypeChoices[] = {
    {.format = ExportFormat::Csv, .caption = QT_TRANSLATE_NOOP("Kvel", "(CSV) Text, comma separated value with header")},
    {.format = ExportFormat::FixedText, .caption = QT_TRANSLATE_NOOP("Kvel", "(TXT) Text, fixed field length")},
    {.format = ExportFormat::TabText,
     .caption = QT_TRANSLATE_NOOP("Kvel", "(TXT) Text, var field length, TAB-Delimiter")},
    {.format = ExportFormat::Dbase, .caption = QT_TRANSLATE_NOOP("Kvel", "(DBF) dBase - Database")},
    {.format = ExportFormat::Excel, .caption = QT_TRANSLATE_NOOP("Kvel", "(XLS) MS-Excel File")},
};

}  // namespace

TExportForm::TExportForm(Database& db, const ExportFormSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("ExportForm"));
    setWindowTitle(tr("Export Data Files"));

    auto* filesLabel = new QLabel(tr("Available Files:"), this);
    m_fileList = new QListWidget(this);
    filesLabel->setBuddy(m_fileList);
    QStringList tables = db.tableNames();
    tables.sort(Qt::CaseInsensitive);
    m_fileList->addItems(tables);

    auto* typeBox = new QGroupBox(tr(" Export Type"), this);
    auto* typeLayout = new QVBoxLayout(typeBox);
    m_types = new QButtonGroup(this);
    for (const TypeChoice& choice : TypeChoices) {
        auto* button = new QRadioButton(tr(choice.caption), typeBox);
        m_types->addButton(button, int(choice.format));
        typeLayout->addWidget(button);
    }
    // One button has to be checked from the start: ExportTypeClick casts checkedId() to a format,
    // and that is -1 while none is checked.
    m_types->button(int(ExportFormat::Csv))->setChecked(true);

    auto* outputBox = new QGroupBox(tr(" Output "), this);
    auto* outputLayout = new QVBoxLayout(outputBox);
    auto* nameLabel = new QLabel(tr("File Name:"), outputBox);
    m_fileName = new QLineEdit(outputBox);
    m_fileName->setReadOnly(true);
    nameLabel->setBuddy(m_fileName);
    m_progress = new QProgressBar(outputBox);
    m_progress->setRange(0, 100);
    m_progress->hide();
    m_start = new QPushButton(tr("&Start"), outputBox);
    // Stays disabled until ExportTypeClick has built a file name for a selected table.
    m_start->setEnabled(false);
    m_stop = new QPushButton(tr("&Stop"), outputBox);
    m_stop->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    outputLayout->addWidget(nameLabel);
    outputLayout->addWidget(m_fileName);
    outputLayout->addLayout(buttons);

    auto* right = new QVBoxLayout;
    right->addWidget(typeBox);
    right->addWidget(outputBox);
    right->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(filesLabel);
    left->addWidget(m_fileList);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    // Keeps the window at its size hint, out of the user's reach, so the minimum width given to
    // the file name next decides how wide the right side is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_fileName->setMinimumWidth(360);

    if (!m_settings.windowsColours)
        SetupScreenColors(this, m_settings.formBackground, m_settings.formText);

    // The row signal also comes when the selection moves by keyboard, so the file name follows the
    // arrow keys as well as the mouse. The format signal comes from clicks only: code that calls
    // setChecked has to call ExportTypeClick itself.
    connect(m_fileList, &QListWidget::currentRowChanged, this, [this] { FileListClick(); });
    connect(m_types, &QButtonGroup::idClicked, this, [this] { ExportTypeClick(); });
    connect(m_start, &QPushButton::clicked, this, [this] { BtnStartClick(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { BtnStopClick(); });
}

TExportForm::~TExportForm() = default;

QRadioButton* TExportForm::typeButton(ExportFormat format) const
{
    // Null for a format that has no entry in TypeChoices.
    return qobject_cast<QRadioButton*>(m_types->button(int(format)));
}

void TExportForm::FileListClick()
{
    // The file name depends on both table and format, so a new table goes through the same
    // recalculation as a new format.
    ExportTypeClick();
}

void TExportForm::ExportTypeClick()
{
    // With no table selected a format click changes nothing here; the checked button is read again
    // when a row is selected.
    QListWidgetItem* table = m_fileList->currentItem();
    if (!table)
        return;
    m_exportType = ExportFormat(m_types->checkedId());
    m_exportFile = ExportFileName(m_settings.exportDir, table->text(), m_exportType);
    m_fileName->setText(m_exportFile);
    m_start->setEnabled(!m_exportFile.isEmpty());
}

// Runs the whole export before it returns. The window stays responsive only through the messages
// that ExportProgress lets in, which is why m_exporting has to refuse a second start.
void TExportForm::BtnStartClick()
{
    QListWidgetItem* table = m_fileList->currentItem();
    if (!table || m_exportFile.isEmpty() || m_exporting)
        return;
    if (QFile::exists(m_exportFile)) {
        const QString question
            = fill(tr("File %s already exists.\r\n\r\nDo you really want to overwrite this file?"), {m_exportFile});
        if (ShowDialog(tr("Confirmation"), QStringLiteral("?"), question, tr("&Yes &No"))
            == QLatin1Char('N'))
            return;
    }

    setExporting(true);
    try {
        const ExportSummary summary
            = ExportTable(m_db, table->text(), m_exportType, m_exportFile,
                          [this](int percent, qint64 recordNo) { return ExportProgress(percent, recordNo); });
        // The busy state ends before any message is shown, so the wait cursor and the disabled
        // controls do not linger behind it. The handler below repeats the call because an
        // exception skips this one; otherwise m_exporting would stay true and the window could not
        // be closed.
        setExporting(false);
        reportOutcome(summary);
    } catch (const Exception& e) {
        setExporting(false);
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), QString());
    }
}

void TExportForm::BtnStopClick()
{
    // Only leaves a request: the export ends when ExportProgress next returns false. A click while
    // idle is ignored.
    if (m_exporting)
        m_stopRequested = true;
}

void TExportForm::reject()
{
    // Escape and the close box stop a running export; the window closes once it is idle.
    if (m_exporting) {
        m_stopRequested = true;
        return;
    }
    QDialog::reject();
}

// The window must outlive the export, because ExportTable is still on the call stack and calls
// back into this object. A close during a run therefore only asks for the stop, and the user
// closes again afterwards.
void TExportForm::closeEvent(QCloseEvent* event)
{
    if (m_exporting) {
        m_stopRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TExportForm::ExportProgress(int percent, qint64 recordNo)
{
    // Limits the signal to changes of the whole percentage, however many records there are. A
    // first call with 0 emits nothing, as setExporting has already put the bar at 0.
    if (m_progress->value() != percent) {
        m_progress->setValue(percent);
        Q_EMIT exportProgress(percent, recordNo);
    }
    if (m_sinceMessages.elapsed() >= MessageIntervalMs) {
        // Only this window takes the user's input meanwhile (its Stop button).
        WorkEvents(this).run();
        // Restarted after the messages are handled, so their own duration is not counted. With a
        // call every 2 ms, about every 25th call lets messages in.
        m_sinceMessages.restart();
    }
    // Read after the messages, so a Stop click delivered in this very call already ends the
    // export.
    return !m_stopRequested;
}

// Calls must alternate between true and false, since each override cursor that is set needs
// exactly one restore.
void TExportForm::setExporting(bool on)
{
    m_exporting = on;
    // Cleared at both ends of a run, so a late request cannot stop the next export.
    m_stopRequested = false;
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_progress->setValue(0);
    } else {
        QApplication::restoreOverrideCursor();
    }
    m_start->setVisible(!on);
    m_stop->setVisible(on);
    m_progress->setVisible(on);
    m_fileList->setEnabled(!on);
    for (QAbstractButton* b : m_types->buttons())
        b->setEnabled(!on);
    if (on) {
        m_stop->setFocus();
        // Lets the changed controls be painted before the export occupies the thread. The request
        // flag was cleared earlier, so a Stop click handled here still counts.
        WorkEvents(this).run();
        m_sinceMessages.start();
    }
}

void TExportForm::reportOutcome(const ExportSummary& summary)
{
    // The first case that fits is the only one shown: a stopped export does not also report
    // records left out. A complete export ends without a message.
    if (summary.recordCount == 0) {
        ShowDialog(tr("Information"), QStringLiteral("I"), tr("There are no records to export."), QString());
    } else if (summary.stopped) {
        ShowDialog(tr("Information"), QStringLiteral("I"),
                   fill(tr("The export was stopped after %s records."), {QString::number(summary.recordsWritten)}),
                   QString());
    } else if (summary.recordsLeftOut > 0) {
        ShowDialog(tr("Warning"), QStringLiteral("!"),
                   fill(tr("%s records did not fit in the worksheet and were left out."),
                        {QString::number(summary.recordsLeftOut)}),
                   QString());
    }
}
