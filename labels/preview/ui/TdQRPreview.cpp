// The report preview window.
#include "TdQRPreview.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "PreviewPageView.h"
#include "PreviewThumbnails.h"
#include "PrinterSetup.h"
#include "Report.h"
#include "ReportExport.h"
#include "ReportFile.h"
#include "ReportPrinting.h"
#include "TMAPIMail.h"
#include "dUtils06.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Runs the preview window, which shows a document page by page and offers zoom, search, print,
// save, load and mail on it. The window holds either a report, whose pages arrive through signals
// after startRun(), or a finished document. Page moves go through GoToPage(), which keeps view,
// status panel and thumbnails in step, and zoom changes through applyZoom(). Pages count from 1
// here but from 0 in the view, the thumbnails and the search. Commands that need finished pages
// return at once during a run. The two hooks and the flag declared here serve all windows.
TdQRPreview::FileChooser fileChooser;
TdQRPreview::SearchPrompt searchPrompt;
// Set by a successful Load() in any window and kept until ForgetSavedReportLoaded(). While it is
// set, Print() prints the pages on show instead of running a report again.
bool savedReportLoaded = false;

// Item data holding the 1-based page of a search hit; the row that says nothing was found carries
// none.
constexpr int PageRole = Qt::UserRole + 1;

// "Report Preview : Text Search": the text and whether its case matters.
bool askSearchText(QWidget* parent, QString& text, bool& caseSensitive)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::translate("Kvel", "Report Preview : Text Search"));
    auto* edit = new QLineEdit(text, &dialog);
    auto* matchCase = new QCheckBox(QCoreApplication::translate("Kvel", "&Match case"), &dialog);
    matchCase->setChecked(caseSensitive);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(QCoreApplication::translate("Kvel", "&Find text:"), edit);
    layout->addRow(matchCase);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's values change only on OK, so a cancelled prompt leaves them as they were.
    text = edit->text();
    caseSensitive = matchCase->isChecked();
    return true;
}

} // namespace

// The window deletes itself when it is closed, so the pointer must not be used after that. The
// report is only taken over here; startRun() starts it.
TdQRPreview* TdQRPreview::CreatePreview(QWidget* owner, std::unique_ptr<Report> report)
{
    return new TdQRPreview(owner, std::move(report), nullptr);
}

TdQRPreview* TdQRPreview::CreatePreview(QWidget* owner, std::shared_ptr<ReportDocument> document)
{
    return new TdQRPreview(owner, nullptr, std::move(document));
}

// The order matters: the widgets come first, since setDocument() and retranslate() write to them,
// then the window's size, and the zoom last, because it is worked out from the scroll area. A
// report gets a window of fixed starting width, a finished document a maximised one.
TdQRPreview::TdQRPreview(QWidget* owner, std::unique_ptr<Report> report, std::shared_ptr<ReportDocument> document)
    : QWidget(owner, Qt::Window)
    , m_report(std::move(report))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TdQRPreview"));
    buildWindow();
    if (m_report) {
        m_title = m_report->title();
        setDocument(m_report->document());
        // A report's preview is 750 pixels wide and most of the screen high.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int height = screen ? screen->availableGeometry().height() * 9 / 10 : 800;
        // The width is meant for 96 dpi and grows with the screen: at 120 dpi it is 750 * 120 /
        // 96, cut to 937 pixels.
        resize(int(750 * logicalDpiX() / 96.0), height);
    } else {
        m_title = document ? document->title() : QString();
        setDocument(std::move(document));
        setWindowState(Qt::WindowMaximized);
    }
    retranslate();
    if (m_report) {
        // The first width shows every button of the tool bar, in either language (the French captions
        // are longer), so that none hides behind the overflow menu; the screen's width is the limit.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int screenWidth = screen ? screen->availableGeometry().width() : width();
        // The captions must be in place before the bar is measured, so this follows retranslate().
        const int barWidth = m_toolBar->sizeHint().width();
        if (barWidth > width())
            resize(std::min(barWidth, screenWidth), height());
    }
    ZoomToWidth();
    updatePagePanel();
    updateActions();
}

