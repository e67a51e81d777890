// The list reports as the program runs them, offscreen: each report menu item and each code a window
// posts runs its report class through its limits dialog (answered by pressing its buttons) into the
// preview or the printer (a presenter of the test's own keeps what it is handed); the one-supplier codes
// run for the active window's "supplierCode" and for no other window.
#include "ListFixture.h"
#include "ListReportForms.h"
#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "Report.h"
#include "ReportPresenter.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "TMainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace ListFixture;

namespace {

// Keeps every report it is handed, run to its end.
class KeepingPresenter : public ReportPresenter {
public:
    // One run as the program handed it over, noted after the report has been generated.
    struct Handed {
        QString how; // "preview" or "print"
        QString title;
        // Shared with the report, so the pages can still be read after preview() has destroyed the
        // report it was given.
        std::shared_ptr<ReportDocument> pages;
    };
    // In the order of the runs. init() empties it, so an index counts from the start of the
    // current test.
    QList<Handed> handed;
    // What printSetup() answers; false stands for a user who cancels the printer's set-up.
    bool setUpAnswer = true;

    // Takes the report over and destroys it on return. It generates to the end before returning,
    // so a test can read the last page at once, without waiting as it would for a real preview
    // window.
    void preview(std::unique_ptr<Report> report) override
    {
        report->generate();
        handed.append({QStringLiteral("preview"), report->title(), report->document()});
    }
    bool printSetup(Report&) override { return setUpAnswer; }
    // The report stays the caller's here; only its pages are kept.
    void print(Report& report) override
    {
        report.generate();
        handed.append({QStringLiteral("print"), report.title(), report.document()});
    }
};

// A window of the test's own standing for the supplier window, with its current supplier.
class SupplierWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString supplierCode READ supplierCode)
public:
    // Read through the property of that name, so the program needs no knowledge of this class. The
    // code is one of the shop's suppliers and has transactions in January.
    QString supplierCode() const { return QStringLiteral("acme"); }
};

} // namespace

// Drives the reports from the outside: a menu item or a posted code starts a run, a timer presses
// the dialog's button, and m_presenter keeps the result. The shop and the data connection are set
// up once and only read; the main form, its settings folder and the registered modules are new for
// each test.
class TstListForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void reportMenuRunsEachReport_data();
    void reportMenuRunsEachReport();
    void cancelledDialogRunsNothing();
    void oneSupplierCodesTakeTheWindowsSupplier();
    void itemReportsKeepTheirLimits();

private:
    // Presses the button captioned `button` of the next modal dialog (after `touch` has seen it), and
    // notes its caption.
    void answerNextDialog(const QString& button, std::function<void(QDialog*)> touch = {});
    std::unique_ptr<TMainForm> makeMain();
    QString pageText(int handed) const;

    // Holds the database that m_data connects to, so it is declared first and destroyed after it.
    Shop m_shop;
    std::unique_ptr<TData> m_data;
    // Replaced before each test, so that settings written by one main form are not read by the
    // next.
    std::unique_ptr<QTemporaryDir> m_folder;
    KeepingPresenter m_presenter;
    ReportPresenter* m_screen = nullptr;
    // Captions of the dialogs answered so far, in order. Its size also shows whether a dialog
    // appeared at all.
    QStringList m_dialogs;
    // The main form is given this string's address, so it has to outlive each form made by
    // makeMain().
    QString m_company = QStringLiteral("Corner Hardware");
};

void TstListForms::initTestCase()
{
    // The shop comes first: the data connection below needs the database it creates.
    const QString problem = m_shop.build();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    m_data = std::make_unique<TData>();
    m_data->connect(m_shop.fixture().spec());
    CompanyDisplayName = m_company;
    // From here on reports go to the test's presenter and open no window and no printer.
    m_screen = SetReportPresenter(&m_presenter);
}

void TstListForms::init()
{
    m_presenter.handed.clear();
    m_dialogs.clear();
    m_folder = std::make_unique<QTemporaryDir>();
    // Cleared before registering, so the test starts with the list reports alone and without the
    // window factories another test may have added.
    ClearMainFormModules();
    RegisterListReports();
}

void TstListForms::cleanup()
{
    ClearMainFormModules();
}

// Must be called before the step that opens the dialog, because that step does not return until
// the dialog is closed. The timer fires inside the dialog's own event loop and answers from there.
void TstListForms::answerNextDialog(const QString& button, std::function<void(QDialog*)> touch)
{
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer, button, touch] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Nothing modal is up yet; the timer keeps running and looks again at its next tick.
        if (!dialog)
            return;
        // Stopped before the click, since the click can run further event loops in which the timer
        // would otherwise fire again and answer a second dialog.
        timer->stop();
        timer->deleteLater();
        m_dialogs.append(dialog->windowTitle());
        // Runs before the button is pressed, so boxes it sets are what the dialog hands to the
        // report.
        if (touch)
            touch(dialog);
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            // Captions are compared with their ampersand, as in "&View". Hidden buttons are passed
            // over.
            if (b->text() == button && b->isVisible()) {
                b->click();
                return;
            }
        }
        // With no such button the dialog is cancelled, so the test fails on its next check and
        // does not hang in the modal loop.
        dialog->reject();
    });
    timer->start(5);
}

