// A banded report: its paper, its bands and their items, and where its records come from; running it
// lays the bands out page after page into a ReportDocument.
//
//     Report report;
//     report.setTitle("KVEL Category List");
//     ReportBand& detail = report.addBand(BandKind::Detail, PxToMm(18));
//     detail.add<ReportText>(QRectF(0, 0, 30, 5), QString(), font).setValue([&] { return code(); });
//     report.setDataSource(std::make_unique<TableDataSource>(table));
//     report.generate();                    // or start() to run in slices on the event loop
//     report.document()->pageCount();
//
// Run rules:
//  (1) one pass over the records, in the source's order; the detail band prints once per record its
//      hook accepts, and every other band as its kind says;
//  (2) bands never split: a band that does not fit above the page footer starts a new page (a band
//      taller than a whole page is placed anyway, on a page of its own);
//  (3) a group header prints before the first printed detail band of its group and its footer after
//      the last, so a group whose records are all left out prints nothing;
//  (4) sums add every printed detail band; the count is the number of printed detail bands;
//  (5) texts are measured at one fixed resolution (ReportTextMetrics.h), so the same records give the
//      same pages everywhere;
//  (6) started with start(), the run goes in slices on the event loop (the table cursors live on this
//      thread), hands on each finished page with the percentage done, and stops when cancelled;
//      an error raised by a hook or an item ends the run as failed with its text.
#pragma once

#include "ReportBand.h"
#include "ReportDataSource.h"
#include "ReportDocument.h"

#include <QDate>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QSizeF>

#include <memory>
#include <vector>

class Report : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Running, Finished, Cancelled, Failed };

    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // The paper (as it lies) and the report's own margins, in mm. Letter, portrait, 10 mm margins
    // unless set.
    void setPaper(QSizeF pageSizeMm, QPageLayout::Orientation orientation);
    // The paper of a printer's page layout.
    void setPaper(const QPageLayout& layout);
    QSizeF pageSizeMm() const { return m_pageSizeMm; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setMarginsMm(const QMarginsF& margins) { m_margins = margins; }
    const QMarginsF& marginsMm() const { return m_margins; }
    // The width between the left and right margins, where bands lie.
    double bandWidthMm() const;

    // A frame round the area inside the margins on every page.
    void setPageFrame(bool on) { m_pageFrame = on; }

    // The band of a kind, made on first use (one of each; GroupHeader and GroupFooter make one group).
    ReportBand& addBand(BandKind kind, double heightMm);
    ReportBand* band(BandKind kind) const;

    void setDataSource(std::unique_ptr<ReportDataSource> source);
    // Runs at the start of every run, before the first page (to reset what the hooks keep).
    void setBeforeRun(std::function<void()> hook) { m_beforeRun = std::move(hook); }
    // Runs when a run has laid out its last page (not after a cancelled or failed run).
    void setAfterRun(std::function<void()> hook) { m_afterRun = std::move(hook); }
    ReportDataSource* dataSource() const { return m_source.get(); }

    // Runs the whole report now. Raises what a hook or an item raises.
    void generate();
    // Starts the run in slices on the event loop; pageReady, progressChanged and finished report it.
    void start();
    // Stops a running run after the slice in progress.
    void cancel();

    State state() const { return m_state; }
    bool running() const { return m_state == State::Running; }
    // The text of the error that ended a failed run.
    const QString& errorText() const { return m_errorText; }
    int percentDone() const { return m_percent; }

    // The pages of the current (or last) run; a new run starts a new document.
    std::shared_ptr<ReportDocument> document() const { return m_document; }

Q_SIGNALS:
    void pageReady(int pageCount);
    void progressChanged(int percent);
    // The run ended: finished, cancelled or failed (state() says which).
    void finished();

private:
    struct Run;

    void begin();
    // Processes records for about `budgetMs` milliseconds, at most `budgetRecords` of them; false once
    // the run is over.
    bool step(int budgetMs, qint64 budgetRecords);
    void processRecord();
    void closeGroup();
    void finishReport();
    void printBand(ReportBand& band);
    void placeBand(ReportBand& band, double heightMm);
    void startPage();
    void finishPage();
    bool pageHasBody() const;
    double bodyBottomMm() const;
    void setPercent(int percent);
    void runSlice();
    void fail(const QString& text);

    QString m_title;
    QSizeF m_pageSizeMm;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{10, 10, 10, 10};
    bool m_pageFrame = false;
    std::vector<std::unique_ptr<ReportBand>> m_bands;
    std::unique_ptr<ReportDataSource> m_source;
    std::function<void()> m_beforeRun;
    std::function<void()> m_afterRun;

    State m_state = State::Idle;
    QString m_errorText;
    int m_percent = 0;
    std::shared_ptr<ReportDocument> m_document;
    std::unique_ptr<Run> m_run;
};
