// The main window's first size and its stored one, and help without a browser. The offscreen screen is
// set to 1920 x 1080 (the test's own main), so that the window's first size is not bent by a small screen.
#include "DialogSeam.h"
#include "FormStore.h"
#include "HelpBrowser.h"
#include "MainFormModules.h"
#include "MainWindowPlacement.h"
#include "ScriptedDialogAnswerer.h"
#include "TMainForm.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A script that writes the arguments it was given into a file, standing in for a browser.
QString makeFakeBrowser(const QString& folder, const QString& name, const QString& record)
{
    const QString path = folder + u'/' + name;
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.toUtf8() + "'\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
}

// A child window that takes its first size when first shown, as the transfer window does.
class GrowsWhenShown : public QWidget {
public:
    explicit GrowsWhenShown(QSize first)
        : m_first(first)
    {
        resize(200, 150);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QWidget::showEvent(e);
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && !m_grown) {
            m_grown = true;
            frame->resize(frame->size() - size() + m_first);
        }
    }

private:
    QSize m_first;
    bool m_grown = false;
};

// Sets an environment variable for the scope, putting the old value back.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void firstPlacement_data();
    void firstPlacement();
    void opensHoldingTheChildWindows();
    void moveInside_data();
    void moveInside();
    void storedPlacementIsRestored();
    void helpWithoutABrowser_data();
    void helpWithoutABrowser();
    void helpThroughTheBrowserNamed();

private:
    std::unique_ptr<TMainForm> makeMain();

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ClearMainFormModules();
}

std::unique_ptr<TMainForm> TstMainWindow::makeMain()
{
    const QString folder = m_dir->path() + u'/';
    return std::make_unique<TMainForm>(MainFormContext {
        .formStore = FormStore(folder + QStringLiteral("KvelStore.ini")),
        .helpFolder = folder + QStringLiteral("help"),
        .lockKeys = [] { return LockKeyStates {}; },
    });
}

void TstMainWindow::firstPlacement_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("large screen: centred") << QRect(0, 0, 1920, 1040) << QSize(1000, 800) << QRect(460, 120, 1000, 800)
                                           << false;
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QSize(1000, 800) << QRect(2060, 112, 1000, 800)
                                   << false;
    QTest::newRow("just tall enough: the title bar stays on")
        << QRect(0, 0, 1000, 832) << QSize(1000, 800) << QRect(0, 32, 1000, 800) << false;
    QTest::newRow("too narrow") << QRect(0, 0, 800, 600) << QSize(1000, 800) << QRect(0, 0, 800, 600) << true;
    QTest::newRow("too short for the title bar")
        << QRect(0, 24, 1366, 820) << QSize(1000, 800) << QRect(0, 24, 1366, 820) << true;
}

void TstMainWindow::firstPlacement()
{
    QFETCH(QRect, available);
    QFETCH(QSize, wanted);
    QFETCH(QRect, geometry);
    QFETCH(bool, maximised);
    const MainWindowPlacement placement = FirstMainWindowPlacement(available, wanted, 32);
    QCOMPARE(placement.geometry, geometry);
    QCOMPARE(placement.maximised, maximised);
}

// With nothing stored the document area holds the largest first size of the child windows: the item
// window's and the transfer window's (610 x 450) with room for a cascade step.
void TstMainWindow::opensHoldingTheChildWindows()
{
    auto main = makeMain();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    QVERIFY(!main->isMaximized());
    const QSize area = main->mdiArea()->viewport()->size();
    QVERIFY2(area.width() >= ScaleToScreen(ChildAreaWidth96) && area.height() >= ScaleToScreen(ChildAreaHeight96),
        qPrintable(QStringLiteral("%1 x %2").arg(area.width()).arg(area.height())));
    QVERIFY(main->screen()->availableGeometry().contains(main->geometry()));

    // A window at the item window's first size, then one that takes the transfer window's first size
    // (610 x 450) only when shown, after the area placed it beside the first: both lie inside the area.
    auto* item = new QWidget;
    item->resize(int(ScaleToScreen(815)), int(ScaleToScreen(590)));
    QMdiSubWindow* first = main->addChildForm(item);
    auto* transfer = new GrowsWhenShown(QSize(int(ScaleToScreen(610)), int(ScaleToScreen(450))));
    QMdiSubWindow* next = main->addChildForm(transfer);
    QCOMPARE(transfer->size(), QSize(int(ScaleToScreen(610)), int(ScaleToScreen(450))));
    const QRect inside(QPoint(0, 0), area);
    QVERIFY(inside.contains(first->geometry()));
    QVERIFY2(inside.contains(next->geometry()), qPrintable(QStringLiteral("%1,%2 %3 x %4")
                                                               .arg(next->x())
                                                               .arg(next->y())
                                                               .arg(next->width())
                                                               .arg(next->height())));
}

