// The Find dialog (rules in the header).
#include "TDBFindDlg.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds the dialog and runs its search one pass at a time. Find hands the text and direction to a
// RecordFinder made for the current source, with a callback that keeps the window alive and says
// whether to go on. Two flags tie the parts: m_searching, set by setBusy, turns away a second
// Find, and m_closed, set by hideEvent, stops the pass. A source has to be given with setTableName
// before Find does anything.
TDBFindDlg::TDBFindDlg(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(tr("Find"));
    auto* label = new QLabel(tr("Fi&nd what:"), this);
    m_text = new QLineEdit(this);
    label->setBuddy(m_text);
    auto* direction = new QGroupBox(tr("Direction"), this);
    m_up = new QRadioButton(tr("&Up"), direction);
    m_down = new QRadioButton(tr("&Down"), direction);
    m_down->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);
    m_findNext = new QPushButton(tr("&Find Next"), this);
    m_findNext->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);

    auto* left = new QVBoxLayout;
    auto* line = new QHBoxLayout;
    line->addWidget(label);
    line->addWidget(m_text);
    left->addLayout(line);
    left->addWidget(direction);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findNext);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);

    m_findNext->setEnabled(false);
    connect(m_text, &QLineEdit::textChanged, this,
        [this](const QString& t) { m_findNext->setEnabled(!t.isEmpty() && !m_searching); });
    connect(m_findNext, &QPushButton::clicked, this, &TDBFindDlg::Find);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TDBFindDlg::~TDBFindDlg() = default;

// The finder is made anew for each source and dropped with null. m_source is a QPointer, so Find
// also notices a source destroyed since, when the finder alone would still be there.
void TDBFindDlg::setTableName(CursorSource* source)
{
    m_source = source;
    m_finder = source ? std::make_unique<RecordFinder>(*source) : nullptr;
}

QString TDBFindDlg::FindText() const
{
    return m_text->text();
}

void TDBFindDlg::setFindText(const QString& text)
{
    m_text->setText(text);
}

bool TDBFindDlg::searchDown() const
{
    return m_down->isChecked();
}

void TDBFindDlg::setSearchDown(bool down)
{
    (down ? m_down : m_up)->setChecked(true);
}

// Calls come in pairs, true then false: the first pushes a wait cursor that the second pops, so a
// way out of the search without setBusy(false) would leave the cursor and the controls stuck.
void TDBFindDlg::setBusy(bool busy)
{
    m_searching = busy;
    m_text->setEnabled(!busy);
    m_up->setEnabled(!busy);
    m_down->setEnabled(!busy);
    m_findNext->setEnabled(!busy && !m_text->text().isEmpty());
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TDBFindDlg::hideEvent(QHideEvent* event)
{
    m_closed = true;
    QDialog::hideEvent(event);
}

void TDBFindDlg::Find()
{
    if (!m_source || !m_finder || m_searching)
        return;
    m_finder->setAutoEdit(m_autoEdit);
    const QString text = FindText();
    const bool down = searchDown();
    for (;;) {
        // Cleared on each pass, since a dialog hidden once and shown again still has the flag set,
        // which would stop the new search.
        m_closed = false;
        setBusy(true);
        FindOutcome outcome;
        try {
            outcome = m_finder->find(text, down, [this] {
                QCoreApplication::processEvents();
                return !m_closed;
            });
        } catch (const Exception& e) {
            setBusy(false);
            ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), QString());
            return;
        }
        // Busy ends before the question below, which would otherwise appear under the wait cursor.
        setBusy(false);
        if (outcome == FindOutcome::Stopped)
            return;
        PostWindowMessage(parentWidget(), WM_REFRESHDATA);
        Q_EMIT AfterFind();
        if (outcome != FindOutcome::ReachedEnd)
            return;
        const QString question = tr("Text \"%1\" Not Found, \nwould you like to continue from first record").arg(text);
        if (ShowDialog(tr("Find"), QStringLiteral("?"), question, tr("&Yes &No")) == QLatin1Char('N'))
            return;
    }
}