TdQRPreview::~TdQRPreview()
{
    // A signal sent while the report itself is being destroyed must not reach a window whose
    // members are going.
    if (m_report)
        m_report->disconnect(this);
}

void TdQRPreview::buildWindow()
{
    auto* toolBar = m_toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_zoomGroup = new QActionGroup(this);
    // Actions start without text; retranslate() fills in their captions and tooltips, so a new
    // action needs its lines there too.
    auto action = [&](const QString& name, auto slot, bool checkable = false) {
        QAction* a = toolBar->addAction(QString());
        a->setObjectName(name);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_fit = action(QStringLiteral("ZoomFit"), &TdQRPreview::ZoomToFit, true);
    m_width = action(QStringLiteral("ZoomWidth"), &TdQRPreview::ZoomToWidth, true);
    m_full = action(QStringLiteral("Zoom100"), &TdQRPreview::ZoomTo100, true);
    for (QAction* a : {m_fit, m_width, m_full})
        m_zoomGroup->addAction(a);
    m_zoomBox = new QSpinBox(this);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    m_zoomBox->setRange(PreviewRules::MinZoom, PreviewRules::MaxZoom);
    m_zoomBox->setSingleStep(PreviewRules::ZoomStep);
    m_zoomBox->setValue(100);
    m_zoomBox->setSuffix(QStringLiteral(" %"));
    auto* zoomLabel = new QLabel(this);
    zoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    zoomLabel->setBuddy(m_zoomBox);
    toolBar->addWidget(zoomLabel);
    toolBar->addWidget(m_zoomBox);
    // Connected after the range and value are set, because SetZoomPercent() goes on to
    // applyZoom(), which needs the view and scroll area created further down.
    connect(m_zoomBox, &QSpinBox::valueChanged, this, &TdQRPreview::SetZoomPercent);
    toolBar->addSeparator();
    m_first = action(QStringLiteral("FirstPage"), &TdQRPreview::FirstPage);
    m_prior = action(QStringLiteral("PriorPage"), &TdQRPreview::PreviousPage);
    m_next = action(QStringLiteral("NextPage"), &TdQRPreview::NextPage);
    m_last = action(QStringLiteral("LastPage"), &TdQRPreview::LastPage);
    m_select = action(QStringLiteral("SelectPage"), &TdQRPreview::SelectPage);
    toolBar->addSeparator();
    m_search = action(QStringLiteral("Search"), &TdQRPreview::Search);
    m_print = action(QStringLiteral("Print"), &TdQRPreview::Print);
    m_save = action(QStringLiteral("Save"), &TdQRPreview::Save);
    m_load = action(QStringLiteral("Load"), &TdQRPreview::Load);
    m_mail = action(QStringLiteral("Mail"), &TdQRPreview::Mail);
    toolBar->addSeparator();
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
    toolBar->addWidget(m_close);

    m_thumbnails = new PreviewThumbnails(this);
    m_thumbnails->setObjectName(QStringLiteral("Thumbnails"));
    connect(m_thumbnails, &PreviewThumbnails::pageChosen, this, [this](int page) { GoToPage(page + 1); });
    auto* resultsPage = new QWidget(this);
    m_searchText = new QLabel(resultsPage);
    m_searchText->setObjectName(QStringLiteral("SearchText"));
    m_results = new QListWidget(resultsPage);
    m_results->setObjectName(QStringLiteral("SearchResults"));
    connect(m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { showSearchResult(m_results->row(item)); });
    auto* resultsLayout = new QVBoxLayout(resultsPage);
    resultsLayout->setContentsMargins(2, 2, 2, 2);
    resultsLayout->addWidget(m_searchText);
    resultsLayout->addWidget(m_results);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SideTabs"));
    m_tabs->addTab(m_thumbnails, QString());
    m_tabs->addTab(resultsPage, QString());

    // Created without a parent because setWidget() hands it to the scroll area, which then owns
    // it.
    m_view = new PreviewPageView;
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PageArea"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->verticalScrollBar()->setSingleStep(20);
    // The viewport is watched for resizes and wheel turns. The other filters are there for keys,
    // since the lists and the scroll area would otherwise use the arrow and page keys themselves
    // while they have the focus.
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->installEventFilter(this);
    m_thumbnails->installEventFilter(this);
    m_results->installEventFilter(this);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_scroll);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 570});

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // Panel 0 shows the progress, panel 1 the page and panel 2 the title, which takes the
    // remaining width.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(status);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        status->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    m_panels[0]->setMinimumWidth(50);
    m_panels[1]->setMinimumWidth(110);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);
    layout->addWidget(status);
}

