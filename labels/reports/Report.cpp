// The report run: bands laid out page after page into a ReportDocument.
#include "Report.h"

#include "Exceptions.h"

#include <QElapsedTimer>
#include <QPageSize>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// Slices of the run on the event loop: long enough to make progress, short enough for the windows.
constexpr int SliceMs = 40;
// A slice ends at whichever limit is reached first. Both are checked after a record, so even a
// slow one moves the run forward.
constexpr int SliceRecords = 250;

// These bands belong to the page rather than the data: they never cause a page break and do not
// count as body.
bool isPageFurniture(BandKind kind)
{
    return kind == BandKind::PageHeader || kind == BandKind::Title || kind == BandKind::ColumnHeader
        || kind == BandKind::PageFooter;
}

} // namespace

// The state of one run, made by begin() and freed when the run finishes, fails or is cancelled.
// The layout methods use m_run without checking it, so they may be called only in between.
struct Report::Run {
    ReportPage page;
    int pageNumber = 0;
    double yMm = 0.0;
    // Set by the first band that is not page furniture; until then placeBand() does not break the
    // page.
    bool pageHasBody = false;
    bool pageOpen = false;
    qint32 bandInstance = 0;
    qint64 detailCount = 0;
    qint64 processed = 0;
    qint64 total = 0;
    bool haveRecord = false;
    // Kept apart from groupKey, because a null QVariant can be a real key of the first record.
    bool hasGroupKey = false;
    QVariant groupKey;
    bool groupOpen = false;
    bool cancelRequested = false;
    QDate runDate;
    // Points into the bands' items, so bands and items must stay in place while the run lasts.
    std::vector<ReportSum*> sums;
};

Report::Report(QObject* parent)
    : QObject(parent)
    , m_pageSizeMm(QPageSize(QPageSize::Letter).size(QPageSize::Millimeter))
    , m_document(std::make_shared<ReportDocument>())
{
}

Report::~Report() = default;

void Report::setPaper(QSizeF pageSizeMm, QPageLayout::Orientation orientation)
{
    m_pageSizeMm = pageSizeMm;
    m_orientation = orientation;
}

void Report::setPaper(const QPageLayout& layout)
{
    // fullRect() already has the orientation applied, so a landscape layout gives a width greater
    // than its height.
    setPaper(layout.fullRect(QPageLayout::Millimeter).size(), layout.orientation());
}

double Report::bandWidthMm() const
{
    return m_pageSizeMm.width() - m_margins.left() - m_margins.right();
}

// There is one band per kind: a second call returns the band that is there and ignores the new
// height. The bands are held by pointer, so a returned reference stays valid when more are added.
ReportBand& Report::addBand(BandKind kind, double heightMm)
{
    if (ReportBand* existing = band(kind))
        return *existing;
    m_bands.push_back(std::make_unique<ReportBand>(kind, heightMm));
    return *m_bands.back();
}

ReportBand* Report::band(BandKind kind) const
{
    for (const auto& b : m_bands) {
        if (b->kind() == kind)
            return b.get();
    }
    return nullptr;
}

void Report::setDataSource(std::unique_ptr<ReportDataSource> source)
{
    m_source = std::move(source);
}

// Runs to the end within the call, with budgets that are never reached. The outcome is told by the
// return or the exception; finished() is not emitted, and cancel() has no effect here.
void Report::generate()
{
    begin();
    try {
        while (step(std::numeric_limits<int>::max(), std::numeric_limits<qint64>::max())) {
        }
    } catch (const Exception& e) {
        m_state = State::Failed;
        m_errorText = e.message();
        m_run.reset();
        throw;
    }
}

// Lays the report out in slices on the event loop. Every slice queues the next, and the end is
// told by finished(), whether the run succeeded, failed or was cancelled; the state tells which.
void Report::start()
{
    try {
        begin();
    } catch (const Exception& e) {
        fail(e.message());
        return;
    }
    QTimer::singleShot(0, this, &Report::runSlice);
}

void Report::cancel()
{
    // Only a request: the run ends at the start of the next slice, never in the middle of a band.
    if (m_run)
        m_run->cancelRequested = true;
}

void Report::runSlice()
{
    // A slice may still be queued when its run is already over.
    if (m_state != State::Running || !m_run)
        return;
    if (m_run->cancelRequested) {
        m_run.reset();
        m_state = State::Cancelled;
        Q_EMIT finished();
        return;
    }
    bool more = false;
    try {
        more = step(SliceMs, SliceRecords);
    } catch (const Exception& e) {
        fail(e.message());
        return;
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return;
    }
    if (more)
        QTimer::singleShot(0, this, &Report::runSlice);
    else
        Q_EMIT finished();
}