std::unique_ptr<TMainForm> TstListForms::makeMain()
{
    // Ends in a slash because the file name is simply appended to it.
    const QString folder = m_folder->path() + u'/';
    auto main = std::make_unique<TMainForm>(MainFormContext{
        .settings = [] { return MainFormSettings{}; },
        .companyDisplayName = &m_company,
        .saveSettings = [] {},
        .formStore = FormStore(folder + QStringLiteral("KvelStore.ini")),
        .helpFolder = folder,
        .selectLanguage = [](int) {},
        .openUrl = [](const QUrl&) { return true; },
        .lockKeys = [] { return LockKeyStates{}; },
    });
    main->show();
    return main;
}

// Joins the texts of all pages of one kept run. The index must exist, so the tests check the
// number of runs first.
QString TstListForms::pageText(int handed) const
{
    const auto& pages = m_presenter.handed.at(handed).pages;
    QString text;
    for (int p = 0; p < pages->pageCount(); ++p)
        text += pages->pageText(p);
    return text;
}

void TstListForms::reportMenuRunsEachReport_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shows");
    // Four of the five suppliers are active. The counts and texts in the last column all come from
    // the shop's arrays.
    QTest::newRow("4010") << 4010 << "&View" << "Report Limits" << "preview" << "KVEL Supplier List" << "Number of Suppliers: 4";
    QTest::newRow("4020") << 4020 << "&View" << "Report Limits" << "preview" << "KVEL Supplier Detail List" << "Zed Wholesale";
    QTest::newRow("4220") << 4220 << "&View" << "Supplier Report Limits" << "preview" << "KVEL Supplier Transactions" << "Crane Tools";
    // Six of the seven items, since the mallet is inactive. Pressing "&Print" must lead to the
    // printer and "&View" to the preview.
    QTest::newRow("5010") << 5010 << "&Print" << "Item Report Limits" << "print" << "KVEL Item List" << "Number of Items: 6";
    QTest::newRow("5050") << 5050 << "&View" << "Item Report Limits" << "preview" << "KVEL Item Worksheet" << "Claw hammer 16 oz";
    // The MSRP of the claw hammer: its regular price of $19.99 plus the $5.00 the fixture adds.
    QTest::newRow("5060") << 5060 << "&View" << "Item Report Limits" << "preview" << "KVEL Item Price List" << "$24.99";
    QTest::newRow("5400") << 5400 << "&View" << "Report Limits" << "preview" << "KVEL Category List" << "Number of Categories: 3";
    QTest::newRow("5500") << 5500 << "&Print" << "Report Limits" << "print" << "KVEL Description List" << "Cutting";
}

void TstListForms::reportMenuRunsEachReport()
{
    QFETCH(int, tag);
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    QFETCH(QString, how);
    QFETCH(QString, title);
    QFETCH(QString, shows);
    ScriptedDialogAnswerer user;
    // Takes any message a report shows during its run, so that none is left waiting for an answer.
    user.setAcknowledgeMessages(true);
    auto main = makeMain();
    answerNextDialog(button);
    // trigger() comes back after the dialog has been answered and the report handed over, so the
    // checks below need no waiting.
    main->menuItem(tag)->trigger();
    QCOMPARE(m_dialogs, QStringList{dialog});
    QCOMPARE(m_presenter.handed.size(), 1);
    QCOMPARE(m_presenter.handed.first().how, how);
    QCOMPARE(m_presenter.handed.first().title, title);
    QVERIFY2(pageText(0).contains(shows), qPrintable(pageText(0)));
    QCOMPARE(m_presenter.handed.first().pages->orientation(), QPageLayout::Portrait);

    // The same code posted by a window runs the same report.
    answerNextDialog(button);
    // A posted code is handled later by the event loop, hence the waiting comparison on the next
    // line.
    RequestReport(tag);
    QTRY_COMPARE(m_presenter.handed.size(), 2);
    QCOMPARE(m_presenter.handed.last().title, title);
}

void TstListForms::cancelledDialogRunsNothing()
{
    auto main = makeMain();
    // The dialog must appear and be answered, yet nothing may reach the presenter.
    answerNextDialog(QStringLiteral("Cancel"));
    main->menuItem(5400)->trigger();
    QCOMPARE(m_dialogs.size(), 1);
    QVERIFY(m_presenter.handed.isEmpty());
    // A print set-up cancelled prints nothing either.
    m_presenter.setUpAnswer = false;
    answerNextDialog(QStringLiteral("&Print"));
    // Here the limits are accepted and the refusal comes one step later, from printSetup().
    main->menuItem(5400)->trigger();
    // Put back before the check: a failed check leaves the function, and the other tests use the
    // same presenter.
    m_presenter.setUpAnswer = true;
    QVERIFY(m_presenter.handed.isEmpty());
}

