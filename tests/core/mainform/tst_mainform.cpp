// The main window on the offscreen screen: menu items reach their handlers and open one window per kind,
// windows that are not built answer as unknown tags, report requests arrive as posted messages, the
// closing order (settings, placement, children last to first) with a child that refuses, the window
// messages, the status bar and help.
#include "DialogSeam.h"
#include "FormUtils.h"
#include "GettextTranslator.h"
#include "IniFile.h"
#include "MainFormModules.h"
#include "ScriptedDialogAnswerer.h"
#include "TClock.h"
#include "TMainForm.h"
#include "dUtils06.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "TestTools.h"

namespace {

// A child window that notes when it closes and may refuse, as a window with unsaved work does when the
// user answers No.
class TFakeForm : public QWidget {
public:
    // The class name goes into objectName, which childNames() and the close log read back. The
    // caption matters where a window is looked up or listed by its title. The log is borrowed and
    // must outlive the form.
    TFakeForm(const QString& className, const QString& caption, QStringList* log)
        : m_log(log)
    {
        setObjectName(className);
        setWindowTitle(caption);
        resize(300, 200);
    }
    // Read at the moment of closing, so a test can refuse one attempt and let the next one through
    // on the same window.
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // The entry is written before the answer is given, so a refused attempt leaves a trace too
        // and the log shows the order in which the windows were asked.
        m_log->append((refuseClose ? QStringLiteral("refused ") : QStringLiteral("closed ")) + objectName());
        if (refuseClose)
            e->ignore();
        else
            e->accept();
    }

private:
    // Not owned: it points to the test object's m_log, which outlives the main window local to
    // each test.
    QStringList* m_log;
};

} // namespace

// Each test registers window makers or report runners, builds a main window with makeMain(),
// drives it by menu tag, key or posted message, and then reads what the members recorded. The
// window's callbacks lead back into this object, so the main window must not outlive it. One
// object serves all the test functions, so init() has to put every recording member back to its
// start.
class TstMainForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void menuItemsOpenTheirWindows_data();
    void menuItemsOpenTheirWindows();
    void windowsNotBuiltSayNotAvailable_data();
    void windowsNotBuiltSayNotAvailable();
    void oneWindowPerKind();
    void referenceClearsWhenTheWindowCloses();
    void labelFormatEditorForItemsOnce();
    void transferOutItemFileFillsTheOpenWindow();
    void modalWindowIsFreed();
    void failingWindowMakerIsShown();
    void windowMenuArrangesChildren_data();
    void windowMenuArrangesChildren();
    void windowMenuListsTheOpenWindows();

    void reportRequestRunsAfterThePosterReturns();
    void unknownReportCode();
    void failingReportIsShownAndTheWindowLivesOn();

    void closingOrder();
    void refusedCloseLeavesSettingsWritten();
    void closeAllStopsAtARefusal();
    void exitClosesTheMainWindow();
    void unwritableSettingsAreReportedAndTheProgramEnds();

    void recolour_data();
    void recolour();
    void retranslateSelectsTheLanguageAgain();
    void menusComeOutInFrench();
    void statusBar();
    void clock();
    void help_data();
    void help();
    void helpOfTheActiveWindow();

private:
    std::unique_ptr<TMainForm> makeMain();
    void registerForm(FormKind kind, const QString& caption = {});
    QWidget* activeForm(const TMainForm& main) const;
    QStringList childNames(const TMainForm& main) const;

    // A new folder for each test, holding "Kvel.ini" and "KvelStore.ini", so settings and
    // placement from one test cannot reach the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed to the main window through a callback that returns the current value, so a field
    // changed after makeMain() is seen the next time the window asks.
    MainFormSettings m_settings;
    // The main window holds the address of this string, so a new name needs no callback but does
    // need a retranslation to appear in the status bar.
    QString m_company;
    // Shared by the settings callback and the fake windows, so that one list gives the order of
    // both during closing.
    QStringList m_log;
    QList<QUrl> m_opened;
    // The answer of the openUrl callback; false plays a desktop that cannot open the address.
    bool m_openSucceeds = true;
    QList<int> m_languages;
    QHash<int, int> m_made; // FormKind -> windows made
    // Stands in for the user at message boxes and keeps each request, so a test can check the text
    // and also that no box appeared.
    std::unique_ptr<ScriptedDialogAnswerer> m_user;
};

void TstMainForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = MainFormSettings {};
    m_company = QStringLiteral("Corner Hardware");
    m_log.clear();
    m_opened.clear();
    m_openSucceeds = true;
    m_languages.clear();
    m_made.clear();
    m_user = std::make_unique<ScriptedDialogAnswerer>();
    m_user->setAcknowledgeMessages(true);
    // Registered makers and runners may capture a test's local variables by reference, so none may
    // be left for the next test. Tests of windows that are not built also rely on starting with an
    // empty register.
    ClearMainFormModules();
}