void TstMainWindow::moveInside_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("moved");
    QTest::newRow("inside stays") << QRect(10, 20, 600, 400) << QRect(10, 20, 600, 400);
    QTest::newRow("past the right edge") << QRect(613, 20, 630, 480) << QRect(370, 20, 630, 480);
    QTest::newRow("past the bottom right") << QRect(613, 384, 630, 480) << QRect(370, 210, 630, 480);
    QTest::newRow("larger than the area: its corner") << QRect(50, 60, 1200, 800) << QRect(0, 0, 1200, 800);
    QTest::newRow("above and left") << QRect(-30, -10, 300, 200) << QRect(0, 0, 300, 200);
}

void TstMainWindow::moveInside()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, moved);
    QCOMPARE(MoveInside(frame, QSize(1000, 690)), moved);
}

// The size and place the window was closed at come back, and a window closed maximised opens maximised.
void TstMainWindow::storedPlacementIsRestored()
{
    {
        auto main = makeMain();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        main->setGeometry(100, 80, 1200, 900);
        QVERIFY(main->FormClose());
    }
    const FormPlacement stored = FormStore(m_dir->filePath(QStringLiteral("KvelStore.ini"))).read("TMainForm");
    QCOMPARE(stored.width, 1200);
    QCOMPARE(stored.height, 900);
    {
        auto main = makeMain();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QCOMPARE(main->size(), QSize(1200, 900));
        main->showMaximized();
        QTRY_VERIFY(main->isMaximized());
        QVERIFY(main->FormClose());
    }
    auto main = makeMain();
    QVERIFY(main->windowState() & Qt::WindowMaximized);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    QVERIFY(main->isMaximized());
}

// Help with no browser anywhere on the PATH (and none named in BROWSER) says so, and where the help file
// is.
void TstMainWindow::helpWithoutABrowser_data()
{
    QTest::addColumn<QByteArray>("browser");
    QTest::newRow("BROWSER unset") << QByteArray();
    QTest::newRow("BROWSER names programs that are not there") << QByteArray("nosuchbrowser:/no/such/firefox %s");
}

void TstMainWindow::helpWithoutABrowser()
{
    QFETCH(QByteArray, browser);
    QTemporaryDir emptyBin;
    const EnvGuard path("PATH", emptyBin.path().toUtf8());
    const EnvGuard named("BROWSER", browser);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    auto main = makeMain();
    main->menuItem(9100)->trigger();
    QCOMPARE(user.requests().size(), 1);
    const QString helpFile = m_dir->filePath(QStringLiteral("help/Kvel.html"));
    QCOMPARE(user.requests().at(0).lines(),
        QStringList({ "No web browser was found to show the help.", "The help file is:", helpFile }));
    QCOMPARE(user.requests().at(0).dlgType, QStringLiteral("I"));
    QCOMPARE(NoBrowserText(helpFile), QStringLiteral("No web browser was found to show the help.\nThe help file is:\n")
            + helpFile);
}

// A browser named in BROWSER gets the page at the window's help context, without a message.
void TstMainWindow::helpThroughTheBrowserNamed()
{
    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("opened.txt"));
    QVERIFY(!makeFakeBrowser(bin.path(), QStringLiteral("shopbrowser"), record).isEmpty());
    const EnvGuard path("PATH", (bin.path() + QStringLiteral(":/bin:/usr/bin")).toUtf8());
    const EnvGuard named("BROWSER", "nosuchbrowser:shopbrowser --new-window %s");
    ScriptedDialogAnswerer user;
    auto main = makeMain();
    main->ShowHelp(1000);
    auto recorded = [&record] {
        QFile opened(record);
        return opened.open(QIODevice::ReadOnly) ? QString::fromUtf8(opened.readAll()) : QString();
    };
    const QString page = QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("help/Kvel.html"))).toString()
        + QStringLiteral("#context-1000");
    QTRY_COMPARE(recorded().split(u'\n', Qt::SkipEmptyParts), QStringList({ "--new-window", page }));
    QCOMPARE(user.requests().size(), 0);
}

int main(int argc, char** argv)
{
    // One screen large enough for the window's first size.
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("screens.json"));
    QFile json(file);
    if (json.open(QIODevice::WriteOnly))
        json.write(R"({"screens": [{"name": "Shop", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    json.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.toUtf8());
    QApplication app(argc, argv);
    TstMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
