// The report preview window, offscreen: moving between pages (go to page, keys, the wheel), zoom
// limits, the progress panel and pages arriving while the report runs, the thumbnails, the text search,
// Save and Load through the file seam, and Mail through a fake mail backend.
#include "MailBackend.h"
#include "PreviewPageView.h"
#include "PreviewRules.h"
#include "PreviewThumbnails.h"
#include "ReportExport.h"
#include "ReportFile.h"
#include "ReportPageRenderer.h"
#include "ReportTestTools.h"
#include "ReportUnits.h"
#include "ScriptedDialogAnswerer.h"
#include "TMAPIMail.h"
#include "TdQRPreview.h"
#include "Translation.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include "TestTools.h"

using namespace ReportTestTools;

namespace {

// Remembers what it was handed, with the bytes of each attachment as they were at the hand-over.
class RecordingBackend : public MailBackend {
public:
    // The code every send returns until a test changes it. The mail test uses 0 for a mail handed
    // over, 2 for a failure whose text is shown and 1 for the user's cancelling.
    int answer = 0;
    QList<MailMessage> messages;
    // One entry per attachment, running on across messages, so an index here is not an index into
    // messages. A file that cannot be opened adds an empty entry, which keeps the count in step
    // with the attachments.
    QList<QByteArray> attachmentBytes;
    int send(const MailMessage& message) override
    {
        messages.append(message);
        for (const MailAttachment& a : message.attachments) {
            // Read during the call, because the file at this path need not exist any more once
            // send() has returned.
            QFile file(a.path);
            attachmentBytes.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return answer;
    }
};

// A finished preview of the three-page report.
TdQRPreview* finishedPreview(qint64 records = ItemReport::ThreePages)
{
    // The report is moved on into the preview, so the fixture dies at the end of this function
    // without it.
    ItemReport fixture(records);
    TdQRPreview* preview = TdQRPreview::CreatePreview(nullptr, std::move(fixture.report));
    preview->resize(900, 700);
    preview->show();
    // wait() returns true only for a signal that arrives while it waits. The run therefore has to
    // finish from the event loop; one that ended inside startRun() would cost the full minute and
    // the warning.
    QSignalSpy done(preview, &TdQRPreview::runFinished);
    preview->startRun();
    // QVERIFY holds a bare return and does not compile in a function that returns a value, so a
    // timeout only warns and the caller's own checks have to fail.
    if (!done.wait(60000))
        qWarning("the report did not finish");
    return preview;
}

// Looks an action up by its object name, through all levels of children. An unknown name gives
// null, which the callers dereference unchecked, so a renamed action crashes the test instead of
// failing it.
QAction* action(TdQRPreview* preview, const char* name)
{
    return preview->findChild<QAction*>(QLatin1String(name));
}

QStringList listTexts(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

} // namespace

// Each test builds its own preview, but the file chooser, the search prompt and the mark that a
// saved report was loaded are static and outlive it. cleanup() resets those three after each test;
// the mail backend stays installed for the whole run.
class TstPreview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void progressPanelRule_data();
    void progressPanelRule();
    void mailFileName_data();
    void mailFileName();

    void goToPage_data();
    void goToPage();
    void keysAndWheelMoveBetweenPages();
    void zoomStaysWithinItsLimits();
    void pagesArriveWhileTheReportRuns();
    void closingStopsTheRun();
    void searchListsThePagesHoldingTheText();
    void saveWritesTheChosenType();
    void loadShowsTheFileAndHidesSave();
    void mailHandsThePdfToTheMailProgram();
    void windowGrab();
    void toolBarShowsWholeAtTheFirstWidth_data();
    void toolBarShowsWholeAtTheFirstWidth();

private:
    // Shared by the tests and removed with this object, so the tests must use file names that do
    // not clash.
    QTemporaryDir m_dir;
    // Registered by address in initTestCase() and shared, so a test that counts messages has to
    // clear them first.
    RecordingBackend m_mail;
};

void TstPreview::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TMAPIMail::SetBackend(&m_mail);
}