void TstMainForm::cleanup()
{
    // Released here because the assignment in init() would otherwise construct the new answerer
    // while the old one still existed.
    m_user.reset();
    ClearMainFormModules();
}

// Builds the window on callbacks into this object instead of the real settings, browser,
// translator and keyboard. Whatever a test registers or changes beforehand is in place when the
// constructor runs.
std::unique_ptr<TMainForm> TstMainForm::makeMain()
{
    // The slash at the end is needed because the file names are appended to this string directly.
    const QString folder = m_dir->path() + u'/';
    // Designated initialisers must follow the order in which MainFormContext declares its members;
    // moving one here breaks the build.
    auto main = std::make_unique<TMainForm>(MainFormContext {
        .settings = [this] { return m_settings; },
        .companyDisplayName = &m_company,
        .saveSettings =
            [this, folder] {
                // Noted before the write, so the entry is there even if the write fails.
                m_log.append(QStringLiteral("settings"));
                IniFile ini(folder + QStringLiteral("Kvel.ini"));
                // The language is the one value written, enough for a test to tell a fresh file
                // from an old one.
                ini.writeInteger(QStringLiteral("General"), QStringLiteral("Language"), m_settings.language);
                ini.updateFile();
            },
        .formStore = FormStore(folder + QStringLiteral("KvelStore.ini")),
        .helpFolder = folder,
        .selectLanguage = [this](int language) { m_languages.append(language); },
        .openUrl =
            [this](const QUrl& url) {
                m_opened.append(url);
                return m_openSucceeds;
            },
        .lockKeys = [] { return LockKeyStates { .caps = true, .num = false, .scroll = false }; },
    });
    main->show();
    return main;
}

void TstMainForm::registerForm(FormKind kind, const QString& caption)
{
    // Without a caption the window is titled by its class name, so that its title is not empty.
    const QString title = caption.isEmpty() ? FormClassName(kind) : caption;
    // The owner passed in is ignored: the form is made without a parent, and the main window
    // places it in the document area.
    RegisterFormFactory(kind, [this, kind, title](QWidget*) -> QWidget* {
        // Counted inside the maker, so choosing a menu item that reuses an open window leaves the
        // number unchanged.
        ++m_made[int(kind)];
        return new TFakeForm(FormClassName(kind), title, &m_log);
    });
}

// Gives the form inside the active subwindow, not the subwindow around it, so the result can be
// compared with references such as ItemForm; nullptr when no child is active.
QWidget* TstMainForm::activeForm(const TMainForm& main) const
{
    QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

QStringList TstMainForm::childNames(const TMainForm& main) const
{
    QStringList names;
    // Creation order does not change when a window is activated, so the expected lists stay the
    // same whichever window is in front.
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList(QMdiArea::CreationOrder))
        names << sub->widget()->objectName();
    return names;
}

void TstMainForm::menuItemsOpenTheirWindows_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<FormKind>("kind");
    QTest::newRow("Supplier File") << 1030 << FormKind::VendorForm;
    QTest::newRow("Item File") << 1040 << FormKind::ItemForm;
    QTest::newRow("Category File") << 1050 << FormKind::CatForm;
    QTest::newRow("Description File") << 1060 << FormKind::DesForm;
    QTest::newRow("Enter Item Transfers Out") << 1250 << FormKind::InvTransaction;
    QTest::newRow("Company Profile") << 1310 << FormKind::CompanyForm;
    QTest::newRow("System Settings") << 1320 << FormKind::SysSetupForm;
    QTest::newRow("User Preferences") << 1340 << FormKind::SysForm;
}

// The menu item's tag reaches the handler of its menu, which opens the kind's window into the document
// area and sets the kind's reference.
void TstMainForm::menuItemsOpenTheirWindows()
{
    QFETCH(int, tag);
    QFETCH(FormKind, kind);
    // All kinds up to SysForm are registered, not just the expected one, so a tag wired to the
    // wrong kind opens a window of the wrong name and fails the comparison below. A kind added
    // after SysForm would need this limit moved.
    for (int k = 0; k <= int(FormKind::SysForm); ++k)
        registerForm(FormKind(k));
    auto main = makeMain();

    QAction* item = main->menuItem(tag);
    QVERIFY(item);
    QCOMPARE(item->property("Tag").toInt(), tag);
    item->trigger();

    QCOMPARE(childNames(*main), QStringList { FormClassName(kind) });
    QCOMPARE(activeForm(*main), FormReference(kind).data());
    // No box appeared, so the tag was not also answered as unknown.
    QVERIFY(m_user->requests().isEmpty());
}