void TstListForms::oneSupplierCodesTakeTheWindowsSupplier()
{
    // The supplier window offers a supplierCode and the plain widget registered next does not.
    // Menu item 1030 opens the first and 1050 the second.
    RegisterFormFactory(FormKind::VendorForm, [](QWidget*) -> QWidget* { return new SupplierWindow; });
    RegisterFormFactory(FormKind::CatForm, [](QWidget*) -> QWidget* { return new QWidget; });
    auto main = makeMain();
    main->menuItem(1030)->trigger();
    // The posted codes look at the active window, so it has to be there before they are sent.
    QTRY_VERIFY(main->mdiArea()->activeSubWindow());

    answerNextDialog(QStringLiteral("&View"));
    RequestReport(4021);
    QTRY_COMPARE(m_presenter.handed.size(), 1);
    // The supplier comes from the window, so only the output is asked for and not the limits.
    QCOMPARE(m_dialogs, QStringList{QStringLiteral("Select Report output")});
    QCOMPARE(m_presenter.handed.at(0).title, QStringLiteral("KVEL Supplier Detail List"));
    // The detail list gives each supplier a page, so a single page means a single supplier.
    QCOMPARE(m_presenter.handed.at(0).pages->pageCount(), 1);
    QVERIFY(pageText(0).contains(QStringLiteral("Acme Inc.")));
    QVERIFY(!pageText(0).contains(QStringLiteral("Crane Tools")));

    answerNextDialog(QStringLiteral("&View"));
    RequestReport(4221);
    QTRY_COMPARE(m_presenter.handed.size(), 2);
    QCOMPARE(m_presenter.handed.at(1).title, QStringLiteral("KVEL Supplier Transactions"));
    QVERIFY2(pageText(1).contains(QStringLiteral("HAM-0001")), qPrintable(pageText(1)));
    QVERIFY(!pageText(1).contains(QStringLiteral("Crane Tools")));
    // With one supplier the grand total says it all, and the report leaves the supplier's own
    // total out.
    QVERIFY(!pageText(1).contains(QStringLiteral("Supplier Total:")));

    // Another window active: nothing runs, nothing is asked.
    main->menuItem(1050)->trigger();
    // Waits for the change of window; posting earlier could still find the supplier window active.
    QTRY_VERIFY(!qobject_cast<SupplierWindow*>(main->mdiArea()->activeSubWindow()->widget()));
    RequestReport(4021);
    RequestReport(4221);
    // Nothing happening cannot be waited for as an event, so the posted codes get a moment to be
    // handled before the counts are compared.
    QTest::qWait(100);
    QCOMPARE(m_presenter.handed.size(), 2);
    QCOMPARE(m_dialogs.size(), 2);
}

// An item report hands the dialog the choices of its last run; each report keeps its own.
void TstListForms::itemReportsKeepTheirLimits()
{
    auto main = makeMain();
    // Finds the box by its caption with the ampersand removed, so the choice of shortcut letter
    // does not matter. Gives null if the dialog has no such box.
    auto zeroBox = [](QDialog* dialog) -> QCheckBox* {
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
            if (box->text().remove(QLatin1Char('&')) == QStringLiteral("Include zero quantities"))
                return box;
        }
        return nullptr;
    };
    bool zeroShown = false;
    answerNextDialog(QStringLiteral("&View"), [&](QDialog* dialog) {
        QCheckBox* zero = zeroBox(dialog);
        // Noted before it is changed: the first run must offer the box ticked.
        zeroShown = zero && zero->isChecked();
        if (zero)
            zero->setChecked(false);
    });
    main->menuItem(5010)->trigger();
    QVERIFY(zeroShown);
    // Of the six active items the sledge hammer with 0.4 and the tape measure with 0.5 count as
    // nought, which leaves four.
    QVERIFY(pageText(0).contains(QStringLiteral("Number of Items: 4")));

    // Only looks this time. The box must come up unticked, as the last run left it, and the report
    // must again count four.
    answerNextDialog(QStringLiteral("&View"), [&](QDialog* dialog) { zeroShown = zeroBox(dialog)->isChecked(); });
    main->menuItem(5010)->trigger();
    QVERIFY(!zeroShown);
    QVERIFY(pageText(1).contains(QStringLiteral("Number of Items: 4")));

    // A different item report still has its own first choice, so the box is ticked again.
    answerNextDialog(QStringLiteral("&View"), [&](QDialog* dialog) { zeroShown = zeroBox(dialog)->isChecked(); });
    main->menuItem(5050)->trigger();
    QVERIFY(zeroShown);
    QCOMPARE(m_presenter.handed.size(), 3);
}

QTEST_MAIN(TstListForms)
#include "tst_listforms.moc"