void Report::fail(const QString& text)
{
    // The run is freed and the state set before the signal, so a slot sees the final state and may
    // start a new run.
    m_run.reset();
    m_state = State::Failed;
    m_errorText = text;
    Q_EMIT finished();
}

void Report::begin()
{
    // A fresh document for each run; whoever still holds the previous one keeps it unchanged.
    m_document = std::make_shared<ReportDocument>();
    m_document->setTitle(m_title);
    m_document->setPaper(m_pageSizeMm, m_orientation);
    m_run = std::make_unique<Run>();
    m_state = State::Running;
    m_errorText.clear();
    m_percent = 0;
    m_run->runDate = QDate::currentDate();
    // The sums are reset and gathered once, so that processRecord() need not search all bands for
    // every record.
    for (const auto& b : m_bands) {
        for (const auto& item : b->items()) {
            if (auto* sum = dynamic_cast<ReportSum*>(item.get())) {
                sum->reset();
                m_run->sums.push_back(sum);
            }
        }
    }
    // Called before the source is counted and opened, so it can still prepare the data.
    if (m_beforeRun)
        m_beforeRun();
    m_run->total = m_source ? m_source->count() : 0;
    startPage();
    // Without a record the run still gives a page, with its headings and the summary, as step()
    // goes straight to finishReport().
    m_run->haveRecord = m_source && m_source->first();
}

bool Report::step(int budgetMs, qint64 budgetRecords)
{
    QElapsedTimer clock;
    clock.start();
    for (qint64 done = 0; m_run->haveRecord;) {
        processRecord();
        ++m_run->processed;
        m_run->haveRecord = m_source->next();
        if (++done >= budgetRecords || clock.elapsed() >= budgetMs)
            break;
    }
    // The source's own figure comes first; otherwise the records are counted: 50 of 200 give 25.
    // The limit of 100 covers a source that delivers more records than it announced.
    if (const std::optional<int> known = m_source ? m_source->percentDone() : std::nullopt)
        setPercent(std::clamp(*known, 0, 100));
    else if (m_run->total > 0)
        setPercent(int(std::min<qint64>(100, m_run->processed * 100 / m_run->total)));
    if (m_run->haveRecord)
        return true;
    finishReport();
    return false;
}

void Report::setPercent(int percent)
{
    if (percent == m_percent)
        return;
    m_percent = percent;
    Q_EMIT progressChanged(percent);
}

// The order matters: a changed key closes the old group, then the detail is placed, and only then
// is the record added to the sums. Footers printed on the way, by a group change or a page break,
// so show sums without this record.
void Report::processRecord()
{
    ReportBand* group = band(BandKind::GroupHeader);
    if (group && group->enabled() && group->groupKey()) {
        const QVariant key = group->groupKey()();
        if (!m_run->hasGroupKey || key != m_run->groupKey) {
            closeGroup();
            m_run->groupKey = key;
            m_run->hasGroupKey = true;
        }
    }
    ReportBand* detail = band(BandKind::Detail);
    // A record whose band declines to print is left out of the sums and the detail count as well.
    if (!detail || !detail->enabled() || !detail->runBeforePrint())
        return;
    // The header waits for the first detail that prints, so a group with none gets neither header
    // nor footer.
    if (group && group->enabled() && !m_run->groupOpen) {
        m_run->groupOpen = true;
        printBand(*group);
    }
    ++m_run->detailCount;
    placeBand(*detail, detail->heightMm());
    for (ReportSum* sum : m_run->sums)
        sum->accumulate();
}

void Report::closeGroup()
{
    if (!m_run->groupOpen)
        return;
    m_run->groupOpen = false;
    if (ReportBand* footer = band(BandKind::GroupFooter))
        printBand(*footer);
}

// The last group is closed before the summary, and the page footer comes last. The state is
// Finished before m_afterRun is called.
void Report::finishReport()
{
    closeGroup();
    if (ReportBand* summary = band(BandKind::Summary))
        printBand(*summary);
    finishPage();
    m_run.reset();
    m_state = State::Finished;
    setPercent(100);
    if (m_afterRun)
        m_afterRun();
}

void Report::printBand(ReportBand& band)
{
    if (!band.enabled() || !band.runBeforePrint())
        return;
    placeBand(band, band.heightMm());
}

// The limit for body bands and also the top of the page footer. On a 279.4 mm page with a 10 mm
// margin and an 8 mm footer it is 261.4.
double Report::bodyBottomMm() const
{
    double bottom = m_pageSizeMm.height() - m_margins.bottom();
    if (ReportBand* footer = band(BandKind::PageFooter); footer && footer->enabled())
        bottom -= footer->heightMm();
    return bottom;
}