// Writes the captions in the current language and the title from m_title. It must be called after
// m_title changes, as Load() does, for the window title and the last panel to follow.
void TdQRPreview::retranslate()
{
    m_tabs->setTabText(0, tr("ThumbNails"));
    m_tabs->setTabText(1, tr("Search Results"));
    m_fit->setText(tr("Fit"));
    m_fit->setToolTip(tr("Zoom to fit"));
    m_width->setText(tr("Width"));
    m_width->setToolTip(tr("Zoom to width"));
    m_full->setText(tr("100%"));
    m_full->setToolTip(tr("100% Size"));
    // The label has no member of its own and is found by the object name given in buildWindow(),
    // so the two names must match.
    findChild<QLabel*>(QStringLiteral("ZoomLabel"))->setText(tr("&Zoom"));
    m_first->setText(QStringLiteral("|<"));
    m_first->setToolTip(tr("First page"));
    m_prior->setText(QStringLiteral("<"));
    m_prior->setToolTip(tr("Previous page"));
    m_next->setText(QStringLiteral(">"));
    m_next->setToolTip(tr("Next page"));
    m_last->setText(QStringLiteral(">|"));
    m_last->setToolTip(tr("Last page"));
    m_select->setText(tr("Page..."));
    m_select->setToolTip(tr("Select a Page"));
    m_search->setText(tr("Search..."));
    m_search->setToolTip(tr("Search for Text"));
    m_print->setText(tr("Print"));
    m_print->setToolTip(tr("Print"));
    m_save->setText(tr("Save"));
    m_save->setToolTip(tr("Save report"));
    m_load->setText(tr("Load"));
    m_load->setToolTip(tr("Load report"));
    m_mail->setText(tr("Mail"));
    m_mail->setToolTip(tr("Mail report as PDF"));
    m_close->setText(tr("&Close"));
    m_close->setToolTip(tr("Close Preview"));
    setWindowTitle(m_title.isEmpty() ? tr("Report Preview : ") : tr("Report Preview : ") + m_title);
    m_panels[2]->setText(m_title);
}

// A null document becomes an empty one, so after the first call m_document can be used without a
// check. View and thumbnails share the one object with this window.
void TdQRPreview::setDocument(std::shared_ptr<ReportDocument> document)
{
    m_document = document ? std::move(document) : std::make_shared<ReportDocument>();
    m_view->setDocument(m_document);
    m_thumbnails->setDocument(m_document);
    // During a run the newest page has no cell yet: 5 pages give 4 cells, and onRunFinished() adds
    // the last.
    m_thumbnails->setRows(running() ? std::max(0, m_document->pageCount() - 1) : m_document->pageCount());
}

bool TdQRPreview::running() const
{
    return m_report && m_report->running();
}

int TdQRPreview::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

