// "Label Print".
#include "TLabelPrnForm.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "ItemPicture.h"
#include "ItemTables.h"
#include "LabelFormatTables.h"
#include "LimitsDialogParts.h"
#include "PrinterSetup.h"
#include "RunLabelFormatEditor.h"
#include "ProgramSettings.h"
#include "TData.h"
#include "TItemPrintDialog01.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TLabelPrnForm::PrintDialogRunner& printDialogRunner()
{
    static TLabelPrnForm::PrintDialogRunner runner;
    return runner;
}

// The platform's print dialog with the page range and printing to a file.
bool runPrintDialog(QPrinter& printer, int pageCount, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, std::max(pageCount, 1));
    return dialog.exec() == QDialog::Accepted;
}

// Runs a handler's work; a failure is shown, a silent abort ends it quietly.
template <typename Work>
void guarded(Work&& work)
{
    try {
        work();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"), e.message(), QString());
    }
}

QString labelTypeNotDefined()
{
    return QCoreApplication::translate("Kvel", "Label Type not defined");
}

// The sheet's paper, orientation and no margins, measured from the paper's edge.
void applySheet(QPrinter& printer, const LabelSheet& sheet)
{
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(sheet.paperSizeMm(), QPageSize::Millimeter, QString(),
                                                QPageSize::ExactMatch),
                                      sheet.orientation(), QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

constexpr const char* ZoomTips[4] = {
    QT_TRANSLATE_NOOP("Kvel", "Actual size"),
    QT_TRANSLATE_NOOP("Kvel", "Fit width"),
    QT_TRANSLATE_NOOP("Kvel", "Fit height"),
    QT_TRANSLATE_NOOP("Kvel", "Whole page"),
};
constexpr const char* ZoomTexts[4] = {"1:1", "\u2194", "\u2195", "\u25a1"};

}  // namespace