// QtTest calls this after each test function and each data row, also when a check has returned
// early. That is why the tests here do not delete their previews.
void TstPreview::cleanup()
{
    // The callbacks capture locals of the finished test by reference, so they must be gone before
    // another preview can call them.
    TdQRPreview::SetFileChooser({});
    TdQRPreview::SetSearchPrompt({});
    TdQRPreview::ForgetSavedReportLoaded();
    // The windows are gathered first and deleted afterwards. QPointer turns null if one goes away
    // in the meantime, and deleting null does nothing.
    QList<QPointer<TdQRPreview>> previews;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<TdQRPreview*>(w))
            previews.append(preview);
    }
    for (const auto& preview : previews)
        delete preview.data();
}

void TstPreview::progressPanelRule_data()
{
    QTest::addColumn<QList<int>>("percents");
    QTest::addColumn<QStringList>("shown");
    // The text moves once the percentage is five or more above the one shown: 7 is only 2 above 5
    // and leaves 5%, 12 leaves 10%, and 16 is 6 above 10 and is shown as it is, not rounded to 15.
    // 100 empties the panel.
    QTest::newRow("steps of five or more") << QList<int>{3, 5, 7, 10, 12, 16, 99, 100}
                                           << QStringList{"", "5%", "5%", "10%", "10%", "16%", "99%", ""};
    // Zero also resets the starting point: after it 4 is too small a step to show, while 5 is
    // shown although 40% stood there before.
    QTest::newRow("zero clears") << QList<int>{40, 0, 4, 5} << QStringList{"40%", "", "", "5%"};
}

void TstPreview::progressPanelRule()
{
    QFETCH(QList<int>, percents);
    QFETCH(QStringList, shown);
    // One panel serves the whole row, since each text depends on the percentages before it.
    PreviewRules::ProgressPanel panel;
    QStringList seen;
    for (int p : percents) {
        panel.update(p);
        seen.append(panel.text());
    }
    QCOMPARE(seen, shown);
}

void TstPreview::mailFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subject");
    QTest::newRow("no title") << "" << false << "Report.pdf"
                              << "";
    QTest::newRow("a report") << "KVEL Item List" << false << "KVEL Item List.pdf"
                              << "KVEL Item List";
    // The colon, the slash and both quotes each become an underscore in the file name; the subject
    // keeps them.
    QTest::newRow("characters a name cannot hold") << "Items: A/B \"new\"" << false << "Items_ A_B _new_.pdf"
                                                   << "Items: A/B \"new\"";
    // With isFile set the title is a path: its folder and extension are dropped, for the subject
    // as well as for the name.
    QTest::newRow("a loaded file") << "/home/shop/reports/items june.QRP" << true << "items june.pdf"
                                   << "items june";
}

void TstPreview::mailFileName()
{
    QFETCH(QString, title);
    QFETCH(bool, isFile);
    QFETCH(QString, name);
    QFETCH(QString, subject);
    QCOMPARE(PreviewRules::MailFileName(title, isFile), name);
    QCOMPARE(PreviewRules::MailSubject(title, isFile), subject);
}

void TstPreview::goToPage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page");
    QTest::newRow("a page") << "3" << 3;
    // The test stands on page 2 before asking, so the 1 expected here and in the next two rows
    // means that an unusable entry leads to the first page and does not leave the page as it was.
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("one past the last") << "4" << 1;
    QTest::newRow("not a number") << "x" << 1;
    // Were the blanks not accepted, this entry would end on page 1 like the unusable ones above.
    QTest::newRow("blanks around") << " 2 " << 2;
}