void TstMainForm::windowsNotBuiltSayNotAvailable_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("message"); // the menu's answer to a tag it does not know, else this one
    // The full stop is part of the check: 1040 and 5010 answer with it, 1310 and 1530 without it,
    // which tells the two answers apart.
    QTest::newRow("Item File") << 1040 << "Module Not Available.";
    QTest::newRow("Enter Item Transfers Out") << 1250 << "Module Not Available.";
    QTest::newRow("Company Profile") << 1310 << "Module Not Available";
    QTest::newRow("Label Format Setup") << 1331 << "Module Not Available";
    QTest::newRow("Export Data Files") << 1530 << "Module Not Available";
    QTest::newRow("Transfer out Item File") << 1570 << "Module Not Available";
    QTest::newRow("Backup Data Files") << 1610 << "Module Not Available";
    QTest::newRow("Item List - Basic") << 5010 << "Module Not Available.";
    QTest::newRow("Print Item Labels") << 5090 << "Module Not Available.";
    QTest::newRow("About KVEL") << 9900 << "Module Not Available.";
}

void TstMainForm::windowsNotBuiltSayNotAvailable()
{
    QFETCH(int, tag);
    QFETCH(QString, message);
    auto main = makeMain();
    main->menuItem(tag)->trigger();

    QVERIFY(main->mdiArea()->subWindowList().isEmpty());
    // Exactly one box: a tag passed on through several handlers must not be answered twice.
    QCOMPARE(m_user->requests().size(), 1);
    QCOMPARE(m_user->requests().at(0).text, message);
    QCOMPARE(m_user->requests().at(0).buttons, QStringList { "OK" });
}

// Choosing "Item File" twice opens one item window; the second choice brings it forward.
void TstMainForm::oneWindowPerKind()
{
    registerForm(FormKind::ItemForm);
    registerForm(FormKind::CatForm);
    auto main = makeMain();

    main->menuItem(1040)->trigger();
    // Kept as a plain pointer so that the last checks can tell the same window from a new one of
    // the same kind.
    QWidget* item = ItemForm;
    main->menuItem(1050)->trigger();
    QCOMPARE(activeForm(*main), CatForm.data());
    // Minimised as well as behind the category window, so the second choice has to restore the
    // window and not merely activate it.
    item->parentWidget()->showMinimized();

    main->menuItem(1040)->trigger();
    QCOMPARE(m_made.value(int(FormKind::ItemForm)), 1);
    QCOMPARE(childNames(*main), QStringList({ "TItemForm", "TCatForm" }));
    QCOMPARE(activeForm(*main), item);
    QVERIFY(!item->parentWidget()->isMinimized());
}

void TstMainForm::referenceClearsWhenTheWindowCloses()
{
    registerForm(FormKind::DesForm);
    auto main = makeMain();
    main->menuItem(1060)->trigger();
    QVERIFY(DesForm);

    // Closes the subwindow, as its close button would. The form may be deleted later, from the
    // event loop, so the next line waits for the reference to clear instead of testing it at once.
    DesForm->parentWidget()->close();
    QTRY_VERIFY(!DesForm);
    main->menuItem(1060)->trigger();
    QVERIFY(DesForm);
    // Two windows made: the second choice found an empty reference and called the maker again.
    QCOMPARE(m_made.value(int(FormKind::DesForm)), 2);
}

// The label-format editor for item labels is found by its caption; an editor of other labels does not count.
void TstMainForm::labelFormatEditorForItemsOnce()
{
    auto main = makeMain();
    auto* clientLabels = new TFakeForm(QStringLiteral("TLabelFmtForm"), QStringLiteral("Client Label Formats"), &m_log);
    main->addChildForm(clientLabels);
    // The reference names an editor of other labels on purpose. A lookup by reference alone would
    // take it for the item editor and make nothing.
    LabelFmtForm = clientLabels;
    registerForm(FormKind::LabelFmtForm, QStringLiteral("Item Label Formats"));

    main->menuItem(1331)->trigger();
    // The client editor was made directly with new and is not counted, so 1 means that the item
    // editor was made beside it.
    QCOMPARE(m_made.value(int(FormKind::LabelFmtForm)), 1);
    QWidget* itemLabels = LabelFmtForm;
    QCOMPARE(itemLabels->windowTitle(), QStringLiteral("Item Label Formats"));

    // Puts the client editor in front, so the second choice has to find the item editor by caption
    // and activate it.
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(clientLabels->parentWidget()));
    main->menuItem(1331)->trigger();
    QCOMPARE(m_made.value(int(FormKind::LabelFmtForm)), 1);
    QCOMPARE(activeForm(*main), itemLabels);
}