// Does nothing without a report or while it is running. The signals are connected before start(),
// so none sent from inside it is lost, and the document is fetched afterwards as the one to show.
// onRunFinished() removes the connections, so a second run does not get them twice.
void TdQRPreview::startRun()
{
    if (!m_report || m_report->running())
        return;
    connect(m_report.get(), &Report::pageReady, this, &TdQRPreview::onPageReady);
    connect(m_report.get(), &Report::progressChanged, this, &TdQRPreview::onProgress);
    connect(m_report.get(), &Report::finished, this, &TdQRPreview::onRunFinished);
    // Page 0 means that nothing is shown yet; onPageReady() takes it as the cue to open page 1.
    m_page = 0;
    m_report->start();
    setDocument(m_report->document());
    updatePagePanel();
    updateActions();
}

void TdQRPreview::onPageReady(int count)
{
    m_thumbnails->setRows(running() ? std::max(0, count - 1) : count);
    // Only the first page moves the view. Later ones change just the count, so the user stays on
    // the page being read.
    if (m_page == 0 && count >= 1)
        GoToPage(1);
    else
        updatePagePanel();
}

void TdQRPreview::onProgress(int percent)
{
    if (m_progress.update(percent))
        m_panels[0]->setText(m_progress.text());
}

void TdQRPreview::onRunFinished()
{
    // The report reaches the printer later on; this window keeps the pages it has.
    m_report->disconnect(this);
    // A value of 100 clears the panel however the run ended, even if the last percentage reported
    // was lower.
    m_progress.update(100);
    m_panels[0]->setText(m_progress.text());
    m_thumbnails->setRows(pageCount());
    if (m_page == 0 && pageCount() >= 1)
        GoToPage(1);
    updatePagePanel();
    updateActions();
    // Only a failure is told; a cancelled run ends quietly. runFinished() comes last, when pages
    // and buttons are up to date.
    if (m_report->state() == Report::State::Failed)
        ShowDialog(tr("Error"), QStringLiteral("!"), m_report->errorText(), QString());
    Q_EMIT runFinished();
}

void TdQRPreview::updatePagePanel()
{
    m_panels[1]->setText(tr("Page %1 of %2").arg(m_page).arg(pageCount()));
}

// Has to be called whenever a run starts or ends or a file is loaded, as the buttons do not follow
// by themselves. A loaded report cannot be saved again, so its Save button is hidden as well as
// disabled.
void TdQRPreview::updateActions()
{
    const bool done = !running();
    m_print->setEnabled(done);
    m_save->setEnabled(done && !m_loaded);
    m_save->setVisible(!m_loaded);
    m_load->setEnabled(done);
    m_mail->setEnabled(done);
    m_search->setEnabled(done);
}

// Takes a 1-based page and does not check it; callers may pass page 1 when there are no pages,
// which shows blank paper. The page opens at its top, so a caller that wants another position sets
// it afterwards, as scrollUp() does.
void TdQRPreview::GoToPage(int page)
{
    m_page = page;
    m_view->setPage(page - 1);
    m_scroll->verticalScrollBar()->setValue(0);
    updatePagePanel();
    // The thumbnail column can be one cell short during a run, so page 5 of 5 may be shown without
    // selecting a cell.
    if (page >= 1 && page <= pageCount() && page <= m_thumbnails->rows())
        m_thumbnails->selectRow(page - 1);
}

void TdQRPreview::FirstPage()
{
    if (pageCount() > 0)
        GoToPage(1);
}

void TdQRPreview::PreviousPage()
{
    if (m_page > 1)
        GoToPage(m_page - 1);
}

void TdQRPreview::NextPage()
{
    if (m_page < pageCount())
        GoToPage(m_page + 1);
}

void TdQRPreview::LastPage()
{
    if (pageCount() > 0)
        GoToPage(pageCount());
}

void TdQRPreview::SelectPage()
{
    QString value = QString::number(m_page);
    if (!InputDialog(tr("Select a page from 1 to %1").arg(pageCount()), QStringLiteral("?"), tr("Enter page number"), value))
        return;
    // Of 5 pages, "4" goes to page 4, while "7" or "abc" goes to page 1.
    GoToPage(PreviewRules::PageFromInput(value, pageCount()));
}

QString TdQRPreview::statusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

double TdQRPreview::zoom() const
{
    return m_view->zoom();
}

