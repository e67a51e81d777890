// TdQRPreview: the program's report preview window. It shows a report's pages while the report runs
// (the first page as soon as it is ready), moves between them, zooms, searches their text, saves them as
// a report file or exports them, loads a saved report file, prints, and mails the report as a PDF.
//
// Window rules:
//  (1) the window owns the report it previews and frees it when it closes; closing stops a running report;
//  (2) Print, Save, Load, Mail and the search wait for the end of the run;
//  (3) after Load the window shows the loaded pages under the file's name, Save is gone for good, and
//      from then on every preview prints the pages it shows rather than running its report again;
//  (4) file choices and the search question go through seams that tests replace.
#pragma once

#include "PreviewRules.h"
#include "ReportDocument.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class PreviewPageView;
class PreviewThumbnails;
class QAction;
class QActionGroup;
class QLabel;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;
class Report;

class TdQRPreview : public QWidget {
    Q_OBJECT
public:
    // A window for the report (taken over), not yet running: Show starts the run.
    static TdQRPreview* CreatePreview(QWidget* owner, std::unique_ptr<Report> report);
    // A window over finished pages (a loaded report file).
    static TdQRPreview* CreatePreview(QWidget* owner, std::shared_ptr<ReportDocument> document);
    ~TdQRPreview() override;

    // Starts the report's run; pages appear as they are ready.
    void startRun();
    bool running() const;

    // 1-based; outside 1..pageCount the page area stays empty.
    void GoToPage(int page);
    int currentPage() const { return m_page; }
    int pageCount() const;
    std::shared_ptr<const ReportDocument> document() const { return m_document; }
    const QString& title() const { return m_title; }

    // The status panels: 0 progress, 1 "Page n of count", 2 the title.
    QString statusText(int panel) const;

    // Zoom: the whole page, the page's width, or a percentage (10 to 300).
    void ZoomToFit();
    void ZoomToWidth();
    void ZoomTo100();
    void SetZoomPercent(int percent);
    double zoom() const;

    void FirstPage();
    void PreviousPage();
    void NextPage();
    void LastPage();
    void SelectPage(); // "go to page"
    void Search();
    void Print();
    void Save();
    void Load();
    void Mail();

    // Seams. The file chooser answers a file name (empty: cancelled); for Save, `selectedFilter` is
    // the filter chosen. The search prompt fills text and case and answers false when cancelled.
    using FileChooser = std::function<QString(bool save, const QString& caption, const QStringList& filters,
        QString* selectedFilter)>;
    static void SetFileChooser(FileChooser chooser);
    using SearchPrompt = std::function<bool(QString& text, bool& caseSensitive)>;
    static void SetSearchPrompt(SearchPrompt prompt);

    // Set by Load in any preview, never cleared while the program runs (rule 3).
    static bool SavedReportLoaded();
    static void ForgetSavedReportLoaded(); // tests

Q_SIGNALS:
    void runFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class ZoomMode { Page, Width, Percent };

    TdQRPreview(QWidget* owner, std::unique_ptr<Report> report, std::shared_ptr<ReportDocument> document);
    void buildWindow();
    void retranslate();
    void setDocument(std::shared_ptr<ReportDocument> document);
    void onPageReady(int pageCount);
    void onProgress(int percent);
    void onRunFinished();
    void updatePagePanel();
    void updateActions();
    void applyZoom();
    bool handleKey(QKeyEvent* event);
    void scrollUp();
    void scrollDown();
    void showSearchResult(int row);
    QString chooseFile(bool save, const QString& caption, const QStringList& filters, QString* selectedFilter);

    std::unique_ptr<Report> m_report;
    std::shared_ptr<ReportDocument> m_document;
    QString m_title;
    bool m_titleIsFile = false;
    bool m_loaded = false; // this window shows a loaded file
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::Width;
    PreviewRules::ProgressPanel m_progress;

    PreviewPageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    PreviewThumbnails* m_thumbnails = nullptr;
    QListWidget* m_results = nullptr;
    QLabel* m_searchText = nullptr;
    QTabWidget* m_tabs = nullptr;
    QToolBar* m_toolBar = nullptr;
    QSpinBox* m_zoomBox = nullptr;
    QLabel* m_panels[3] = {};
    QActionGroup* m_zoomGroup = nullptr;
    QAction* m_fit = nullptr;
    QAction* m_width = nullptr;
    QAction* m_full = nullptr;
    QAction* m_first = nullptr;
    QAction* m_prior = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
    QAction* m_select = nullptr;
    QAction* m_search = nullptr;
    QAction* m_print = nullptr;
    QAction* m_save = nullptr;
    QAction* m_load = nullptr;
    QAction* m_mail = nullptr;
    QToolButton* m_close = nullptr;
};