// "Transfer out Item File" with the transfer-out window already open fills that window with every item.
void TstMainForm::transferOutItemFileFillsTheOpenWindow()
{
    registerForm(FormKind::InvTransaction);
    QList<QWidget*> filled;
    // The fill captures a local list by reference, so it must not be called after this test ends.
    RegisterTransferOutFill([&filled](QWidget* form) { filled.append(form); });
    auto main = makeMain();

    main->menuItem(1250)->trigger();
    QWidget* transfer = InvTransaction;
    // Opening the window from 1250 does not fill it; the fill belongs to 1570.
    QVERIFY(filled.isEmpty());
    main->menuItem(1570)->trigger();
    QCOMPARE(filled, QList<QWidget*> { transfer });
    QCOMPARE(m_made.value(int(FormKind::InvTransaction)), 1);
}

void TstMainForm::modalWindowIsFreed()
{
    // A QPointer becomes null when its object is destroyed, which is how the last check sees that
    // the dialog was freed and not just hidden.
    QPointer<QDialog> about;
    RegisterFormFactory(FormKind::AboutForm, [&about](QWidget* owner) -> QWidget* {
        about = new QDialog(owner);
        about->setObjectName(QStringLiteral("TAboutForm"));
        // The timer fires in the dialog's own event loop and ends it. Without it the trigger below
        // would wait for a user who is not there.
        QTimer::singleShot(0, about, &QDialog::accept);
        return about;
    });
    auto main = makeMain();
    main->menuItem(9900)->trigger();
    QVERIFY(!about);
}

// A window that cannot open says why and leaves no window and no reference behind; a maker that abandons
// the opening (nullptr, or a silent abort) says nothing.
void TstMainForm::failingWindowMakerIsShown()
{
    RegisterFormFactory(FormKind::ItemForm,
        [](QWidget*) -> QWidget* { throw Exception(QStringLiteral("Table KvelItm cannot be opened.")); });
    // EAbort is the silent way to give up: it must be caught like the exception above but shown to
    // nobody.
    RegisterFormFactory(FormKind::CatForm, [](QWidget*) -> QWidget* { throw EAbort(); });
    RegisterFormFactory(FormKind::DesForm, [](QWidget*) -> QWidget* { return nullptr; });
    auto main = makeMain();

    main->menuItem(1040)->trigger();
    main->menuItem(1050)->trigger();
    main->menuItem(1060)->trigger();
    // Three failed openings, one box: the abort and the null pointer add none.
    QCOMPARE(m_user->requests().size(), 1);
    QCOMPARE(m_user->requests().at(0).text, QStringLiteral("Table KvelItm cannot be opened."));
    QVERIFY(main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(!ItemForm && !CatForm && !DesForm);
}

void TstMainForm::windowMenuArrangesChildren_data()
{
    QTest::addColumn<int>("tag");
    QTest::newRow("Tile Horizontally") << 1420;
    QTest::newRow("Tile Vertically") << 1430;
    QTest::newRow("Minimize All") << 1440;
}

void TstMainForm::windowMenuArrangesChildren()
{
    QFETCH(int, tag);
    registerForm(FormKind::ItemForm);
    registerForm(FormKind::CatForm);
    auto main = makeMain();
    main->menuItem(1040)->trigger();
    main->menuItem(1050)->trigger();
    // Tiling is measured against the viewport, the area the subwindows really share.
    const QSize area = main->mdiArea()->viewport()->size();
    QWidget* item = ItemForm->parentWidget();
    QWidget* cat = CatForm->parentWidget();

    main->menuItem(tag)->trigger();
    switch (tag) {
    case 1420:
        // The window opened first takes the upper half. Halves are whole numbers: in an area 401
        // high the item window is 200 high and the category window starts at 200.
        QCOMPARE(item->geometry(), QRect(0, 0, area.width(), area.height() / 2));
        QCOMPARE(cat->geometry().top(), area.height() / 2);
        break;
    case 1430:
        QCOMPARE(item->geometry(), QRect(0, 0, area.width() / 2, area.height()));
        QCOMPARE(cat->geometry().left(), area.width() / 2);
        break;
    case 1440:
        QVERIFY(item->isMinimized());
        QVERIFY(cat->isMinimized());
        break;
    }
    QVERIFY(m_user->requests().isEmpty());
}

// The Window menu ends with the open child windows; choosing one brings it forward.
void TstMainForm::windowMenuListsTheOpenWindows()
{
    registerForm(FormKind::ItemForm, QStringLiteral("Items"));
    registerForm(FormKind::CatForm, QStringLiteral("Categories"));
    auto main = makeMain();
    main->menuItem(1040)->trigger();
    main->menuItem(1050)->trigger();

    // The menu is reached as the parent of one of its own items, so this depends on item 1410
    // being created with the Window menu as its parent.
    auto* window = qobject_cast<QMenu*>(main->menuItem(1410)->parent());
    QVERIFY(window);
    // Stands for the user opening the menu, the moment at which the window list is brought up to
    // date.
    Q_EMIT window->aboutToShow();
    QStringList listed;
    QAction* items = nullptr;
    for (QAction* action : window->actions())
        if (action->isCheckable()) {
            // Window entries are recognised by being checkable, so another checkable item in this
            // menu would upset the list. The star marks the checked entry, the active window.
            listed << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
            // The text starts with a numbered shortcut, as in "&1 Items", so only its end is
            // compared.
            if (action->text().endsWith(QStringLiteral("Items")))
                items = action;
        }
    QCOMPARE(listed, QStringList({ "&1 Items", "&2 Categories *" }));
    items->trigger();
    QCOMPARE(activeForm(*main), ItemForm.data());

    ItemForm->parentWidget()->close();
    QTRY_VERIFY(!ItemForm);
    Q_EMIT window->aboutToShow();
    int checkable = 0;
    for (QAction* action : window->actions())
        checkable += action->isCheckable();
    // One entry is left: refreshing the menu replaces the earlier entries instead of adding to
    // them.
    QCOMPARE(checkable, 1);
}

// A child window asks for a report by storing the code in the main window's Tag and posting 1537; the
// one-supplier report sees the active child window.
void TstMainForm::reportRequestRunsAfterThePosterReturns()
{
    registerForm(FormKind::VendorForm);
    // Declared before the main window and so destroyed after it, since the runner appends to it by
    // reference.
    QList<ReportRequest> runs;
    RegisterReportRunner(ReportKind::TSupplierDetailReport, [&runs](const ReportRequest& r) { runs.append(r); });
    auto main = makeMain();
    main->menuItem(1030)->trigger();

    RequestReport(4021);
    QCOMPARE(main->tag(), 4021);
    // The code is stored at once but the report has not started: the posted message waits for the
    // event loop, so the calling window can finish its own handler first.
    QVERIFY(runs.isEmpty());
    QCoreApplication::processEvents();

    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0).code, 4021);
    // 4021 and 4020 reach the same runner; the code decides whether the request is for one
    // supplier.
    QVERIFY(runs.at(0).oneSupplier);
    QCOMPARE(runs.at(0).activeChild, VendorForm.data());
    QCOMPARE(runs.at(0).mainForm, main.get());

    // From the menu the report runs within trigger(), with no pass through the event loop.
    main->menuItem(4020)->trigger();
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(1).code, 4020);
    QVERIFY(!runs.at(1).oneSupplier);
}