bool Report::pageHasBody() const
{
    return m_run->pageHasBody;
}

// Measures the items first, breaks the page if the band does not fit, then prints. The height is
// the larger of the one given and what the items need, so a band can grow but not shrink.
void Report::placeBand(ReportBand& band, double heightMm)
{
    Run& run = *m_run;
    PrintContext context{
        .document = *m_document,
        .page = run.page,
        .bandOrigin = QPointF(m_margins.left(), run.yMm),
        .bandHeightMm = heightMm,
        .band = {},
        .pageNumber = run.pageNumber,
        .detailCount = run.detailCount,
        .runDate = run.runDate,
    };
    double height = heightMm;
    for (const auto& item : band.items()) {
        if (item->enabled())
            height = std::max(height, item->prepare(context));
    }

    const bool furniture = isPageFurniture(band.kind());
    // With a limit of 261.4, a 5 mm band at 258 goes to the next page. A page without body is not
    // broken, so a band taller than the page is printed there instead of causing empty pages
    // without end. The 1e-9 lets a band that fits exactly stay despite rounding. The breaks call
    // placeBand() again, but only for furniture, which cannot break.
    if (!furniture && run.pageHasBody && (band.forceNewPage() || run.yMm + height > bodyBottomMm() + 1e-9)) {
        finishPage();
        startPage();
    }

    const QPointF origin(m_margins.left(), band.kind() == BandKind::PageFooter ? bodyBottomMm() : run.yMm);
    const QRectF area(origin, QSizeF(bandWidthMm(), height));
    BandRef ref{.kind = band.kind(), .instance = run.bandInstance++, .item = 0};
    // The page may have changed: the context follows.
    PrintContext here{
        .document = *m_document,
        .page = run.page,
        .bandOrigin = origin,
        .bandHeightMm = height,
        .band = ref,
        .pageNumber = run.pageNumber,
        .detailCount = run.detailCount,
        .runDate = run.runDate,
    };
    // Added before the items, and the frame after them, so that the page's list runs from
    // background to frame.
    if (band.color().isValid()) {
        BoxRun fill;
        fill.rect = area;
        fill.fill = band.color().rgba();
        fill.band = ref;
        run.page.items.emplace_back(std::move(fill));
    }
    quint16 index = 0;
    for (const auto& item : band.items()) {
        // Disabled items are counted too, so the number is always the item's position in the band.
        here.band.item = index++;
        if (item->enabled())
            item->print(here);
    }
    if (band.frameSides() != 0) {
        BoxRun frame;
        frame.rect = area;
        frame.sides = band.frameSides();
        frame.penWidthMm = band.frameWidthMm();
        frame.band = ref;
        run.page.items.emplace_back(std::move(frame));
    }
    // The page footer has a fixed place and leaves the position of the body alone.
    if (band.kind() != BandKind::PageFooter)
        run.yMm += height;
    if (!furniture)
        run.pageHasBody = true;
}

void Report::startPage()
{
    Run& run = *m_run;
    run.page = ReportPage();
    run.pageOpen = true;
    ++run.pageNumber;
    run.yMm = m_margins.top();
    // Cleared before the headings are printed; they do not set it, so the first body band always
    // finds an empty page.
    run.pageHasBody = false;
    if (ReportBand* header = band(BandKind::PageHeader))
        printBand(*header);
    if (run.pageNumber == 1) {
        if (ReportBand* title = band(BandKind::Title))
            printBand(*title);
    }
    if (ReportBand* columns = band(BandKind::ColumnHeader))
        printBand(*columns);
}

void Report::finishPage()
{
    Run& run = *m_run;
    if (!run.pageOpen)
        return;
    if (ReportBand* footer = band(BandKind::PageFooter))
        printBand(*footer);
    if (m_pageFrame) {
        BoxRun frame;
        frame.rect = QRectF(QPointF(m_margins.left(), m_margins.top()),
            QPointF(m_pageSizeMm.width() - m_margins.right(), m_pageSizeMm.height() - m_margins.bottom()));
        frame.sides = BoxRun::All;
        frame.penWidthMm = ReportShape::OnePixelMm;
        run.page.items.emplace_back(std::move(frame));
    }
    run.pageOpen = false;
    // The page is moved into the document, so run.page is made new before anything uses it again.
    // pageReady() follows once the page is in place, which lets a preview show it while the run
    // goes on.
    m_document->addPage(std::move(run.page));
    run.page = ReportPage();
    Q_EMIT pageReady(m_document->pageCount());
}