// The mode is remembered, not just the zoom, so eventFilter() can fit the page again when the area
// is resized.
void TdQRPreview::ZoomToFit()
{
    m_zoomMode = ZoomMode::Page;
    m_fit->setChecked(true);
    applyZoom();
}

void TdQRPreview::ZoomToWidth()
{
    m_zoomMode = ZoomMode::Width;
    m_width->setChecked(true);
    applyZoom();
}

void TdQRPreview::ZoomTo100()
{
    // SetZoomPercent() unchecks whichever other zoom button was on, so the 100% button is checked
    // after it.
    SetZoomPercent(100);
    m_full->setChecked(true);
}

// Ends any fit mode in favour of a fixed percentage. Values outside 10 to 300 are pulled to the
// nearest limit, so 5 becomes 10.
void TdQRPreview::SetZoomPercent(int percent)
{
    percent = std::clamp(percent, PreviewRules::MinZoom, PreviewRules::MaxZoom);
    m_zoomMode = ZoomMode::Percent;
    {
        // Without the blocker, a changed value would call this method again through valueChanged.
        const QSignalBlocker blocker(m_zoomBox);
        m_zoomBox->setValue(percent);
    }
    // Only the 100% button may stay on, and only at 100. With Width on, 150 leaves no button
    // checked.
    if (QAction* checked = m_zoomGroup->checkedAction())
        checked->setChecked(percent == 100 && checked == m_full);
    applyZoom();
}

// Works out the view's zoom from the current mode. The fit modes do not write to the zoom box,
// which keeps its last percentage, and their results are not held to its range.
void TdQRPreview::applyZoom()
{
    const QSize area = m_scroll->viewport()->size();
    switch (m_zoomMode) {
    case ZoomMode::Page:
        m_view->setZoom(m_view->fitPageZoom(area));
        break;
    case ZoomMode::Width: {
        // Room for the vertical scroll bar, which a page shown at its width nearly always needs.
        const QScrollBar* bar = m_scroll->verticalScrollBar();
        // A visible bar is already missing from the viewport's width, and a hidden one is
        // subtracted here, so both cases agree: a plain 600, or 617 less 17. The zoom therefore
        // stays put when the bar appears and resizes the viewport.
        const int barWidth = bar->isVisible() ? 0 : bar->sizeHint().width();
        m_view->setZoom(m_view->fitWidthZoom(QSize(area.width() - barWidth, area.height())));
        break;
    }
    case ZoomMode::Percent:
        m_view->setZoom(m_zoomBox->value());
        break;
    }
}

void TdQRPreview::scrollUp()
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->value() > bar->minimum()) {
        bar->setValue(bar->value() - bar->singleStep());
    } else if (m_page > 1) {
        GoToPage(m_page - 1);
        // GoToPage() has just put the bar at the top, so the position is set after it, one step
        // short of the bottom: a maximum of 500 gives 480. On a page that needs no scrolling the
        // bar holds the value at 0.
        bar->setValue(bar->maximum() - bar->singleStep());
    }
}

// At the bottom the next call turns the page, which opens at its top. A page that fits the area
// has nothing to scroll, so each call turns a page.
void TdQRPreview::scrollDown()
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->value() < bar->maximum())
        bar->setValue(bar->value() + bar->singleStep());
    else if (m_page < pageCount())
        GoToPage(m_page + 1);
}

// Shared by keyPressEvent() and eventFilter(), so the keys act alike in the window and in the
// widgets it filters. True means the key is used up; false lets it go on to its usual receiver.
bool TdQRPreview::handleKey(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        // close() only schedules the deletion asked for by WA_DeleteOnClose, so this object still
        // exists when the call returns.
        close();
        return true;
    case Qt::Key_PageUp:
        ctrl ? FirstPage() : PreviousPage();
        return true;
    case Qt::Key_Home:
        FirstPage();
        return true;
    case Qt::Key_PageDown:
        ctrl ? LastPage() : NextPage();
        return true;
    case Qt::Key_End:
        LastPage();
        return true;
    case Qt::Key_Up:
        scrollUp();
        return true;
    case Qt::Key_Down:
        scrollDown();
        return true;
    default:
        return false;
    }
}