void TstPreview::goToPage()
{
    QFETCH(QString, typed);
    QFETCH(int, page);
    TdQRPreview* preview = finishedPreview();
    QCOMPARE(preview->pageCount(), 3);
    preview->GoToPage(2);
    ScriptedDialogAnswerer user;
    // The answer has to be in place before SelectPage(), which asks and moves within the one call.
    user.enter(typed);
    preview->SelectPage();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().caption, QStringLiteral("Select a page from 1 to 3"));
    QCOMPARE(user.requests().first().text, QStringLiteral("Enter page number"));
    QCOMPARE(user.requests().first().value, QStringLiteral("2"));
    QCOMPARE(preview->currentPage(), page);
    QCOMPARE(preview->statusText(1), QStringLiteral("Page %1 of 3").arg(page));
    // The thumbnail of the page shown is the selected one.
    auto* thumbnails = preview->findChild<PreviewThumbnails*>();
    // Rows count from 0 and pages from 1.
    QCOMPARE(thumbnails->currentIndex().row(), page - 1);
}

void TstPreview::keysAndWheelMoveBetweenPages()
{
    TdQRPreview* preview = finishedPreview();
    preview->SetZoomPercent(200); // a page taller than the window, so that it scrolls
    auto* area = preview->findChild<QScrollArea*>(QStringLiteral("PageArea"));
    QScrollBar* bar = area->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        int page;
    };
    // Each step starts where the last one ended, so the order matters: 1, 2, 3, 3, 2, 1, 1, 3, 1.
    // The repeated 3 and 1 are the keys pressed at the last and the first page, which stay there.
    // Control makes no difference to the page keys.
    const QList<Step> steps = {
        {Qt::Key_PageDown, Qt::NoModifier, 2}, {Qt::Key_PageDown, Qt::ControlModifier, 3},
        {Qt::Key_PageDown, Qt::NoModifier, 3}, {Qt::Key_PageUp, Qt::NoModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1}, {Qt::Key_PageUp, Qt::NoModifier, 1},
        {Qt::Key_End, Qt::NoModifier, 3}, {Qt::Key_Home, Qt::NoModifier, 1},
    };
    for (const Step& step : steps) {
        QTest::keyClick(area->viewport(), Qt::Key(step.key), step.modifiers);
        QCOMPARE(preview->currentPage(), step.page);
    }

    // Down scrolls by one step, and at the bottom goes on to the next page, at its top.
    QTest::keyClick(area->viewport(), Qt::Key_Down);
    // This relies on the steps above ending at the top of page 1; from any other position the
    // value would not be a single step.
    QCOMPARE(bar->value(), bar->singleStep());
    bar->setValue(bar->maximum());
    QTest::keyClick(area->viewport(), Qt::Key_Down);
    QCOMPARE(preview->currentPage(), 2);
    QCOMPARE(bar->value(), 0);
    // Up at the top goes back to the previous page, scrolled to one step above its bottom.
    QTest::keyClick(area->viewport(), Qt::Key_Up);
    QCOMPARE(preview->currentPage(), 1);
    QCOMPARE(bar->value(), bar->maximum() - bar->singleStep());

    // The wheel turned forward is Up, turned back is Down.
    bar->setValue(0);
    // The angle is in eighths of a degree, so 120 is the 15 degrees of one notch on a common
    // wheel. The pixel delta is left empty, so only the angle tells the direction.
    QWheelEvent back(QPointF(10, 10), area->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &back);
    QCOMPARE(bar->value(), bar->singleStep());
    QWheelEvent forward(QPointF(10, 10), area->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &forward);
    QCOMPARE(bar->value(), 0);

    // Escape closes the window, which frees itself.
    QPointer<TdQRPreview> alive = preview;
    // From here on preview may dangle; only the QPointer may be looked at, and it is polled
    // because the window need not be freed within the key press.
    QTest::keyClick(area->viewport(), Qt::Key_Escape);
    QTRY_VERIFY(alive.isNull());
}