// A child window that posts 1537 with the Tag 9999 makes the main window show "Module Not Available.".
void TstMainForm::unknownReportCode()
{
    auto main = makeMain();
    // No runner knows this code, so the answer comes from the message handler, after the events
    // have been processed.
    RequestReport(9999);
    QCoreApplication::processEvents();
    QCOMPARE(m_user->requests().size(), 1);
    const DialogRequest& box = m_user->requests().at(0);
    QCOMPARE(box.text, QStringLiteral("Module Not Available."));
    QCOMPARE(box.caption, QGuiApplication::applicationDisplayName());
    QCOMPARE(box.buttons, QStringList { "OK" });
}

// A report that fails is shown to the user and goes no further: nothing is thrown into the event loop.
void TstMainForm::failingReportIsShownAndTheWindowLivesOn()
{
    RegisterReportRunner(ReportKind::TItemList, [](const ReportRequest&) { throw Exception("Printer not ready."); });
    // The abort is tried through the menu and the exception through a posted message, so both ways
    // to a report are covered.
    RegisterReportRunner(ReportKind::TItemWorksheet, [](const ReportRequest&) { throw EAbort(); });
    auto main = makeMain();

    // The two steps a child window's request consists of, tag first: the message carries no code,
    // so the handler reads it from the tag.
    main->setTag(5010);
    PostWindowMessage(main.get(), WM_REPORTREQUEST);
    QCoreApplication::processEvents();
    main->menuItem(5050)->trigger();

    // One box for two failed reports, because the abort stays silent.
    QCOMPARE(m_user->requests().size(), 1);
    QCOMPARE(m_user->requests().at(0).text, QStringLiteral("Printer not ready."));
    QCOMPARE(m_user->requests().at(0).dlgType, QStringLiteral("H"));
    QVERIFY(main->isVisible());
}