void TdQRPreview::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

bool TdQRPreview::eventFilter(QObject* watched, QEvent* event)
{
    // A fixed percentage does not depend on the area, so only the fit modes are worked out again.
    // The event still goes on to the scroll area.
    if (event->type() == QEvent::Resize && watched == m_scroll->viewport() && m_zoomMode != ZoomMode::Percent)
        applyZoom();
    if (event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::Wheel && watched == m_scroll->viewport()) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() == Qt::NoModifier && wheel->angleDelta().y() != 0) {
            // Each event counts as one step whatever its angle, and returning true keeps the area
            // from scrolling a second time. Sideways turns and turns with a modifier key are left
            // to the area.
            wheel->angleDelta().y() > 0 ? scrollUp() : scrollDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TdQRPreview::closeEvent(QCloseEvent* event)
{
    // A run must not go on for a window that is about to be deleted.
    if (running())
        m_report->cancel();
    event->accept();
}

void TdQRPreview::Search()
{
    if (running())
        return;
    QString text = m_searchText->text();
    bool caseSensitive = false;
    const bool asked = searchPrompt ? searchPrompt(text, caseSensitive) : askSearchText(this, text, caseSensitive);
    // Cancelling or an empty text keeps the earlier results.
    if (!asked || text.isEmpty())
        return;
    m_searchText->setText(text);
    m_results->clear();
    const QList<int> pages = m_document->findText(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    for (int page : pages) {
        auto* item = new QListWidgetItem(tr("Page %1").arg(page + 1), m_results);
        item->setData(PageRole, page + 1);
    }
    if (pages.isEmpty()) {
        auto* none = new QListWidgetItem(tr("No matching text"), m_results);
        none->setFlags(Qt::NoItemFlags);
    }
    m_tabs->setCurrentIndex(1);
}

// A row without a page number, or with one beyond the present pages, leads to page 1.
void TdQRPreview::showSearchResult(int row)
{
    const QListWidgetItem* item = m_results->item(row);
    bool ok = false;
    const int page = item ? item->data(PageRole).toInt(&ok) : 0;
    GoToPage(ok && page >= 1 && page <= pageCount() ? page : 1);
}

// Asks for one file name, through the hook if one is set. An empty result means cancelled;
// selectedFilter may be null, and the dialog's choice is written to it only when a file was
// accepted.
QString TdQRPreview::chooseFile(bool save, const QString& caption, const QStringList& filters, QString* selectedFilter)
{
    if (fileChooser)
        return fileChooser(save, caption, filters, selectedFilter);
    QFileDialog dialog(this, caption);
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setDefaultSuffix(QStringLiteral("QRP"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters](const QString& filter) {
        // Takes the first extension from the filter's pattern, so "(*.QRP *.qrp)" gives QRP. A
        // name typed without a suffix then gets that of the chosen type.
        const qsizetype open = filter.lastIndexOf(QLatin1String("(*."));
        if (open >= 0)
            dialog.setDefaultSuffix(filter.mid(open + 3).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')')));
        Q_UNUSED(filters);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

void TdQRPreview::Save()
{
    if (running() || m_loaded)
        return;
    QStringList filters;
    for (const ReportSaveType& type : ReportSaveTypes())
        filters.append(SaveTypeFilter(type));
    QString selected = filters.first();
    QString fileName = chooseFile(true, tr("Save report"), filters, &selected);
    if (fileName.isEmpty())
        return;
    // Filters and save types share one order, so the filter's position is also that of its type. A
    // filter not in the list gives -1, which becomes the first type.
    const qsizetype index = std::max<qsizetype>(0, filters.indexOf(selected));
    const ReportSaveType& type = ReportSaveTypes()[std::size_t(index)];
    // A chooser may return a bare name: "sales" with the extension pdf becomes "sales.pdf".
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + QLatin1String(type.extension);
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QString note = SaveReportAs(*m_document, type.format, fileName);
        QApplication::restoreOverrideCursor();
        if (!note.isEmpty())
            ShowInfo(note);
    } catch (const Exception& e) {
        // The cursor is restored on both paths before a dialog opens, or the user would face it
        // with a wait cursor.
        QApplication::restoreOverrideCursor();
        ShowDialog(tr("Save report"), QStringLiteral("!"), e.message(), QString());
    }
}

void TdQRPreview::Load()
{
    if (running())
        return;
    const QString fileName = chooseFile(false, tr("Load report"), {tr("Report file") + QStringLiteral(" (*.QRP *.qrp)")}, nullptr);
    if (fileName.isEmpty())
        return;
    if (!QFileInfo(fileName).isFile()) {
        ShowInfo(tr("File does not exist"));
        return;
    }
    // The file is read completely before any member changes, so a failed load leaves the window as
    // it was.
    std::unique_ptr<ReportDocument> loaded;
    try {
        loaded = LoadReportFile(fileName);
    } catch (const Exception& e) {
        ShowDialog(tr("Load report"), QStringLiteral("!"), e.message(), QString());
        return;
    }
    m_title = fileName;
    // The title is now a path, so mailing takes its base name for subject and attachment.
    m_titleIsFile = true;
    m_loaded = true;
    savedReportLoaded = true;
    setDocument(std::shared_ptr<ReportDocument>(loaded.release()));
    // The old hits point to pages of the former document.
    m_results->clear();
    m_searchText->clear();
    GoToPage(1);
    // The new paper may have another size, which changes the fit zooms.
    applyZoom();
    retranslate();
    updateActions();
}

// Runs the report again on the printer's paper if this window has one and the saved-report flag is
// clear; otherwise the pages on show are printed as they are. Cancelling the set-up prints
// nothing.
void TdQRPreview::Print()
{
    if (running())
        return;
    if (!RunPrintSetup(Printer(), this))
        return;
    // A failure is told with its reason by the print run itself.
    if (m_report && !savedReportLoaded)
        PrintReportRun(*m_report, Printer(), this);
    else
        PrintDocument(*m_document, Printer());
}

void TdQRPreview::Mail()
{
    if (running())
        return;
    // The folder and the PDF in it are deleted when this method returns, so it has to live until
    // Send() is done.
    QTemporaryDir folder(QDir(GetTempDirectory()).filePath(QStringLiteral("kvel-report-XXXXXX")));
    const QString pdf = folder.filePath(PreviewRules::MailFileName(m_title, m_titleIsFile));
    try {
        ExportPdf(*m_document, pdf);
    } catch (const Exception& e) {
        ShowDialog(tr("Mail"), QStringLiteral("!"), e.message(), QString());
        return;
    }
    TMAPIMail mail;
    mail.Subject = PreviewRules::MailSubject(m_title, m_titleIsFile);
    mail.Attachments = QStringList{pdf};
    mail.EditDialog = true;
    mail.Send();
    // The mail program has its own copy of the file (see MailStaging.h); this one goes with the folder.
    const int code = mail.LastError();
    // Codes 0 and 1 end without a message.
    if (code != 0 && code != 1)
        ShowDialog(tr("Mail"), QStringLiteral("!"), TMAPIMail::ErrorText(code), QString());
}

// An empty chooser brings the built-in file dialog back.
void TdQRPreview::SetFileChooser(FileChooser chooser)
{
    fileChooser = std::move(chooser);
}

void TdQRPreview::SetSearchPrompt(SearchPrompt prompt)
{
    searchPrompt = std::move(prompt);
}

bool TdQRPreview::SavedReportLoaded()
{
    return savedReportLoaded;
}

// From then on a window with a report prints by running it again.
void TdQRPreview::ForgetSavedReportLoaded()
{
    savedReportLoaded = false;
}