void TstPreview::zoomStaysWithinItsLimits()
{
    TdQRPreview* preview = finishedPreview();
    auto* box = preview->findChild<QSpinBox*>(QStringLiteral("ZoomBox"));
    QCOMPARE(box->minimum(), 10);
    QCOMPARE(box->maximum(), 300);
    QCOMPARE(box->singleStep(), 10);
    QCOMPARE(box->value(), 100);
    // Zoom to width at first, with its button down.
    QVERIFY(action(preview, "ZoomWidth")->isChecked());
    // The zoom that fits the width depends on the window, so it is kept for comparison instead of
    // being checked against a number. Fitting the whole page has to fit its height too and must
    // come out smaller.
    const double width = preview->zoom();
    preview->ZoomToFit();
    QVERIFY2(preview->zoom() < width, qPrintable(QStringLiteral("%1 %2").arg(preview->zoom()).arg(width)));
    // Out of range values are pulled to the nearest limit, not refused: 5 gives 10 and 450 gives
    // 300, and the box follows.
    preview->SetZoomPercent(5);
    QCOMPARE(preview->zoom(), 10.0);
    QCOMPARE(box->value(), 10);
    preview->SetZoomPercent(450);
    QCOMPARE(preview->zoom(), 300.0);
    // The other direction: a change in the box drives the zoom, here from 300 to 290.
    box->setValue(box->value() - box->singleStep());
    QCOMPARE(preview->zoom(), 290.0);
    preview->ZoomTo100();
    QCOMPARE(preview->zoom(), 100.0);
}

// A long report: page 1 shows as soon as it is ready; the thumbnails hold one page fewer than are
// ready; Print, Save, Load, Mail and the search wait for the end; the progress panel shows percentages
// and is empty at the end.
void TstPreview::pagesArriveWhileTheReportRuns()
{
    // Enough records that the run is still going when page 1 shows, which is checked below.
    ItemReport fixture(4000);
    TdQRPreview* preview = TdQRPreview::CreatePreview(nullptr, std::move(fixture.report));
    preview->show();
    auto* thumbnails = preview->findChild<PreviewThumbnails*>();
    QStringList progressShown;
    QList<int> rowsWhileRunning;
    QList<int> readyWhileRunning;
    bool actionsWaited = true;
    auto* panel = preview->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    QSignalSpy done(preview, &TdQRPreview::runFinished);
    // Declared after everything its slot captures, so when a check returns early the timer is
    // destroyed first and cannot fire into dead locals.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        // After the end the thumbnails catch up with the page count, so a sample taken then would
        // break the rule of one fewer.
        if (!preview->running())
            return;
        if (!panel->text().isEmpty() && (progressShown.isEmpty() || progressShown.last() != panel->text()))
            progressShown.append(panel->text());
        // Both counts are taken in the same slot call, with no event handled between them, so each
        // pair describes one moment.
        rowsWhileRunning.append(thumbnails->rows());
        readyWhileRunning.append(preview->pageCount());
        // Gathered in a flag and checked after the run, because a QVERIFY in here would leave only
        // the lambda and let the test go on.
        for (const char* name : {"Print", "Save", "Load", "Mail", "Search"})
            actionsWaited = actionsWaited && !action(preview, name)->isEnabled();
    });
    // An interval of 0 fires on each pass of the event loop, so samples are taken between the
    // pieces of the run.
    watch.start(0);
    preview->startRun();
    QVERIFY(preview->running());
    QTRY_COMPARE_WITH_TIMEOUT(preview->currentPage(), 1, 30000);
    QVERIFY(preview->running());
    // The total is still growing, so only the start of the text is certain.
    QVERIFY(preview->statusText(1).startsWith(QStringLiteral("Page 1 of ")));
    QVERIFY(done.wait(60000));
    watch.stop();
    QVERIFY(!rowsWhileRunning.isEmpty());
    // With 0 or 1 pages ready there is no row, with 5 ready there are 4; max() covers the time
    // before the first page.
    for (int i = 0; i < rowsWhileRunning.size(); ++i)
        QCOMPARE(rowsWhileRunning.at(i), std::max(0, readyWhileRunning.at(i) - 1));
    QVERIFY(actionsWaited);
    QVERIFY2(progressShown.size() >= 2, qPrintable(progressShown.join(QLatin1Char(' '))));
    for (const QString& text : progressShown)
        QVERIFY(text.endsWith(QLatin1Char('%')));
    QCOMPARE(preview->statusText(0), QString());
    QCOMPARE(thumbnails->rows(), preview->pageCount());
    QCOMPARE(preview->statusText(1), QStringLiteral("Page 1 of %1").arg(preview->pageCount()));
    for (const char* name : {"Print", "Save", "Load", "Mail", "Search"})
        QVERIFY(action(preview, name)->isEnabled());
    // Thumbnails are drawn for the cells in view only.
    QVERIFY(thumbnails->drawnCount() < preview->pageCount() / 4);
}