// Settings first, then the placement, then the child windows from the last to the first.
void TstMainForm::closingOrder()
{
    registerForm(FormKind::ItemForm);
    registerForm(FormKind::CatForm);
    registerForm(FormKind::DesForm);
    auto main = makeMain();
    main->menuItem(1040)->trigger();
    main->menuItem(1050)->trigger();
    main->menuItem(1060)->trigger();
    // On the small offscreen screen the window opened maximised; its placement is stored from a normal size.
    main->showNormal();
    main->resize(700, 520);

    // close() returns true when the window accepted, which needs every child to have let go.
    QVERIFY(main->close());
    // The children are asked in the order in which they were opened: 1040, 1050, 1060. The
    // settings come before any of them, so a child that refuses cannot prevent the save.
    QCOMPARE(m_log, QStringList({ "settings", "closed TItemForm", "closed TCatForm", "closed TDesForm" }));
    QVERIFY(main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(!ItemForm && !CatForm && !DesForm);
    const IniFile store(m_dir->filePath(QStringLiteral("KvelStore.ini")));
    // The stored width is compared with the window's own, since the window may not have taken the
    // 700 asked for.
    QCOMPARE(store.readInteger(QStringLiteral("TMainForm"), QStringLiteral("Width"), 0), main->width());
}

// Closing while the transfer-out window holds unposted lines, and answering No, leaves every window
// open; "Kvel.ini" has been written.
void TstMainForm::refusedCloseLeavesSettingsWritten()
{
    registerForm(FormKind::InvTransaction);
    registerForm(FormKind::ItemForm);
    auto main = makeMain();
    main->menuItem(1250)->trigger();
    // The cast holds because registerForm() made this window as a TFakeForm; with another maker it
    // would be undefined behaviour.
    static_cast<TFakeForm*>(InvTransaction.data())->refuseClose = true;
    main->menuItem(1040)->trigger();
    // Changed after the window was built, so finding 2 in the file shows that closing saved the
    // current settings.
    m_settings.language = 2;

    QVERIFY(!main->close());
    QVERIFY(main->isVisible());
    // The item window has no entry: after the first refusal no other child is asked.
    QCOMPARE(m_log, QStringList({ "settings", "refused TInvTransaction" }));
    QCOMPARE(childNames(*main), QStringList({ "TInvTransaction", "TItemForm" }));
    const IniFile ini(m_dir->filePath(QStringLiteral("Kvel.ini")));
    QCOMPARE(ini.readInteger(QStringLiteral("General"), QStringLiteral("Language"), 0), 2);
    // The placement is stored even though the close was refused in the end.
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("KvelStore.ini"))));

    // Once the window lets go, the program can end.
    static_cast<TFakeForm*>(InvTransaction.data())->refuseClose = false;
    QVERIFY(main->close());
}

void TstMainForm::closeAllStopsAtARefusal()
{
    registerForm(FormKind::ItemForm);
    registerForm(FormKind::InvTransaction);
    registerForm(FormKind::CatForm);
    auto main = makeMain();
    main->menuItem(1040)->trigger();
    main->menuItem(1250)->trigger();
    main->menuItem(1050)->trigger();
    // The refusing window is the middle one of three, so the test shows both what happens before a
    // refusal and what happens after it.
    static_cast<TFakeForm*>(InvTransaction.data())->refuseClose = true;

    main->menuItem(1450)->trigger();
    // The item window, asked first, is already gone and stays gone; the category window, next in
    // line, is not asked.
    QCOMPARE(m_log, QStringList({ "closed TItemForm", "refused TInvTransaction" }));
    QCOMPARE(childNames(*main), QStringList({ "TInvTransaction", "TCatForm" }));
    QVERIFY(main->isVisible());
}

void TstMainForm::exitClosesTheMainWindow()
{
    auto main = makeMain();
    main->menuItem(1080)->trigger();
    QVERIFY(!main->isVisible());
    // The Exit item takes the same way as closing the window, and the settings are saved once.
    QCOMPARE(m_log, QStringList { "settings" });
}

// When "Kvel.ini" cannot be written the user is told, and closing goes on: the program does not keep the
// user from leaving over its settings file.
void TstMainForm::unwritableSettingsAreReportedAndTheProgramEnds()
{
    auto main = makeMain();
    // mkdir fails if a file of that name exists, so any such file has to go first.
    QFile::remove(m_dir->filePath(QStringLiteral("Kvel.ini")));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Kvel.ini"))); // a folder where the file should be
    QVERIFY(main->close());
    QCOMPARE(m_user->requests().size(), 1);
    // Only the beginning is compared, because what follows depends on the temporary folder.
    QVERIFY(m_user->requests().at(0).text.startsWith(QStringLiteral("Unable to write to ")));
}

