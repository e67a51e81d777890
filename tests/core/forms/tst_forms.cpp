// The form utilities on the offscreen screen: window placement through "KvelStore.ini" (maximised
// windows and the document frame's maximised children included), the broadcasts arriving as posted
// messages, finding a window by caption, the focus bounce and the scaling of designed sizes.
#include "FormUtils.h"
#include "IniFile.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// A window that notes every program message it receives, in a log it shares with the others.
class TLoggingForm : public QWidget {
public:
    TLoggingForm(const QString& name, QStringList* log)
        : m_log(log)
    {
        setObjectName(name);
        setWindowTitle(name);
    }

protected:
    bool event(QEvent* e) override
    {
        const int type = e->type();
        if (type == 1537 || type == 2305 || type == 2455 || type == 2456 || type == 2457)
            m_log->append(objectName() + u':' + QString::number(type));
        return QWidget::event(e);
    }

private:
    QStringList* m_log;
};

class TLoggingMain : public QMainWindow {
public:
    explicit TLoggingMain(QStringList* log, bool documentFrame)
        : m_log(log)
    {
        setObjectName(QStringLiteral("TMainForm"));
        if (documentFrame)
            setCentralWidget(new QMdiArea);
        setGeometry(0, 0, 1000, 700);
    }
    QMdiArea* area() const { return qobject_cast<QMdiArea*>(centralWidget()); }
    QWidget* addChild(const QString& name)
    {
        auto* form = new TLoggingForm(name, m_log);
        form->resize(300, 200);
        area()->addSubWindow(form)->show();
        return form;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == 2456 || e->type() == 2457)
            m_log->append(QStringLiteral("main:") + QString::number(e->type()));
        return QMainWindow::event(e);
    }

private:
    QStringList* m_log;
};

} // namespace

class TstForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void placementRoundTrip();
    void maximisedWindowKeepsItsNormalBounds();
    void childOfAMaximisedFrame();

    void broadcastsArriveAfterThePosterReturns();
    void broadcastsWithoutADocumentFrame();
    void activateFormByCaption();
    void bounceFocus();
    void scaleToScreen_data();
    void scaleToScreen();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    FormStore m_store;
    QStringList m_log;
};

void TstForms::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store.setIniFileName(m_dir->filePath(QStringLiteral("KvelStore.ini")));
    m_log.clear();
    SetMainForm(nullptr);
}

void TstForms::cleanup()
{
    SetMainForm(nullptr);
}