void TstPreview::closingStopsTheRun()
{
    ItemReport fixture(20000);
    // Taken before the move below, which leaves fixture.report null. It shows later whether the
    // report was freed.
    QPointer<Report> report = fixture.report.get();
    QPointer<TdQRPreview> preview = TdQRPreview::CreatePreview(nullptr, std::move(fixture.report));
    preview->show();
    preview->startRun();
    // Waiting for a page makes sure that the window is closed in the middle of the run, not before
    // it has begun.
    QTRY_VERIFY_WITH_TIMEOUT(preview->pageCount() >= 1, 30000);
    QVERIFY(preview->running());
    preview->close();
    QTRY_VERIFY(preview.isNull());
    // The preview owns the report, so it must be gone as soon as the preview is, with no further
    // waiting.
    QVERIFY(report.isNull());
    // Nothing of the run is left to fire.
    QTest::qWait(50);
}

void TstPreview::searchListsThePagesHoldingTheText()
{
    TdQRPreview* preview = finishedPreview();
    auto* results = preview->findChild<QListWidget*>(QStringLiteral("SearchResults"));
    auto* searched = preview->findChild<QLabel*>(QStringLiteral("SearchText"));
    QString text = QStringLiteral("page: ");
    bool matchCase = false;
    // Answers the prompt in place of the user. It captures text and matchCase by reference, so
    // changing them below changes the answer of the next Search().
    TdQRPreview::SetSearchPrompt([&](QString& t, bool& c) {
        t = text;
        c = matchCase;
        return true;
    });
    preview->Search();
    QCOMPARE(listTexts(results), (QStringList{"Page 1", "Page 2", "Page 3"}));
    QCOMPARE(searched->text(), text);

    text = QStringLiteral("ITEM-0026");
    preview->Search();
    QCOMPARE(listTexts(results), QStringList{"Page 2"});
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(results->item(0)).center());
    QCOMPARE(preview->currentPage(), 2);

    text = QStringLiteral("item-0026");
    matchCase = true;
    preview->Search();
    QCOMPARE(listTexts(results), QStringList{"No matching text"});
    // The message row carries no flags, so it can be neither selected nor taken for a result.
    QCOMPARE(results->item(0)->flags(), Qt::NoItemFlags);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(results->item(0)).center());
    // The click on the earlier result had left page 2 showing, so after the fruitless search and
    // the click the preview is back on the first page.
    QCOMPARE(preview->currentPage(), 1);
}

void TstPreview::saveWritesTheChosenType()
{
    TdQRPreview* preview = finishedPreview();
    QStringList offered;
    QString caption;
    QString answer;
    QString filter;
    bool asSaved = false;
    QString defaultFilter;
    // selected works both ways: it comes in with the default filter and goes out with the chosen
    // one. It may be null, and an empty filter here leaves the default standing.
    TdQRPreview::SetFileChooser([&](bool save, const QString& c, const QStringList& filters, QString* selected) {
        asSaved = save;
        caption = c;
        offered = filters;
        if (selected) {
            defaultFilter = *selected;
            if (!filter.isEmpty())
                *selected = filter;
        }
        return answer;
    });
    answer = m_dir.filePath(QStringLiteral("saved"));
    preview->Save();
    QVERIFY(asSaved);
    QCOMPARE(caption, QStringLiteral("Save report"));
    QCOMPARE(offered.first(), QStringLiteral("Report file (*.QRP)"));
    QCOMPARE(defaultFilter, offered.first());
    QCOMPARE(offered.size(), 8);
    // The first type by default, its extension added.
    QVERIFY(*LoadReportFile(answer + QStringLiteral(".QRP")) == *preview->document());

    answer = m_dir.filePath(QStringLiteral("saved.csv"));
    filter = offered.at(2);
    preview->Save();
    QFile csv(answer);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the carriage return is seen and both line-end bytes
    // are checked.
    QCOMPARE(csv.readLine(), QByteArray("Item Code,Description,Amount\r\n"));

    // A file that cannot be written: the message, nothing else.
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    // The folder does not exist, so the file cannot be created, whatever rights the test runs
    // with.
    answer = m_dir.filePath(QStringLiteral("no folder/saved.pdf"));
    filter = offered.at(1);
    preview->Save();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().text, QStringLiteral("Unable to write to ") + answer);
}