void TstMainForm::recolour_data()
{
    QTest::addColumn<bool>("windowsColours");
    QTest::addColumn<bool>("changes");
    QTest::newRow("Windows Colours set: nothing changes") << true << false;
    QTest::newRow("own colours: the background") << false << true;
}

void TstMainForm::recolour()
{
    QFETCH(bool, windowsColours);
    QFETCH(bool, changes);
    m_settings.windowsColours = windowsColours;
    // The low byte is red: 0x0000FF gives red 255, and 0x00FF00 below gives green 255.
    m_settings.background = 0x0000FF; // red, as 0x00BBGGRR
    auto main = makeMain();
    // Changed after the window was built, so the new colour can arrive only through the posted
    // message.
    m_settings.background = 0x00FF00; // green
    // Taken before the message is handled; it is still the colour the window was built with.
    const QColor before = main->palette().color(QPalette::Window);

    PostWindowMessage(main.get(), WM_RECOLOUR);
    QCoreApplication::processEvents();

    const QColor after = main->palette().color(QPalette::Window);
    if (changes) {
        // Shows that the first colour was applied while the window was being built, so the change
        // to green is a real one.
        QCOMPARE(before, QColor(Qt::red));
        QCOMPARE(after, QColor(Qt::green));
        QCOMPARE(main->mdiArea()->background().color(), QColor(Qt::green));
    } else {
        QCOMPARE(after, before);
    }
}

