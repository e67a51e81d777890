// "Label Print".
#include "TLabelPrnForm.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "ItemPicture.h"
#include "ItemTables.h"
#include "LabelFormatTables.h"
#include "LabelJobSize.h"
#include "LabelPreviewView.h"
#include "LimitsDialogParts.h"
#include "PrintJob.h"
#include "PrinterSetup.h"
#include "RunLabelFormatEditor.h"
#include "ProgramSettings.h"
#include "TData.h"
#include "TItemPrintDialog01.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"
#include "WorkEvents.h"
#include "GuardedHandler.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QScreen>
#include <limits>
#include <QCoreApplication>
#include <QHeaderView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Holds the replacement for the platform's print dialog. It is empty until SetPrintDialogRunner
// fills it, and BtnPrintClick falls back to runPrintDialog while it is empty. Being static, it
// serves every form.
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
    // Slots are called from Qt's event loop, which does not support exceptions passing through it,
    // so handlers that may throw run their work through here.
    Guarded(work, HandlerErrorBox(QStringLiteral("H"), QString()));
}

QString labelTypeNotDefined()
{
    return QCoreApplication::translate("Kvel", "Label Type not defined");
}

// The sheet's paper, orientation and no margins, measured from the paper's edge.
void applySheet(QPrinter& printer, const LabelSheet& sheet)
{
    printer.setFullPage(true);
    // The size goes in as portrait and the orientation turns it; giving the painted size here
    // would turn a landscape sheet twice. ExactMatch keeps the label stock's own measurements
    // instead of taking a standard paper of nearly the same size.
    printer.setPageLayout(QPageLayout(QPageSize(sheet.paperSizeMm(), QPageSize::Millimeter, QString(),
                                                QPageSize::ExactMatch),
                                      sheet.orientation(), QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

// The index is the zoom mode that ZoomClick stores and applyZoom switches on, so the order here,
// in ZoomTexts and in applyZoom must stay the same.
constexpr const char* ZoomTips[4] = {
    QT_TRANSLATE_NOOP("Kvel", "Actual size"),
    QT_TRANSLATE_NOOP("Kvel", "Fit width"),
    QT_TRANSLATE_NOOP("Kvel", "Fit height"),
    QT_TRANSLATE_NOOP("Kvel", "Whole page"),
};
constexpr const char* ZoomTexts[4] = {"1:1", "\u2194", "\u2195", "\u25a1"};

// The window's first size: room for the controls and a page beside them, within the screen.
QSize firstWindowSize(QWidget* window)
{
    QSize size(int(ScaleToScreen(760)), int(ScaleToScreen(600)));
    // A window may have no screen yet, and then the wanted size stands. On a screen with 1000 x
    // 600 available, the window gets at most 900 x 540.
    if (const QScreen* screen = window->screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    return size;
}

// "Print Item Labels" while the labels are queued: a progress bar and Stop. Only this window takes the
// user's input meanwhile.
class ItemLabelsQueueing : public QDialog {
public:
    explicit ItemLabelsQueueing(QWidget* owner)
        : QDialog(owner)
    {
        setObjectName(QStringLiteral("ItemLabelsQueueing"));
        setWindowTitle(QCoreApplication::translate("Kvel", "Print Item Labels"));
        m_text = new QLabel(QCoreApplication::translate("Kvel", "Queueing the item labels..."), this);
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, 100);
        m_stop = new QPushButton(QCoreApplication::translate("Kvel", "&Stop"), this);
        m_stop->setObjectName(QStringLiteral("stop"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_text);
        layout->addWidget(m_bar);
        layout->addWidget(m_stop, 0, Qt::AlignRight);
        // The click only sets a flag. The queueing ends when its next progress call returns false.
        connect(m_stop, &QPushButton::clicked, this, [this] { m_stopped = true; });
    }

    // Called from inside the queueing loop with the counts so far; the result says whether to go
    // on. The window appears with the first call, so a run that never reports shows none.
    bool progress(qint64 itemsRead, qint64 itemsInRange, qint64 labelsQueued)
    {
        if (!isVisible())
            show();
        // 50 items read of 200 give 25. An empty range gives 0 instead of a division by zero, and
        // reading more items than were counted stays at 100.
        const int percent = itemsInRange > 0 ? int(std::min<qint64>(100, itemsRead * 100 / itemsInRange)) : 0;
        m_bar->setValue(percent);
        m_text->setText(QCoreApplication::translate("Kvel", "Labels queued: %1").arg(GroupedCount(labelsQueued)));
        // Events must run before the flag is read: the loop holds the thread, so this is where a
        // click on Stop can arrive.
        WorkEvents(this).run();
        return !m_stopped;
    }

private:
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_stop = nullptr;
    bool m_stopped = false;
};

}  // namespace

// Builds the controls and connects them, but loads no formats: SetupKind has to follow before the
// window is run. From then on a new format goes through FormatChange, which resolves the queue and
// lays it out, while a new start position or number of copies goes through LayoutChange, which
// only lays it out.
TLabelPrnForm::TLabelPrnForm(TData& data, QWidget* owner)
    : QDialog(owner)
    , m_data(data)
{
    setObjectName(QStringLiteral("LabelPrnForm"));
    SetupDialogLanguageAndColours(this);
    setWindowTitle(tr("Label Print"));
    // The grid's source reads this queue, so it has to be open before the source is made.
    if (!m_data.LblTmp->active())
        m_data.LblTmp->open();

    m_formatBox = new QComboBox(this);
    auto* formatLabel = new QLabel(tr("Select Label Format:"), this);
    formatLabel->setBuddy(m_formatBox);

    auto* startGroup = new QGroupBox(tr("Start Printing from Label"), this);
    m_row = new QSpinBox(startGroup);
    m_column = new QSpinBox(startGroup);
    // Only 1 can be chosen until FormatChange knows the format's rows and columns.
    m_row->setRange(1, 1);
    m_column->setRange(1, 1);
    auto* startRow = new QHBoxLayout(startGroup);
    startRow->addWidget(new QLabel(tr("Row"), startGroup));
    startRow->addWidget(m_row);
    startRow->addWidget(new QLabel(tr("Column"), startGroup));
    startRow->addWidget(m_column);

    m_copies = new QSpinBox(this);
    m_copies->setRange(1, 1000000);
    // The copies are laid out once typed (Enter or leaving the box), not at every digit on the way.
    m_copies->setKeyboardTracking(false);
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
    // In a dialog, Enter presses an auto-default button. Without this, Enter in the copies box
    // could start the print instead of only ending the typing.
    for (QPushButton* b : {m_print, m_cancel, m_setup})
        b->setAutoDefault(false);

    m_preview = new LabelPreviewView(this);
    auto* navigator = new QHBoxLayout;
    auto addTool = [&](const QString& text, const QString& tip, auto handler) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        navigator->addWidget(b);
        connect(b, &QToolButton::clicked, this, handler);
        return b;
    };
    // These buttons need no checks at the first or last page, since the view clamps the page it is
    // given.
    addTool(QStringLiteral("|\u25c0"), tr("First page"), [this] { m_preview->setCurrentPage(1); });
    addTool(QStringLiteral("\u25c0"), tr("Previous page"),
            [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    addTool(QStringLiteral("\u25b6"), tr("Next page"), [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    addTool(QStringLiteral("\u25b6|"), tr("Last page"), [this] { m_preview->setCurrentPage(m_preview->pageCount()); });
    addTool(QStringLiteral("+"), tr("Zoom in"), [this] { m_preview->zoomIn(); });
    addTool(QStringLiteral("\u2212"), tr("Zoom out"), [this] { m_preview->zoomOut(); });
    for (int mode = 0; mode < 4; ++mode)
        m_zoomButtons[mode] = addTool(QString::fromUtf8(ZoomTexts[mode]), tr(ZoomTips[mode]), [this, mode] {
            ZoomClick(mode);
        });
    navigator->addStretch();
    m_pageText = new QLabel(this);
    navigator->addWidget(m_pageText);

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
    resize(firstWindowSize(this));

    connect(m_formatBox, &QComboBox::currentIndexChanged, this, [this] {
        // Filling the list and setting the spin box limits fire these same signals. The flag keeps
        // those changes from starting a layout halfway through.
        if (!m_settingUp)
            guarded([this] { FormatChange(); });
    });
    for (QSpinBox* box : {m_row, m_column, m_copies})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (!m_settingUp)
                guarded([this] { LayoutChange(); });
        });
    // Moving through the queue shows the page with that row's first label. The connection is one
    // way: turning pages does not move the grid.
    connect(m_queueSource, &CursorSource::recordChanged, this, [this] { QueueRowChange(); });
    connect(m_preview, &LabelPreviewView::currentPageChanged, this, [this] { showPageNumber(); });
    // What painting a page found is told once the paint is over.
    connect(m_preview, &LabelPreviewView::pagePainted, this, [this] { reportPaintProblems(); }, Qt::QueuedConnection);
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
    // An unknown kind is told before any window is built.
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
    // Takes the first format by name here, not the one remembered from the last run.
    if (form.SetupKind(1, true))
        form.exec();
}

// Asks for the limits, queues the matching items' labels and opens the print window on them.
// Cancelling the limits, stopping the queueing or finding nothing to queue ends the run before
// that window is made.
void TLabelPrnForm::PrintItemLabels(QWidget* owner)
{
    // The limits of the item labels, kept from run to run.
    static ItemLimits limits;
    TData& data = *Data();
    std::unique_ptr<Table> items
        = OpenTable(*data.dbKvel, QLatin1String(KvelItm::TableName), QLatin1String(KvelItm::ByItemCode), true);
    {
        // The block destroys the limits dialog before the queueing window appears.
        TItemPrintDialog01 dialog(owner);
        if (dialog.Execute(*items, 9, limits) != ChoiceOk)
            return;
    }
    if (!data.LblTmp->active())
        data.LblTmp->open();
    const bool queued = QueueItemLabelsWithProgress(*items, limits, *data.LblTmp, owner);
    // The item table is no longer needed once the labels are queued, so it is closed before the
    // print window opens and not held for as long as that is used.
    items.reset();
    if (!queued)
        return;
    TLabelPrnForm form(data, owner);
    if (form.SetupKind(1))
        form.exec();
}

// Returns true only when there are labels to print. The queue's signals are held back while rows
// are added, so that its listeners do not react to each one; a completed run sends a single
// dataChanged afterwards.
bool TLabelPrnForm::QueueItemLabelsWithProgress(Table& items, const ItemLimits& limits, Table& queue, QWidget* owner)
{
    ItemLabelsQueued result;
    {
        // The block closes the progress window and lets the signals through again before the
        // result is told.
        ItemLabelsQueueing window(owner);
        const QSignalBlocker quiet(&queue);
        result = QueueItemLabels(items, limits, queue,
                                 [&window](qint64 read, qint64 inRange, qint64 queued) {
                                     return window.progress(read, inRange, queued);
                                 });
    }
    if (result.stopped) {
        // Stopped: none of the run's labels print.
        const QSignalBlocker quiet(&queue);
        queue.emptyTable();
        // The queue is handed back open whether or not emptying it closed it.
        if (!queue.active())
            queue.open();
        return false;
    }
    Q_EMIT queue.dataChanged();
    if (result.labels == 0) {
        ShowDialog(tr("Print Item Labels"), QStringLiteral("I"), NothingQueuedText(result), tr("&Ok"));
        return false;
    }
    return true;
}

// Opens the formats and the source table of one label kind, then lists the formats and lays out
// the first choice. An unknown kind gives false, and the caller then does not run the window.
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
    // The first index listed in the table's dictionary sets the order; a table without indexes
    // keeps the order it opened with.
    if (!dictionary.indexes.isEmpty())
        m_source->setIndexName(dictionary.indexes.first().name);
    if (kind == 1) {
        // The handler holds the data object and not the form, so it does not depend on the form's
        // life.
        TData* data = &m_data;
        m_source->setGetTextHandler(QLatin1String(KvelItm::Code),
                                    [data](const Table& t, const QString& f, bool display) {
                                        return data->CategoryCodeGetText(t, f, display);
                                    });
    }
    listFormats(firstFormatByName);
    // Listing the formats keeps its change signals quiet, so the first layout has to be asked for.
    // A failure in it is shown and the window still opens, where another format can be chosen.
    guarded([this] { FormatChange(); });
    return true;
}

void TLabelPrnForm::listFormats(bool firstFormatByName)
{
    m_settingUp = true;
    m_formatBox->clear();
    constexpr int PageRows = 256;
    const QStringList fields{QLatin1String(LabelFormat::RecID), QLatin1String(LabelFormat::Description)};
    // Reads 256 formats at a time until a block comes back short. With exactly 512 formats the
    // third read returns none and ends the loop.
    for (qint64 first = 0;; first += PageRows) {
        const QList<QVariantList> rows = m_formats->readRows(first, PageRows, fields);
        // The description is what the user sees; the record id goes along as the item's data, so
        // that formats with equal descriptions stay apart.
        for (const QVariantList& row : rows)
            m_formatBox->addItem(row[1].toString(), row[0]);
        if (rows.size() < PageRows)
            break;
    }
    int chosen = 0;
    if (!firstFormatByName) {
        // MatchFixedString compares the whole text without regard to case. A remembered format
        // that is gone leaves the first one chosen.
        const int named = m_formatBox->findText(Settings().labelType, Qt::MatchFixedString);
        if (named >= 0)
            chosen = named;
    }
    // With no formats nothing is selected, and FormatChange then finds no record id and empties
    // the preview.
    m_formatBox->setCurrentIndex(m_formatBox->count() > 0 ? chosen : -1);
    m_settingUp = false;
}

// Starts over for the chosen format: reads it, limits the start position to its rows and columns,
// fills the queued labels with values and lays out the pages. The list of problems already told is
// emptied first, so a new choice of format tells its problems again.
void TLabelPrnForm::FormatChange()
{
    m_told.clear();
    m_labels.clear();
    m_renderer.reset();
    const QVariant recId = m_formatBox->currentData();
    // Reading the format depends on this locate, which places the table on the chosen record. A
    // format that can't be found is treated as none chosen.
    if (!recId.isValid() || !m_formats->locate(QLatin1String(LabelFormat::RecID), {recId})) {
        m_format = LabelFormatData();
        m_preview->setPages(0, {}, {});
        return;
    }
    m_format = ReadLabelFormat(*m_formats);

    // Lowering a maximum also lowers the value: row 10 becomes 7 in a format of 7 rows. That fires
    // valueChanged, which would lay out the labels before they are resolved for this format.
    m_settingUp = true;
    m_row->setMaximum(std::max(1, m_format.rows));
    m_column->setMaximum(std::max(1, m_format.columns));
    // A format with a single row or column leaves nothing to choose, so the box is greyed.
    m_row->setEnabled(m_row->minimum() != m_row->maximum());
    m_column->setEnabled(m_column->minimum() != m_column->maximum());
    m_settingUp = false;

    // Resolving writes every queued row; the grid reads the queue again once, afterwards.
    ResolveReport report;
    {
        const QSignalBlocker quiet(m_data.LblTmp);
        // Only kind 1 gets a function for finding item pictures; other kinds pass an empty one.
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
    // Copies and start position do not change what the labels say, so the queue is not resolved
    // again.
    layoutSheets();
}

// Builds the sheet from the format, the labels and the boxes, then gives the preview a new
// renderer for it. A format with a problem shows no pages, and a large run has to be confirmed
// before its pages are shown.
void TLabelPrnForm::layoutSheets()
{
    m_renderer.reset();
    const QSizeF printerPaper = Printer().pageLayout().pageSize().size(QPageSize::Millimeter);
    LabelSheet sheet(m_format, int(m_labels.size()), m_copies->value(), m_row->value(), m_column->value(),
                     printerPaper);
    // A record id of 0 means no format is chosen. That empties the preview further down without an
    // error message.
    if (m_format.recId != 0 && !sheet.problem().isEmpty()) {
        m_preview->setPages(0, {}, {});
        reportOnce(tr("Error"), QStringLiteral("H"), {sheet.problem()}, QString());
        return;
    }
    if (!confirmJobSize(sheet)) {
        // The copies as they were before the question.
        {
            // Setting the box back would otherwise fire valueChanged and enter this method again
            // from within itself.
            const QSignalBlocker quiet(m_copies);
            m_copies->setValue(m_copiesAccepted);
        }
        // The refused sheet was built with the refused copies, so it is built again from the
        // restored number.
        sheet = LabelSheet(m_format, int(m_labels.size()), m_copies->value(), m_row->value(), m_column->value(),
                           printerPaper);
    }
    // From here on this is the number that a refusal goes back to.
    m_copiesAccepted = m_copies->value();
    if (m_format.recId != 0) {
        applySheet(Printer(), sheet);
        m_renderer = std::make_unique<LabelPageRenderer>(m_format, sheet, m_labels);
        LabelPageRenderer* renderer = m_renderer.get();
        // Read after the sheet is applied to the printer. This call and setPages only mark the
        // view for repainting, so the page is not painted twice.
        m_preview->setPaintResolution(Printer().resolution());
        m_preview->setPages(renderer->pageCount(), sheet.pageSizeMm(),
                            [renderer](QPainter& painter, qint64 page) { renderer->paintPage(painter, page); });
    } else {
        m_preview->setPages(0, {}, {});
    }
    applyZoom();
    // Returns to the page of the current queue row, which may have moved with the new layout.
    QueueRowChange();
    // The view signals only a change of the current page. If page 1 stays current while the total
    // goes from 3 to 5, the text has to be set here.
    showPageNumber();
}

void TLabelPrnForm::showPageNumber()
{
    const qint64 pages = m_preview->pageCount();
    m_pageText->setText(pages == 0 ? QString()
                                   : tr("Page %1 of %2").arg(GroupedCount(m_preview->currentPage()), GroupedCount(pages)));
}

void TLabelPrnForm::reportPaintProblems()
{
    // The call is queued, so the renderer that painted the page may be gone by the time it
    // arrives.
    if (!m_renderer)
        return;
    reportOnce(tr("Error"), QStringLiteral("H"), m_renderer->takeBarcodeFailures(), tr("Barcode can not be printed."));
    reportOnce(tr("Error"), QStringLiteral("!"), m_renderer->takeLineProblems(),
               tr("These lines print their values as they stand."));
}

// Small runs pass without a question. A large one is asked about once: if 100,000 copies of 3 rows
// count as large and the user agrees, 300,000 is kept, and moving the start position or pressing
// Print does not ask again. Another large total does.
bool TLabelPrnForm::confirmJobSize(const LabelSheet& sheet)
{
    const qint64 labels = sheet.labelCount();
    if (!IsLargeLabelJob(labels) || labels == m_labelsAccepted)
        return true;
    // Any answer but Yes counts as a refusal, including closing the question.
    if (ShowDialog(tr("Confirmation"), QStringLiteral("?"), LargeLabelJobQuestion(labels), QStringLiteral("&Yes &No"))
        != u'Y')
        return false;
    m_labelsAccepted = labels;
    return true;
}

// Shows only the items not told since the format was last chosen or set up. With A already told,
// the list A, B, B shows B once. This keeps a repaint of the same page, after a zoom for example,
// from bringing the message back.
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
    // The grid may report a row before there is a layout, or after the preview was emptied.
    if (!m_renderer || m_labels.isEmpty())
        return;
    const qint64 row = m_queueSource->currentRow();
    // The sheet counts pages from 0 and the view from 1. With 10 labels to a page and the run
    // starting at the fifth position, queue row 7 (from 0) falls on position 4 + 7 = 11, so page
    // index 1, shown as page 2.
    if (row >= 0)
        m_preview->setCurrentPage(m_renderer->sheet().pageOfQueueRow(int(row)) + 1);
}

void TLabelPrnForm::ZoomClick(int mode)
{
    // The choice is stored first because applyZoom reads it from the settings, as later layouts
    // and windows do.
    Settings().initialLabelFit = mode;
    applyZoom();
}

// Puts the stored zoom in force, with actual size for 0 and for any value not listed. The plus and
// minus buttons do not change the setting, so their zoom lasts until the next layout, resize or
// zoom choice.
void TLabelPrnForm::applyZoom()
{
    using Mode = LabelPreviewView::ZoomMode;
    switch (Settings().initialLabelFit) {
    case 1:
        m_preview->setZoomMode(Mode::FitToWidth);
        break;
    case 2:
        m_preview->setZoomMode(Mode::FitToHeight);
        break;
    case 3:
        m_preview->setZoomMode(Mode::FitInView);
        break;
    default:
        m_preview->setZoomFactor(1.0);
        break;
    }
}

void TLabelPrnForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    applyZoom();
}

// Sets the printer up for the sheet, runs the print dialog and paints the chosen pages with the
// same renderer as the preview. Cancelling the dialog prints nothing; errors are thrown for the
// guarded caller to show.
void TLabelPrnForm::BtnPrintClick()
{
    if (!m_renderer || m_renderer->pageCount() == 0)
        return;
    const LabelSheet& sheet = m_renderer->sheet();
    // Normally silent, as the layout has already had this number of labels confirmed.
    if (IsLargeLabelJob(sheet.labelCount()) && !confirmJobSize(sheet))
        return;
    const QSizeF paper = sheet.paperSizeMm();
    QPrinter& printer = Printer();
    // The paper goes in as tenths of a millimetre: 215.9 mm becomes 2159. Rounding matters because
    // the product may fall just below the whole number.
    SetupPrinter(Settings().labelPrinter, sheet.orientation(), -1, int(std::lround(paper.width() * 10)),
                 int(std::lround(paper.height() * 10)));
    applySheet(printer, sheet);
    const qint64 pages = m_renderer->pageCount();
    // The dialog counts pages in int, so a longer run is offered up to the largest int. Printing
    // all pages still uses the full 64-bit count.
    const int dialogPages = int(std::min<qint64>(pages, std::numeric_limits<int>::max()));
    const PrintDialogRunner& run = printDialogRunner();
    if (!(run ? run(printer, dialogPages, this) : runPrintDialog(printer, dialogPages, this)))
        return;
    // The dialog may have chosen another printer: the sheet's paper again.
    applySheet(printer, sheet);
    qint64 from = 1;
    qint64 to = pages;
    // A first page of 0 means that no range was entered, and everything is printed.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        // The last page is kept within the run and not before the first: 5 to 99 of 12 pages
        // prints 5 to 12, and 3 to 0 prints page 3 alone.
        to = std::min<qint64>(pages, std::max<qint64>(from, printer.toPage()));
    }
    // The preview follows the printer as the print run leaves it.
    auto restorePreviewPrinter = qScopeGuard([&sheet] {
        Printer().setPrintRange(QPrinter::AllPages);
        applySheet(Printer(), sheet);
    });
    const qint64 count = to - from + 1;
    // The progress bar counts in steps that fit its int range.
    const qint64 step = std::max<qint64>(1, count / 10000);
    PrintJob job(printer, tr("Labels"));
    QProgressDialog progress(tr("Printing labels..."), tr("&Cancel"), 0, int((count + step - 1) / step), this);
    // For a modal progress dialog setValue also processes events, which is how a click on Cancel
    // gets through during the loop.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    for (qint64 page = from; page <= to; ++page) {
        if (progress.wasCanceled()) {
            // Checked before a page is begun, so a cancelled run does not stop in the middle of
            // painting one.
            job.abort();
            return;
        }
        if (!job.beginPage())
            throw Exception(job.errorText());
        // The range is counted from 1, the renderer's pages from 0.
        m_renderer->paintPage(job.painter(), page - 1);
        if ((page - from + 1) % step == 0)
            progress.setValue(int((page - from + 1) / step));
    }
    progress.reset();
    // Ending the job can fail even when each page was begun without error, so its result is
    // checked too.
    if (!job.finish())
        throw Exception(job.errorText());
    // Printing may reach pages the preview never painted, so their barcode failures are first
    // known here. Those already told are left out.
    reportOnce(tr("Error"), QStringLiteral("H"), m_renderer->takeBarcodeFailures(), tr("Barcode can not be printed."));
}