void TstPreview::loadShowsTheFileAndHidesSave()
{
    // A saved report of ten items, loaded into a preview of sixty.
    ItemReport small(10);
    small.report->generate();
    const QString file = m_dir.filePath(QStringLiteral("ten items.QRP"));
    SaveReportFile(*small.report->document(), file);

    TdQRPreview* preview = finishedPreview();
    QString answer;
    TdQRPreview::SetFileChooser([&](bool save, const QString& caption, const QStringList& filters, QString*) {
        // QVERIFY and QCOMPARE need a function returning void, so they sit in a lambda of their
        // own. A failed check leaves only that one; the answer is still returned and the test is
        // marked as failed.
        [&] {
            QVERIFY(!save);
            QCOMPARE(caption, QStringLiteral("Load report"));
            QCOMPARE(filters, QStringList{QStringLiteral("Report file (*.QRP *.qrp)")});
        }();
        return answer;
    });
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);

    answer = m_dir.filePath(QStringLiteral("missing.QRP"));
    preview->Load();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().last().text, QStringLiteral("File does not exist"));
    QVERIFY(!TdQRPreview::SavedReportLoaded());

    const QString damaged = m_dir.filePath(QStringLiteral("damaged.qrp"));
    QFile bad(damaged);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("KVELQRP\x1a garbage");
    // Closing writes out the buffered bytes; Load() would otherwise find an empty file.
    bad.close();
    answer = damaged;
    // Away from page 1, so that a failed load that reset the view would show in the page number.
    preview->GoToPage(2);
    preview->Load();
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(user.requests().last().text, damaged + QStringLiteral(" is not a saved report, or the file is damaged."));
    QCOMPARE(preview->pageCount(), 3);
    QCOMPARE(preview->currentPage(), 2);
    QVERIFY(action(preview, "Save")->isVisible());

    answer = file;
    preview->Load();
    // The requests add up over the test, so an unchanged 2 means that this load raised no message.
    QCOMPARE(user.requests().size(), 2);
    QVERIFY(TdQRPreview::SavedReportLoaded());
    QCOMPARE(preview->pageCount(), 1);
    QCOMPARE(preview->currentPage(), 1);
    QCOMPARE(preview->title(), file);
    QCOMPARE(preview->windowTitle(), QStringLiteral("Report Preview : ") + file);
    QCOMPARE(preview->statusText(2), file);
    QVERIFY(!action(preview, "Save")->isVisible());
    QVERIFY(!action(preview, "Save")->isEnabled());
    QVERIFY(action(preview, "Print")->isEnabled());
    QCOMPARE(preview->findChild<PreviewThumbnails*>()->rows(), 1);
}