void TstMainForm::retranslateSelectsTheLanguageAgain()
{
    auto main = makeMain();
    // Building the window already selects the language once, here 0 from the fresh settings.
    QCOMPARE(m_languages, QList<int> { 0 });
    m_settings.language = 2;
    m_company = QStringLiteral("Quincaillerie du Coin");

    BroadcastLanguageChange();
    // Still one entry: the broadcast posts its message and returns, and the language is selected
    // again when the events are processed.
    QCOMPARE(m_languages.size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(m_languages, QList<int>({ 0, 2 }));
    QCOMPARE(main->companyPanel()->text(), QStringLiteral("Company Name: Quincaillerie du Coin"));
    // The callback just records the number and installs no translator, so the texts stay English
    // although the language is now 2.
    QCOMPARE(main->menuItem(1040)->text(), QStringLiteral("Item File"));
}

// With the French catalogue selected on 2456, the menus, the status bar and the answers come out in French.
void TstMainForm::menusComeOutInFrench()
{
    GettextTranslator french;
    QVERIFY(french.loadCatalogue(TestTools::binaryPath("/bin/locale"), QStringLiteral("fr")));
    auto main = makeMain();
    // Removes the translator before installing it, so repeated calls never leave it installed
    // twice; any language but 2 leaves it out.
    auto select = [&french](int language) {
        QCoreApplication::removeTranslator(&french);
        if (language == 2)
            QCoreApplication::installTranslator(&french);
    };
    select(2);
    PostWindowMessage(main.get(), WM_RETRANSLATE);
    QCoreApplication::processEvents();

    QCOMPARE(main->menuItem(1040)->text(), QStringLiteral("Fichier des articles"));
    // The caption stays the program's title, by which a second start finds the running program.
    QCOMPARE(main->windowTitle(), QStringLiteral("KVEL Labeling Version 4"));
    QCOMPARE(main->companyPanel()->text(), QStringLiteral("Nom de l'entreprise : Corner Hardware"));
    main->menuItem(1620)->trigger(); // hidden, does nothing
    RequestReport(9999);
    QCoreApplication::processEvents();
    // One box for two actions: the hidden item produced none, so this one belongs to the report
    // request.
    QCOMPARE(m_user->requests().size(), 1);
    QCOMPARE(m_user->requests().at(0).text, QStringLiteral("Module non disponible."));

    // Going back to English checks that the texts are taken from their sources again, and also
    // leaves no translator installed for later tests.
    select(0);
    PostWindowMessage(main.get(), WM_RETRANSLATE);
    QCoreApplication::processEvents();
    QCOMPARE(main->menuItem(1040)->text(), QStringLiteral("Item File"));
}

void TstMainForm::statusBar()
{
    auto main = makeMain();
    QCOMPARE(main->windowTitle(), QStringLiteral("KVEL Labeling Version 4"));
    QCOMPARE(main->companyPanel()->text(), QStringLiteral("Company Name: Corner Hardware"));
    QCOMPARE(main->companyPanel()->alignment(), Qt::AlignCenter);
    // CAPS comes from the lockKeys callback, where the other two locks are off and show nothing;
    // INS is the window's own state, on at the start.
    QCOMPARE(main->lockKeysPanel()->text(), QStringLiteral("CAPS INS"));
    QCOMPARE(main->clock()->Interval(), 1000);
    QCOMPARE(main->clock()->DisplayFormat(), QStringLiteral("dd/mmm/yyyy h:nn ampm"));

    // The Insert key switches between inserting and overwriting.
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    QTest::keyClick(main->windowHandle(), Qt::Key_Insert);
    QVERIFY(!main->insertMode());
    // The mode changes with the key press, but the panel may follow a little later, so its text is
    // waited for.
    QTRY_COMPARE(main->lockKeysPanel()->text(), QStringLiteral("CAPS OVR"));
    QTest::keyClick(main->windowHandle(), Qt::Key_Insert);
    QTRY_COMPARE(main->lockKeysPanel()->text(), QStringLiteral("CAPS INS"));
}

void TstMainForm::clock()
{
    TClock clock;
    QCOMPARE(clock.DisplayFormat(), QStringLiteral("h:nn ampm"));
    TDateTime at = DateTimeConv::fromDateTime(QDateTime(QDate(2026, 12, 3), QTime(15, 5, 9)));
    // The clock reads the local variable by reference, so assigning to it later moves the clock's
    // time.
    clock.setTimeSource([&at] { return at; });
    // 15:05:09 becomes 3:05 PM: twelve-hour time without a leading zero, "nn" for the minutes, and
    // no seconds.
    QCOMPARE(clock.text(), QStringLiteral("3:05 PM"));

    clock.setDisplayFormat(QStringLiteral("dd/mmm/yyyy h:nn ampm"));
    // A new format shows at once, without waiting for a tick.
    QCOMPARE(clock.text(), QStringLiteral("03/Dec/2026 3:05 PM"));

    // Midnight on New Year's Day: the hour must read 12 AM, not 0, and day, month and year all
    // change together.
    at = DateTimeConv::fromDateTime(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
    int ticks = 0;
    connect(&clock, &TClock::OnTimer, this, [&ticks] { ++ticks; });
    // A short interval lets the wait below end quickly instead of taking a second or more.
    clock.setInterval(10);
    QTRY_COMPARE(clock.text(), QStringLiteral("01/Jan/2027 12:00 AM"));
    QVERIFY(ticks >= 1);
}

void TstMainForm::help_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("KVEL Help") << 9100 << true << "file";
    QTest::newRow("web site") << 9200 << true << "https";
    QTest::newRow("contact") << 9400 << true << "mailto";
    // The address is still handed over when opening fails; what differs is the message box
    // afterwards.
    QTest::newRow("help cannot be opened") << 9100 << false << "file";
}

void TstMainForm::help()
{
    QFETCH(int, tag);
    QFETCH(bool, succeeds);
    QFETCH(QString, scheme);
    m_openSucceeds = succeeds;
    auto main = makeMain();
    main->menuItem(tag)->trigger();

    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.at(0).scheme(), scheme);
    // The help item opens the main window's own context, 100; the other two addresses are checked
    // by scheme alone.
    if (tag == 9100)
        QCOMPARE(m_opened.at(0).fragment(), QStringLiteral("context-100"));
    if (succeeds) {
        QVERIFY(m_user->requests().isEmpty());
    } else {
        QCOMPARE(m_user->requests().size(), 1);
        QCOMPARE(m_user->requests().at(0).text, QStringLiteral("EX_Error"));
    }
}

// F1 opens help at the active child window's context, or at the main window's without one.
void TstMainForm::helpOfTheActiveWindow()
{
    // Registered by hand because registerForm() has no way to give the form a help context.
    RegisterFormFactory(FormKind::ItemForm, [this](QWidget*) -> QWidget* {
        auto* form = new TFakeForm(QStringLiteral("TItemForm"), QStringLiteral("Item File"), &m_log);
        // A dynamic property, found by name at run time: a misspelt name would compile and the
        // context would not be found.
        form->setProperty("HelpContext", 1000);
        return form;
    });
    auto main = makeMain();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    QTest::keyClick(main.get(), Qt::Key_F1);
    main->menuItem(1040)->trigger();
    // The key goes to the main window both times; what changes the context from 100 to 1000 is the
    // child window now active.
    QTest::keyClick(main.get(), Qt::Key_F1);
    // The direct call takes its context from the argument, even with the item window active.
    ShowHelpContext(4100);

    QCOMPARE(m_opened.size(), 3);
    QCOMPARE(m_opened.at(0).fragment(), QStringLiteral("context-100"));
    QCOMPARE(m_opened.at(1).fragment(), QStringLiteral("context-1000"));
    QCOMPARE(m_opened.at(2).fragment(), QStringLiteral("context-4100"));
}

QTEST_MAIN(TstMainForm)
#include "tst_mainform.moc"