// Opens the format editor for this label kind; when it returns false, the list and the layout stay
// as they are.
void TLabelPrnForm::BtnSetupClick()
{
    if (!RunLabelFormatEditor(m_kind, this))
        return;
    // The formats as the editor left them; the one chosen stays chosen when it is still there.
    const QVariant chosen = m_formatBox->currentData();
    m_formats->refresh();
    listFormats(false);
    // Found by record id and not by name, so a format renamed in the editor stays chosen. If it
    // was deleted, the choice made by listFormats stands.
    const int again = chosen.isValid() ? m_formatBox->findData(chosen) : -1;
    if (again >= 0) {
        // Quiet because FormatChange is called below in any case: the same format may have new
        // contents, which an unchanged selection would not signal.
        const QSignalBlocker quiet(m_formatBox);
        m_formatBox->setCurrentIndex(again);
    }
    FormatChange();
}

// QDialog's accept and reject both end here, so Cancel and Escape also store the format and empty
// the queue.
void TLabelPrnForm::done(int result)
{
    // The chosen format is the next run's first choice; the queue ends with the run.
    if (m_formatBox->currentIndex() >= 0)
        Settings().labelType = m_formatBox->currentText();
    // A failure to empty the queue is shown but does not keep the window from closing.
    guarded([this] {
        // The grid and the preview are about to go, so they are not told that the queue is
        // emptied.
        const QSignalBlocker quiet(m_data.LblTmp);
        m_data.LblTmp->emptyTable();
        if (!m_data.LblTmp->active())
            m_data.LblTmp->open();
    });
    QDialog::done(result);
}