void TstPreview::mailHandsThePdfToTheMailProgram()
{
    TdQRPreview* preview = finishedPreview();
    m_mail.messages.clear();
    m_mail.attachmentBytes.clear();
    m_mail.answer = 0;
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    preview->Mail();
    QCOMPARE(m_mail.messages.size(), 1);
    // A reference into the backend's list: the next Mail() appends to that list and may move its
    // items, so sent is not to be used after it.
    const MailMessage& sent = m_mail.messages.first();
    QCOMPARE(sent.subject, QStringLiteral("KVEL Item List"));
    QCOMPARE(sent.attachments.size(), 1);
    QCOMPARE(sent.attachments.first().name, QStringLiteral("KVEL Item List.pdf"));
    QVERIFY(sent.editDialog);
    QVERIFY(sent.to.isEmpty());
    // These bytes were read at the hand-over, so the PDF was complete before the mail program got
    // its path.
    QVERIFY(m_mail.attachmentBytes.first().startsWith("%PDF-"));
    QCOMPARE(user.requests().size(), 0);

    // A failure's text is shown; the user's own cancelling is not.
    m_mail.answer = 2;
    preview->Mail();
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().text, QStringLiteral("General MAPI failure"));
    // The count below stays at 1: cancelling adds no message to the one for the failure.
    m_mail.answer = 1;
    preview->Mail();
    QCOMPARE(user.requests().size(), 1);
    m_mail.answer = 0;
}

namespace {

// The page drawn on its own by the report's renderer, `scale` screen pixels a millimetre, at the
// given resolution.
QImage renderedPage(const ReportDocument& document, int page, double scale, int dpi)
{
    // Rounded up so that a partly covered last pixel is kept: an A4 page at 96 dpi is 793.7 by
    // 1122.5 pixels and gives an image of 794 by 1123.
    const QSizeF paper = document.pageSizeMm() * scale;
    QImage image(int(std::ceil(paper.width())), int(std::ceil(paper.height())), QImage::Format_RGB32);
    // Fonts sized in points take their pixel size from the image's resolution, so it must match
    // the window's or the text would differ. For 96 dpi this gives 3780 dots a metre.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    // From here the painter's unit is the millimetre, the unit of the page size.
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    ReportPageRenderer(document).paintPage(painter, page);
    return image;
}

// The share of the pixels of `area` (in the grab) that differ from the page image laid at `paperAt`.
double differingShare(const QImage& grab, const QRect& area, const QImage& page, QPoint paperAt)
{
    qint64 differing = 0;
    // bottom() and right() of a QRect are the last pixels inside it, hence the inclusive limits.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = grab.pixel(x, y);
            // area must lie within both the grab and the page laid at paperAt, since pixel() needs
            // coordinates inside its image. The caller ensures it by intersecting the two
            // rectangles.
            const QRgb b = page.pixel(x - paperAt.x(), y - paperAt.y());
            // A channel may be off by up to 8 of 255: 250 against 243 counts as equal, 250 against
            // 241 as different. One channel beyond that is enough.
            if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 || std::abs(qBlue(a) - qBlue(b)) > 8)
                ++differing;
        }
    return double(differing) / double(qint64(area.width()) * area.height());
}

} // namespace