void TstForms::placementRoundTrip()
{
    QPoint savedPos;
    {
        QMainWindow form;
        form.setObjectName(QStringLiteral("TVendorForm"));
        auto* bar = form.addToolBar(QStringLiteral("Tools"));
        bar->setObjectName(QStringLiteral("ToolBar1"));
        form.setGeometry(120, 90, 640, 480);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        bar->hide();
        SaveFormState(m_store, &form, true, true, bar, QStringLiteral("Visible"));
        savedPos = form.pos();
    }
    const IniFile ini(m_store.iniFileName());
    QCOMPARE(ini.keys(QStringLiteral("TVendorForm")),
        QStringList({ "Left", "Top", "Width", "Height", "WindowState", "ToolBar1.Visible" }));
    QCOMPARE(ini.readString(QStringLiteral("TVendorForm"), QStringLiteral("ToolBar1.Visible")), QStringLiteral("0"));

    QMainWindow form;
    form.setObjectName(QStringLiteral("TVendorForm"));
    auto* bar = form.addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    RestoreFormState(m_store, &form, true, true, bar, QStringLiteral("Visible"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.pos(), savedPos);
    QCOMPARE(form.size(), QSize(640, 480));
    QVERIFY(bar->isHidden());

    // Position only: the size is neither stored nor restored.
    QWidget other;
    other.setObjectName(QStringLiteral("TAboutForm"));
    other.setGeometry(30, 40, 200, 100);
    SaveFormState(m_store, &other, true, false);
    QCOMPARE(IniFile(m_store.iniFileName()).keys(QStringLiteral("TAboutForm")), QStringList({ "Left", "Top" }));
}

void TstForms::maximisedWindowKeepsItsNormalBounds()
{
    QPoint normalPos;
    {
        QWidget form;
        form.setObjectName(QStringLiteral("TItemForm"));
        form.setGeometry(150, 100, 500, 350);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        SaveFormState(m_store, &form, true, true);
        normalPos = form.pos();
        form.showMaximized();
        QTRY_VERIFY(form.isMaximized());
        QTRY_VERIFY(form.size() != QSize(500, 350));
        SaveFormState(m_store, &form, true, true);
    }
    const IniFile ini(m_store.iniFileName());
    QCOMPARE(ini.readInteger(QStringLiteral("TItemForm"), QStringLiteral("WindowState"), -1), 2);
    QCOMPARE(ini.readInteger(QStringLiteral("TItemForm"), QStringLiteral("Width"), -1), 500);
    QCOMPARE(ini.readInteger(QStringLiteral("TItemForm"), QStringLiteral("Left"), -1), normalPos.x());

    QWidget form;
    form.setObjectName(QStringLiteral("TItemForm"));
    RestoreFormState(m_store, &form, true, true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.isMaximized());
    form.showNormal();
    QTRY_VERIFY(!form.isMaximized());
    QTRY_COMPARE(form.pos(), normalPos);
    QTRY_COMPARE(form.size(), QSize(500, 350));
}

void TstForms::childOfAMaximisedFrame()
{
    TLoggingMain main(&m_log, true);
    main.show();
    SetMainForm(&main);
    // The stored placement of the supplier window: normal, at (40, 30), 420 x 260.
    m_store.write(
        QStringLiteral("TVendorForm"), { .left = 40, .top = 30, .width = 420, .height = 260, .windowState = 0 });

    // Normal frame: the child takes its stored bounds and state.
    QWidget* vendor = new TLoggingForm(QStringLiteral("TVendorForm"), &m_log);
    QMdiSubWindow* vendorSub = main.area()->addSubWindow(vendor);
    RestoreFormState(m_store, vendor, true, true);
    vendorSub->show();
    QCOMPARE(vendorSub->geometry(), QRect(40, 30, 420, 260));
    QVERIFY(!vendorSub->isMaximized());

    // A maximised child window is active: the new child does not take its stored normal state but the
    // frame's maximised one.
    vendorSub->close();
    QWidget* item = main.addChild(QStringLiteral("TItemForm"));
    item->parentWidget()->showMaximized();
    main.area()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(item->parentWidget()));
    QTRY_VERIFY(main.area()->activeSubWindow() && main.area()->activeSubWindow()->isMaximized());
    m_store.write(QStringLiteral("TVendorForm"), { .windowState = 1 }); // last closed minimised
    vendor = new TLoggingForm(QStringLiteral("TVendorForm"), &m_log);
    vendorSub = main.area()->addSubWindow(vendor);
    RestoreFormState(m_store, vendor, true, true);
    QCOMPARE(vendorSub->windowState(), Qt::WindowNoState);
    vendorSub->show();
    main.area()->setActiveSubWindow(vendorSub);
    QTRY_VERIFY(vendorSub->isMaximized());

    // Saved while maximised, its stored normal bounds stay.
    SaveFormState(m_store, vendor, true, true);
    const FormPlacement p = m_store.read(QStringLiteral("TVendorForm"));
    QCOMPARE(p.windowState, std::optional<int>(2));
    QCOMPARE(p.left, std::optional<int>(40));
    QCOMPARE(p.width, std::optional<int>(420));
}

void TstForms::broadcastsArriveAfterThePosterReturns()
{
    TLoggingMain main(&m_log, true);
    main.show();

    BroadcastRefresh(); // no main window registered: nothing
    BroadcastLanguageChange();
    SetMainForm(&main);
    BroadcastRefresh(); // no child window: nothing
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_log, QStringList());

    main.addChild(QStringLiteral("A"));
    main.addChild(QStringLiteral("B"));
    QWidget* c = main.addChild(QStringLiteral("C"));
    main.area()->setActiveSubWindow(
        qobject_cast<QMdiSubWindow*>(main.findChild<QWidget*>(QStringLiteral("A"))->parentWidget()));
    (void)c;

    BroadcastRefresh();
    QCOMPARE(m_log, QStringList()); // posted, not yet handled
    QCoreApplication::sendPostedEvents();
    // Each child once, from the bottom of the stack to the active window; the main window nothing.
    QCOMPARE(m_log, QStringList({ "B:2457", "C:2457", "A:2457" }));

    // A window that wrote tells the others only.
    m_log.clear();
    BroadcastRefreshFrom(c);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_log, QStringList({ "B:2457", "A:2457" }));

    m_log.clear();
    BroadcastLanguageChange();
    QCOMPARE(m_log, QStringList());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_log, QStringList({ "main:2456", "B:2456", "C:2456", "A:2456" }));
}