TLabelPrnForm::TLabelPrnForm(TData& data, QWidget* owner)
    : QDialog(owner)
    , m_data(data)
{
    setObjectName(QStringLiteral("LabelPrnForm"));
    SetupDialogLanguageAndColours(this);
    setWindowTitle(tr("Label Print"));
    if (!m_data.LblTmp->active())
        m_data.LblTmp->open();

    m_formatBox = new QComboBox(this);
    auto* formatLabel = new QLabel(tr("Select Label Format:"), this);
    formatLabel->setBuddy(m_formatBox);

    auto* startGroup = new QGroupBox(tr("Start Printing from Label"), this);
    m_row = new QSpinBox(startGroup);
    m_column = new QSpinBox(startGroup);
    m_row->setRange(1, 1);
    m_column->setRange(1, 1);
    auto* startRow = new QHBoxLayout(startGroup);
    startRow->addWidget(new QLabel(tr("Row"), startGroup));
    startRow->addWidget(m_row);
    startRow->addWidget(new QLabel(tr("Column"), startGroup));
    startRow->addWidget(m_column);

    m_copies = new QSpinBox(this);
    m_copies->setRange(1, 1000000);
    auto* copiesLabel = new QLabel(tr("Number of labels to be printed"), this);
    copiesLabel->setBuddy(m_copies);
    copiesLabel->setWordWrap(true);

    m_queueSource = new TableCursorSource(m_data.LblTmp, this);
    m_grid = new TdcxGrid(this);
    m_grid->setSource(m_queueSource, {GridColumn{.field = QString::fromLatin1(LblTmpField::Code),
                                                 .caption = tr("Code"),
                                                 .width = fontMetrics().averageCharWidth() * 20}});
    m_grid->horizontalHeader()->hide();

    m_print = new QPushButton(tr("&Print"), this);
    m_cancel = new QPushButton(tr("&Cancel"), this);
    m_setup = new QPushButton(tr("&Setup"), this);
    for (QPushButton* b : {m_print, m_cancel, m_setup})
        b->setAutoDefault(false);

    m_preview = new QPrintPreviewWidget(&Printer(), this);
    auto* navigator = new QHBoxLayout;
    auto addTool = [&](const QString& text, const QString& tip, auto handler) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        navigator->addWidget(b);
        connect(b, &QToolButton::clicked, this, handler);
        return b;
    };
    addTool(QStringLiteral("|\u25c0"), tr("First page"), [this] { m_preview->setCurrentPage(1); });
    addTool(QStringLiteral("\u25c0"), tr("Previous page"),
            [this] { m_preview->setCurrentPage(std::max(1, m_preview->currentPage() - 1)); });
    addTool(QStringLiteral("\u25b6"), tr("Next page"), [this] {
        m_preview->setCurrentPage(std::min(m_preview->pageCount(), m_preview->currentPage() + 1));
    });
    addTool(QStringLiteral("\u25b6|"), tr("Last page"), [this] { m_preview->setCurrentPage(m_preview->pageCount()); });
    addTool(QStringLiteral("+"), tr("Zoom in"), [this] { m_preview->zoomIn(); });
    addTool(QStringLiteral("\u2212"), tr("Zoom out"), [this] { m_preview->zoomOut(); });
    for (int mode = 0; mode < 4; ++mode)
        m_zoomButtons[mode] = addTool(QString::fromUtf8(ZoomTexts[mode]), tr(ZoomTips[mode]), [this, mode] {
            ZoomClick(mode);
        });
    navigator->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(formatLabel);
    left->addWidget(m_formatBox);
    left->addWidget(startGroup);
    left->addWidget(copiesLabel);
    left->addWidget(m_copies);
    left->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_setup);
    left->addLayout(buttons);
    auto* right = new QVBoxLayout;
    right->addLayout(navigator);
    right->addWidget(m_preview, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    m_formatBox->setMaximumWidth(ScaleToScreen(200));
    m_grid->setMaximumWidth(ScaleToScreen(200));
    resize(int(ScaleToScreen(422)), int(ScaleToScreen(398)));

    connect(m_formatBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_settingUp)
            guarded([this] { FormatChange(); });
    });
    for (QSpinBox* box : {m_row, m_column, m_copies})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (!m_settingUp)
                guarded([this] { LayoutChange(); });
        });
    connect(m_queueSource, &CursorSource::recordChanged, this, [this] { QueueRowChange(); });
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) { paintPreview(printer); });
    connect(m_print, &QPushButton::clicked, this, [this] { guarded([this] { BtnPrintClick(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_setup, &QPushButton::clicked, this, [this] { guarded([this] { BtnSetupClick(); }); });
}

TLabelPrnForm::~TLabelPrnForm() = default;

void TLabelPrnForm::SetPrintDialogRunner(PrintDialogRunner runner)
{
    printDialogRunner() = std::move(runner);
}

void TLabelPrnForm::PrintQueuedLabels(int labelKind, QWidget* owner)
{
    if (!FindLabelKind(labelKind)) {
        ShowMessage(labelTypeNotDefined());
        return;
    }
    TLabelPrnForm form(*Data(), owner);
    if (form.SetupKind(labelKind))
        form.exec();
}

void TLabelPrnForm::PrintQueuedItemLabels(QWidget* owner)
{
    TLabelPrnForm form(*Data(), owner);
    form.resize(int(ScaleToScreen(470)), form.height());
    if (form.SetupKind(1, true))
        form.exec();
}

void TLabelPrnForm::PrintItemLabels(QWidget* owner)
{
    // The limits of the item labels, kept from run to run.
    static ItemLimits limits;
    TData& data = *Data();
    std::unique_ptr<Table> items
        = OpenTable(*data.dbKvel, QLatin1String(KvelItm::TableName), QLatin1String(KvelItm::ByItemCode), true);
    {
        TItemPrintDialog01 dialog(owner);
        if (dialog.Execute(*items, 9, limits) != ChoiceOk)
            return;
    }
    if (!data.LblTmp->active())
        data.LblTmp->open();
    QueueItemLabels(*items, limits, *data.LblTmp);
    items.reset();
    TLabelPrnForm form(data, owner);
    form.resize(int(ScaleToScreen(470)), form.height());
    if (form.SetupKind(1))
        form.exec();
}

bool TLabelPrnForm::SetupKind(int kind, bool firstFormatByName)
{
    const LabelKind* k = FindLabelKind(kind);
    if (!k) {
        ShowMessage(labelTypeNotDefined());
        return false;
    }
    m_kind = kind;
    Database& db = *m_data.dbKvel;
    m_formats = OpenTable(db, QLatin1String(k->formatTable), QLatin1String(LabelFormat::ByName), true);
    m_source = OpenTable(db, QLatin1String(k->sourceTable), QString(), false);
    m_source->open();
    const TableDictionary& dictionary = m_source->dictionary();
    if (!dictionary.indexes.isEmpty())
        m_source->setIndexName(dictionary.indexes.first().name);
    if (kind == 1) {
        TData* data = &m_data;
        m_source->setGetTextHandler(QLatin1String(KvelItm::Code),
                                    [data](const Table& t, const QString& f, bool display) {
                                        return data->CategoryCodeGetText(t, f, display);
                                    });
    }
    listFormats(firstFormatByName);
    guarded([this] { FormatChange(); });
    return true;
}

void TLabelPrnForm::listFormats(bool firstFormatByName)
{
    m_settingUp = true;
    m_formatBox->clear();
    constexpr int PageRows = 256;
    const QStringList fields{QLatin1String(LabelFormat::RecID), QLatin1String(LabelFormat::Description)};
    for (qint64 first = 0;; first += PageRows) {
        const QList<QVariantList> rows = m_formats->readRows(first, PageRows, fields);
        for (const QVariantList& row : rows)
            m_formatBox->addItem(row[1].toString(), row[0]);
        if (rows.size() < PageRows)
            break;
    }
    int chosen = 0;
    if (!firstFormatByName) {
        const int named = m_formatBox->findText(Settings().labelType, Qt::MatchFixedString);
        if (named >= 0)
            chosen = named;
    }
    m_formatBox->setCurrentIndex(m_formatBox->count() > 0 ? chosen : -1);
    m_settingUp = false;
}

void TLabelPrnForm::FormatChange()
{
    m_told.clear();
    m_labels.clear();
    m_renderer.reset();
    const QVariant recId = m_formatBox->currentData();
    if (!recId.isValid() || !m_formats->locate(QLatin1String(LabelFormat::RecID), {recId})) {
        m_format = LabelFormatData();
        m_preview->updatePreview();
        return;
    }
    m_format = ReadLabelFormat(*m_formats);

    m_settingUp = true;
    m_row->setMaximum(std::max(1, m_format.rows));
    m_column->setMaximum(std::max(1, m_format.columns));
    m_row->setEnabled(m_row->minimum() != m_row->maximum());
    m_column->setEnabled(m_column->minimum() != m_column->maximum());
    m_settingUp = false;

    // Resolving writes every queued row; the grid reads the queue again once, afterwards.
    ResolveReport report;
    {
        const QSignalBlocker quiet(m_data.LblTmp);
        const PictureFileOf pictureFile = m_kind == 1 ? PictureFileOf(ItemPictureFile) : PictureFileOf();
        m_labels = ResolveLabelQueue(*m_data.LblTmp, *m_source, m_format, m_kind, pictureFile, report);
    }
    Q_EMIT m_data.LblTmp->dataChanged();
    reportOnce(tr("Error"), QStringLiteral("!"), report.codesNotFound,
               tr("These codes were not found: their labels print without values."));
    reportOnce(tr("Error"), QStringLiteral("!"), report.problems, QString());
    layoutSheets();
}

void TLabelPrnForm::LayoutChange()
{
    layoutSheets();
}

void TLabelPrnForm::layoutSheets()
{
    m_renderer.reset();
    const QSizeF printerPaper = Printer().pageLayout().pageSize().size(QPageSize::Millimeter);
    LabelSheet sheet(m_format, int(m_labels.size()), m_copies->value(), m_row->value(), m_column->value(),
                     printerPaper);
    if (m_format.recId != 0 && !sheet.problem().isEmpty()) {
        m_preview->updatePreview();
        reportOnce(tr("Error"), QStringLiteral("H"), {sheet.problem()}, QString());
        return;
    }
    if (m_format.recId != 0) {
        applySheet(Printer(), sheet);
        m_renderer = std::make_unique<LabelPageRenderer>(m_format, sheet, m_labels);
    }
    m_preview->updatePreview();
    applyZoom();
    QueueRowChange();
    if (m_renderer) {
        reportOnce(tr("Error"), QStringLiteral("H"), m_renderer->takeBarcodeFailures(), tr("Barcode can not be printed."));
        reportOnce(tr("Error"), QStringLiteral("!"), m_renderer->takeLineProblems(),
                   tr("These lines print their values as they stand."));
    }
}

void TLabelPrnForm::paintPreview(QPrinter* printer)
{
    if (!m_renderer)
        return;
    QPainter painter(printer);
    for (int page = 0; page < m_renderer->pageCount(); ++page) {
        if (page > 0)
            printer->newPage();
        m_renderer->paintPage(painter, page);
    }
}

void TLabelPrnForm::reportOnce(const QString& caption, const QString& dlgType, const QStringList& items,
                               const QString& closing)
{
    QStringList fresh;
    for (const QString& item : items)
        if (!m_told.contains(item)) {
            m_told.insert(item);
            fresh << item;
        }
    if (fresh.isEmpty())
        return;
    QString text = fresh.join(u'\n');
    if (!closing.isEmpty())
        text += u'\n' + closing;
    ShowDialog(caption, dlgType, text, tr("&Ok"));
}

void TLabelPrnForm::QueueRowChange()
{
    if (!m_renderer || m_labels.isEmpty())
        return;
    const qint64 row = m_queueSource->currentRow();
    if (row >= 0)
        m_preview->setCurrentPage(m_renderer->sheet().pageOfQueueRow(int(row)) + 1);
}

void TLabelPrnForm::ZoomClick(int mode)
{
    Settings().initialLabelFit = mode;
    applyZoom();
}

void TLabelPrnForm::applyZoom()
{
    switch (Settings().initialLabelFit) {
    case 1:
        m_preview->fitToWidth();
        break;
    case 2: {
        // Fit the page's height to the view: the zoom factor is the view's height over the page's
        // height at the screen's resolution.
        const double pageInches = Printer().pageLayout().fullRect(QPageLayout::Inch).height();
        const double pageDots = pageInches * m_preview->logicalDpiY();
        if (pageDots > 0) {
            m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
            m_preview->setZoomFactor(std::max(0.05, (m_preview->height() - 24) / pageDots));
        }
        break;
    }
    case 3:
        m_preview->fitInView();
        break;
    default:
        m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_preview->setZoomFactor(1.0);
        break;
    }
}

void TLabelPrnForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    applyZoom();
}

void TLabelPrnForm::BtnPrintClick()
{
    if (!m_renderer || m_renderer->pageCount() == 0)
        return;
    const LabelSheet& sheet = m_renderer->sheet();
    const QSizeF paper = sheet.paperSizeMm();
    QPrinter& printer = Printer();
    SetupPrinter(Settings().labelPrinter, sheet.orientation(), -1, int(std::lround(paper.width() * 10)),
                 int(std::lround(paper.height() * 10)));
    applySheet(printer, sheet);
    const int pages = m_renderer->pageCount();
    const PrintDialogRunner& run = printDialogRunner();
    if (!(run ? run(printer, pages, this) : runPrintDialog(printer, pages, this)))
        return;
    // The dialog may have chosen another printer: the sheet's paper again.
    applySheet(printer, sheet);
    int from = 1;
    int to = pages;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(pages, std::max(from, printer.toPage()));
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(tr("The label printer cannot be started."));
    QProgressDialog progress(tr("Printing labels..."), tr("&Cancel"), 0, to - from + 1, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    for (int page = from; page <= to; ++page) {
        if (progress.wasCanceled()) {
            printer.abort();
            break;
        }
        if (page > from)
            printer.newPage();
        m_renderer->paintPage(painter, page - 1);
        progress.setValue(page - from + 1);
    }
    painter.end();
    reportOnce(tr("Error"), QStringLiteral("H"), m_renderer->takeBarcodeFailures(), tr("Barcode can not be printed."));
    // The preview follows the printer as the print run left it.
    Printer().setPrintRange(QPrinter::AllPages);
    applySheet(Printer(), sheet);
}

void TLabelPrnForm::BtnSetupClick()
{
    if (!RunLabelFormatEditor(m_kind, this))
        return;
    // The formats as the editor left them; the one chosen stays chosen when it is still there.
    const QVariant chosen = m_formatBox->currentData();
    m_formats->refresh();
    listFormats(false);
    const int again = chosen.isValid() ? m_formatBox->findData(chosen) : -1;
    if (again >= 0) {
        const QSignalBlocker quiet(m_formatBox);
        m_formatBox->setCurrentIndex(again);
    }
    FormatChange();
}

void TLabelPrnForm::done(int result)
{
    // The chosen format is the next run's first choice; the queue ends with the run.
    if (m_formatBox->currentIndex() >= 0)
        Settings().labelType = m_formatBox->currentText();
    guarded([this] {
        const QSignalBlocker quiet(m_data.LblTmp);
        m_data.LblTmp->emptyTable();
        if (!m_data.LblTmp->active())
            m_data.LblTmp->open();
    });
    QDialog::done(result);
}