// The window over the three-page report, as a picture (kept beside the test's files, and in the folder
// named by KVEL_PREVIEW_GRAB when it is set): where the page stands in the window, the picture shows
// the second page as the renderer draws it alone, and not the first.
void TstPreview::windowGrab()
{
    TdQRPreview* preview = finishedPreview();
    preview->resize(1000, 760);
    preview->GoToPage(2);
    // Lets the pending layout and scrolling from the resize and the page change take place before
    // the picture is taken.
    QApplication::processEvents();
    const QImage grab = preview->grab().toImage();
    // This also holds the picture to one pixel per widget unit, on which the positions mapped
    // below depend.
    QCOMPARE(grab.size(), QSize(1000, 760));
    QVERIFY(grab.save(m_dir.filePath(QStringLiteral("preview.png"))));
    const QByteArray folder = qgetenv("KVEL_PREVIEW_GRAB");
    if (!folder.isEmpty())
        QVERIFY(grab.save(QString::fromLocal8Bit(folder) + QStringLiteral("/preview.png")));

    auto* view = preview->findChild<PreviewPageView*>();
    auto* scroll = preview->findChild<QScrollArea*>();
    QVERIFY(view && scroll);
    // Pixels per millimetre as the view shows them: 96 dpi at a zoom of 50 gives 96 / 25.4 * 0.5,
    // about 1.89.
    const double scale = view->logicalDpiX() / MmPerInch * view->zoom() / 100.0;
    // The renderer counts pages from 0, so 1 is the second page.
    const QImage second = renderedPage(*preview->document(), 1, scale, view->logicalDpiX());
    const QImage first = renderedPage(*preview->document(), 0, scale, view->logicalDpiX());
    // The paper starts Margin pixels inside the view. Mapping through the view takes its scrolled
    // position into account.
    const QPoint paperAt = view->mapTo(preview, QPoint(PreviewPageView::Margin, PreviewPageView::Margin));
    const QRect shown(scroll->viewport()->mapTo(preview, QPoint(0, 0)), scroll->viewport()->size());
    // The page's edge pixels are left out: they fall on fractions of a pixel.
    const QRect area = (shown & QRect(paperAt, second.size())).adjusted(1, 1, -2, -2);
    // Guards the shares below: over a tiny or empty area they would prove nothing or divide by
    // zero.
    QVERIFY2(area.width() > 400 && area.height() > 300,
             qPrintable(QStringLiteral("%1x%2 pixels of the page are shown").arg(area.width()).arg(area.height())));

    const double offSecond = differingShare(grab, area, second, paperAt);
    const double offFirst = differingShare(grab, area, first, paperAt);
    qInfo("pixels unlike page 2: %.4f, unlike page 1: %.4f", offSecond, offFirst);
    QVERIFY2(offSecond < 0.002, qPrintable(QString::number(offSecond)));
    // The counterpart of the check above: it shows that the comparison can tell the pages apart.
    // Over 400 by 300 pixels the limits are 240 differing pixels for page 2 and 2400 for page 1.
    QVERIFY2(offFirst > 0.02, qPrintable(QString::number(offFirst)));
}

void TstPreview::toolBarShowsWholeAtTheFirstWidth_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en");
    QTest::newRow("French") << QStringLiteral("fr");
}

// Every tool button shows on the bar when a report's preview opens: no overflow "»" hides any.
void TstPreview::toolBarShowsWholeAtTheFirstWidth()
{
    QFETCH(QString, language);
    // Set before the preview is created, so that its buttons are built and measured with the texts
    // of this language.
    QVERIFY(SetupTranslation(language, TestTools::binaryPath("/bin/locale")));
    // Puts English back on every way out from here, failed checks included, since other tests
    // compare English texts.
    const auto english = qScopeGuard([] { SetupTranslation(QStringLiteral("en"), TestTools::binaryPath("/bin/locale")); });
    ItemReport fixture(ItemReport::ThreePages);
    TdQRPreview* preview = TdQRPreview::CreatePreview(nullptr, std::move(fixture.report));
    // Shown without a resize, unlike in finishedPreview(), because the width the preview chooses
    // for itself is what is tested.
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    auto* bar = preview->findChild<QToolBar*>();
    QVERIFY(bar);
    // Makes sure that the translation took effect; otherwise the French row would only measure the
    // English texts again.
    QCOMPARE(preview->findChild<QAction*>(QStringLiteral("Print"))->text(),
             language == QLatin1String("fr") ? QStringLiteral("Imprimer") : QStringLiteral("Print"));
    // The object name Qt itself gives to the overflow button of a tool bar. The check after it
    // fails if that name is not found, so the test cannot pass for want of the button.
    auto* overflow = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(overflow);
    QVERIFY2(!overflow->isVisible(), qPrintable(QStringLiteral("bar %1 of %2 pixels").arg(bar->width()).arg(bar->sizeHint().width())));
    for (QAction* action : bar->actions())
        if (QWidget* button = bar->widgetForAction(action))
            QVERIFY2(button->isVisible(), qPrintable(action->objectName()));
}

QTEST_MAIN(TstPreview)
#include "tst_preview.moc"