void TstForms::broadcastsWithoutADocumentFrame()
{
    TLoggingMain main(&m_log, false);
    SetMainForm(&main);
    TLoggingForm one(QStringLiteral("one"), &m_log);
    TLoggingForm two(QStringLiteral("two"), &m_log);
    QWidget plainChild(&one); // not a window: receives nothing
    BroadcastRefresh();
    QCoreApplication::sendPostedEvents();
    m_log.sort();
    QCOMPARE(m_log, QStringList({ "one:2457", "two:2457" }));
    m_log.clear();
    BroadcastLanguageChange();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_log.value(0), QStringLiteral("main:2456"));
    m_log.sort();
    QCOMPARE(m_log, QStringList({ "main:2456", "one:2456", "two:2456" }));
}

void TstForms::activateFormByCaption()
{
    QVERIFY(!ActivateFormByCaption(QStringLiteral("Item File"))); // no main window

    TLoggingMain main(&m_log, true);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    SetMainForm(&main);
    QWidget* labels = main.addChild(QStringLiteral("Item Label Formats"));
    auto* edit = new QLineEdit(labels);
    edit->show();
    labels->setFocusProxy(edit);
    main.addChild(QStringLiteral("Supplier File"));
    QCOMPARE(main.area()->activeSubWindow()->widget()->windowTitle(), QStringLiteral("Supplier File"));

    QVERIFY(!ActivateFormByCaption(QStringLiteral("item label formats"))); // case counts
    QVERIFY(!ActivateFormByCaption(QStringLiteral("Item Label Formats ")));
    QCOMPARE(main.area()->activeSubWindow()->widget()->windowTitle(), QStringLiteral("Supplier File"));
    QVERIFY(ActivateFormByCaption(QStringLiteral("Item Label Formats")));
    QCOMPARE(main.area()->activeSubWindow()->widget(), labels);
    QTRY_COMPARE(QApplication::focusWidget(), edit);

    // Without a document frame the top-level windows are searched.
    TLoggingMain plain(&m_log, false);
    SetMainForm(&plain);
    QWidget report;
    report.setWindowTitle(QStringLiteral("Report Preview"));
    QVERIFY(ActivateFormByCaption(QStringLiteral("Report Preview")));
    QVERIFY(!ActivateFormByCaption(QStringLiteral("Item Label Formats")));
}

void TstForms::bounceFocus()
{
    QWidget form;
    auto* code = new QLineEdit(&form);
    auto* locked = new QLineEdit(&form);
    locked->setEnabled(false);
    auto* help = new QPushButton(QStringLiteral("Help"), &form);
    help->setFocusPolicy(Qt::ClickFocus); // no tab stop
    auto* description = new QLineEdit(&form);
    QWidget::setTabOrder(code, locked);
    QWidget::setTabOrder(locked, help);
    QWidget::setTabOrder(help, description);

    BounceFocus(&form); // nothing has the focus yet: nothing happens

    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    code->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), code);

    // Counts the exit and enter events of the controls.
    QStringList events;
    struct Spy : QObject {
        QStringList* events;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
                events->append(o->objectName() + (e->type() == QEvent::FocusIn ? ":in" : ":out"));
            return false;
        }
    } spy;
    spy.events = &events;
    code->setObjectName(QStringLiteral("code"));
    description->setObjectName(QStringLiteral("description"));
    help->setObjectName(QStringLiteral("help"));
    for (QWidget* w : { static_cast<QWidget*>(code), static_cast<QWidget*>(description), static_cast<QWidget*>(help) })
        w->installEventFilter(&spy);

    BounceFocus(&form);
    QCOMPARE(events, QStringList({ "code:out", "description:in", "description:out", "code:in" }));
    QCOMPARE(QApplication::focusWidget(), code);
}

void TstForms::scaleToScreen_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("design screen") << 55.0 << 96.0 << qint64(55);
    QTest::newRow("large fonts") << 55.0 << 120.0 << qint64(69); // 68.75
    QTest::newRow("half to even, down") << 2.5 << 96.0 << qint64(2);
    QTest::newRow("half to even, up") << 3.5 << 96.0 << qint64(4);
    QTest::newRow("144 dots") << 300.0 << 144.0 << qint64(450);
    QTest::newRow("log-in height") << 297.0 << 120.0 << qint64(371); // 371.25
}

void TstForms::scaleToScreen()
{
    QFETCH(double, x);
    QFETCH(double, dpi);
    QFETCH(qint64, expected);
    QCOMPARE(ScaleToScreenAt(x, dpi), expected);
    const double screenDpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    QCOMPARE(ScaleToScreen(x), ScaleToScreenAt(x, screenDpi));
}

QTEST_MAIN(TstForms)
#include "tst_forms.moc"
