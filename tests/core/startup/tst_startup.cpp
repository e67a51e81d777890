// The program's start: a first start on a fresh program folder, the connection in single-user mode
// with its bounded retry, server mode against the test cluster with the question that names another
// server, the language, and a log-in cancelled. Questions are answered by a scripted answerer.
#include "ConfigParser.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "ProgramSettings.h"
#include "ProgramStartup.h"
#include "RunProgram.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "TestCluster.h"
#include "TDataStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMainWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Starts the program on a new temporary folder, either whole through RunProgram, with hooks that
// supply the main window, or step by step through ProgramStartup: initialise() first, then
// connectAndLogIn(), after which attempts(), exitCode() and lastConnection() tell what happened.
// Settings are written to Kvel.ini before the start. The user's answers are queued in a
// ScriptedDialogAnswerer beforehand, and its requests() are checked afterwards. ProgramFolder and
// Settings() are global, so init() points and resets them before each test.
const QString Title = QStringLiteral("KVEL Labeling Version 4");

QString goodServer()
{
    return TestCluster::host() + QLatin1Char(':') + QString::number(TestCluster::port());
}

// A loopback port on which nothing listens.
quint16 refusedPort()
{
    // No port is given to listen(), so the system picks a free one. The number must be read while
    // the server still listens, as serverPort() is 0 once it is closed.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort(); // free again once the server goes
}

// Replaces the whole file, so one call must hold every setting the test needs. Call it before
// initialise() or RunProgram, which take the settings from it.
void writeIni(const QString& text)
{
    QFile f(ProgramFolder + QStringLiteral("Kvel.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

} // namespace

class TstStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void firstStartWritesCompleteSettingsOnClose();
    void logInCancelledWritesNothing();
    void singleUserRetriesThenGivesUp_data();
    void singleUserRetriesThenGivesUp();
    void dataFolderCannotBeMade();
    void silentAbortEndsWithoutRetry();
    void serverAddressFromCommandLine_data();
    void serverAddressFromCommandLine();
    void serverFailureAsksForAnotherServer();
    void serverFailureEnds_data();
    void serverFailureEnds();
    void emptyServerNameOffersTwelveBlanks();
    void portAboveRangeIsAConnectionError();
    void goodServerConnects();
    void frenchTexts();

private:
    StartupOptions options(QStringList arguments = {}) const;

    // Owns the program folder of the running test; resetting it deletes the folder with its
    // Kvel.ini and data folder.
    std::unique_ptr<QTemporaryDir> m_home;
};

// Runs before every test function and every data row. KVEL_HOME and ProgramFolder must name the
// same folder, and ProgramFolder needs its closing slash because writeIni appends the file name
// directly. The fresh ProgramSettings drops what an earlier row loaded, such as a server name.
void TstStartup::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("KVEL_HOME", m_home->path().toLocal8Bit());
    ProgramFolder = m_home->path() + QLatin1Char('/');
    Settings() = ProgramSettings();
}

void TstStartup::cleanup()
{
    m_home.reset();
}

// The program name goes in front, as in argv, so a server address passed by a test becomes the
// second entry. Fields not named here, logIn among them, keep their defaults; a test that needs
// its own log-in sets it on the returned value.
StartupOptions TstStartup::options(QStringList arguments) const
{
    arguments.prepend(QStringLiteral("KvelLbl"));
    return {
        .arguments = arguments, .executableFolder = QCoreApplication::applicationDirPath(), .singleInstance = false
    };
}

void TstStartup::firstStartWritesCompleteSettingsOnClose()
{
    bool created = false;
    ProgramHooks hooks { .createMainWindow = [&] {
        created = true;
        auto* window = new QMainWindow;
        window->setWindowTitle(Title);
        // A zero timer fires only once the message loop turns, after the hook has handed over the
        // window. Without this close RunProgram would stay in the loop.
        QTimer::singleShot(0, window, &QWidget::close);
        return window;
    } };
    QCOMPARE(RunProgram(options(), hooks), 0);
    QVERIFY(created);
    QVERIFY(QFileInfo(m_home->filePath(QStringLiteral("Dta"))).isDir());
    QVERIFY(QFileInfo::exists(m_home->filePath(QStringLiteral("Dta/Kvel.db"))));

    const QJsonObject ini = configParserRead(m_home->filePath(QStringLiteral("Kvel.ini")));
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever the order of the
    // sections in the file.
    QCOMPARE(ini.keys(),
        (QStringList { "Client Display", "Edit Display Colours", "Form Colours", "General", "Print", "Printer",
            "Reminder", "SimpleSale" }));
    int keys = 0;
    for (const QString& section : ini.keys())
        keys += int(ini.value(section).toObject().size());
    // The sum over all sections: a setting added to the written file, or lost from it, changes the
    // 90 and fails here even if every section is present.
    QCOMPARE(keys, 90);
    const QJsonObject general = ini.value(QStringLiteral("General")).toObject();
    QCOMPARE(general.value(QStringLiteral("User Name")).toString(), QStringLiteral("Administrator"));
    QCOMPARE(general.value(QStringLiteral("Single User")).toString(), QStringLiteral("1"));
    QCOMPARE(general.value(QStringLiteral("Language")).toString(), QStringLiteral("0"));
    QCOMPARE(ini.value(QStringLiteral("Form Colours")).toObject().value(QStringLiteral("Windows Colours")).toString(),
        QStringLiteral("1"));
    // The modules are gone with the program.
    QVERIFY(!Data());
    QVERIFY(!DataStyle());
}

// A log-in that returns false is the user's own choice, unlike one that throws: it is not tried
// again, so logIns stays at 1, and the exit code is 0.
void TstStartup::logInCancelledWritesNothing()
{
    bool created = false;
    StartupOptions o = options();
    int logIns = 0;
    o.logIn = [&] {
        ++logIns;
        return false;
    };
    ProgramHooks hooks { .createMainWindow = [&] {
        created = true;
        return new QMainWindow;
    } };
    QCOMPARE(RunProgram(o, hooks), 0);
    QCOMPARE(logIns, 1);
    QVERIFY(!created);
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("Kvel.ini"))));
}

// Three attempts are the bound. With 2 failures the third attempt gets in; with 100 the third
// failure is the last, and attempts() still says 3.
void TstStartup::singleUserRetriesThenGivesUp_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("attempts");
    QTest::newRow("fails twice, then in") << 2 << true << 3;
    QTest::newRow("fails every time") << 100 << false << 3;
}

void TstStartup::singleUserRetriesThenGivesUp()
{
    QFETCH(int, failures);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    StartupOptions o = options();
    int calls = 0;
    o.logIn = [&] {
        // The call is counted before the comparison: with failures at 2, calls 1 and 2 throw and
        // call 3 returns true.
        if (++calls <= failures)
            throw Exception(QStringLiteral("The table KvelCmp cannot be read."));
        return true;
    };
    ProgramStartup startup(o);
    QVERIFY(startup.initialise());
    // QTEST takes the expected value from the row's column of that name, so loggedIn and attempts
    // need no QFETCH.
    QTEST(startup.connectAndLogIn(), "loggedIn");
    QTEST(startup.attempts(), "attempts");
    // More failures than the three attempts can absorb means the row that gives up. Only the last
    // error is then shown, in a single message.
    if (failures > 3) {
        QCOMPARE(startup.exitCode(), 1);
        QCOMPARE(user.requests().size(), 1);
        const DialogRequest& r = user.requests().first();
        QCOMPARE(r.caption, QStringLiteral("Error Opening Database."));
        QCOMPARE(r.dlgType, QStringLiteral("H"));
        QCOMPARE(r.lines(), QStringList { QStringLiteral("The table KvelCmp cannot be read.") });
    } else {
        QCOMPARE(startup.exitCode(), 0);
        QVERIFY(user.requests().isEmpty()); // retried without a word
        QVERIFY(startup.data()->dbKvel);
    }
}

// Single-user mode again, but an error that ends the start at the first attempt, where a failing
// log-in gets three. The user sees one message, and the exit code is 1.
void TstStartup::dataFolderCannotBeMade()
{
    QFile blocker(m_home->filePath(QStringLiteral("Dta")));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    ProgramStartup startup(options());
    QVERIFY(startup.initialise());
    QVERIFY(!startup.connectAndLogIn());
    QCOMPARE(startup.exitCode(), 1);
    QCOMPARE(startup.attempts(), 1);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().text, QStringLiteral("Error creating subdirectory"));
    QCOMPARE(user.requests().first().caption, Title);
}

// EAbort ends the start without a message and without a second attempt. It still counts as a
// failure, with exit code 1, where a log-in returning false gives 0.
void TstStartup::silentAbortEndsWithoutRetry()
{
    ScriptedDialogAnswerer user;
    StartupOptions o = options();
    // The return type is written out because a body that only throws would be deduced as void,
    // which does not fit a log-in returning bool.
    o.logIn = []() -> bool { throw EAbort(); };
    ProgramStartup startup(o);
    QVERIFY(startup.initialise());
    QVERIFY(!startup.connectAndLogIn());
    QCOMPARE(startup.attempts(), 1);
    QCOMPARE(startup.exitCode(), 1);
    QVERIFY(user.requests().isEmpty());
}

// What follows the colon is the port, so "shop-server.invalid:16050" gives 16050. Without a colon,
// or with nothing after it, 16000 is used. The last row passes no argument, so host and port 16001
// come from Kvel.ini. Names ending in .invalid are reserved never to resolve, so no row can reach
// a real server.
void TstStartup::serverAddressFromCommandLine_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host and port") << "shop-server.invalid:16050"
                                   << "shop-server.invalid" << 16050;
    QTest::newRow("host alone") << "shop-server.invalid"
                                << "shop-server.invalid" << 16000;
    QTest::newRow("host and colon") << "shop-server.invalid:"
                                    << "shop-server.invalid" << 16000;
    QTest::newRow("no argument: the setting") << ""
                                              << "setting-server.invalid" << 16001;
}

void TstStartup::serverAddressFromCommandLine()
{
    QFETCH(QString, argument);
    writeIni(QStringLiteral("[General]\nSingle User=0\nServer Name=setting-server.invalid:16001\n"));
    ScriptedDialogAnswerer user;
    // The connection fails in every row and No ends the start; lastConnection() still holds the
    // parameters that were tried, which is what the row checks.
    user.press(u'N');
    // An empty column stands for no argument at all, not for an empty one.
    ProgramStartup startup(options(argument.isEmpty() ? QStringList() : QStringList { argument }));
    QVERIFY(startup.initialise());
    QVERIFY(!startup.connectAndLogIn());
    QTEST(startup.lastConnection().host, "host");
    QTEST(int(startup.lastConnection().port), "port");
    QCOMPARE(startup.lastConnection().engine, DatabaseEngine::PostgreSQL);
    QCOMPARE(startup.lastConnection().databaseName, QStringLiteral("KLBL"));
    QCOMPARE(startup.lastConnection().userName, QStringLiteral("admin"));
    // The command line takes the setting's place for this run only.
    QCOMPARE(Settings().serverName, QStringLiteral("setting-server.invalid:16001"));
    // The question quotes the setting, not the address just tried: in the first row
    // shop-server.invalid:16050 fails, yet setting-server.invalid:16001 is named.
    QCOMPARE(user.requests().first().lines().first(), QStringLiteral("Server Address: setting-server.invalid:16001"));
}

void TstStartup::serverFailureAsksForAnotherServer()
{
    KVEL_REQUIRE_CLUSTER();
    const QString refused = QStringLiteral("127.0.0.1:") + QString::number(refusedPort());
    writeIni(QStringLiteral("[General]\nSingle User=0\nServer Name=") + refused + u'\n');
    ScriptedDialogAnswerer user;
    // The answers are used in this order: Yes to the question, then the address for the input box.
    // The two blanks on either side must be gone before the address is tried and stored.
    user.press(u'Y').enter(QStringLiteral("  ") + goodServer() + QStringLiteral("  "));
    bool closed = false;
    ProgramHooks hooks { .createMainWindow = [&] {
        auto* window = new QMainWindow;
        // The hook's local pointer is gone when the timer fires, so window is captured by value;
        // closed outlives RunProgram and can be taken by reference.
        QTimer::singleShot(0, window, [&closed, window] {
            closed = true;
            window->close();
        });
        return window;
    } };
    QCOMPARE(RunProgram(options(), hooks), 0);
    QVERIFY(closed);

    QCOMPARE(user.requests().size(), 2);
    const DialogRequest& question = user.requests().at(0);
    QCOMPARE(question.caption, QStringLiteral("Error Opening Database."));
    QCOMPARE(question.dlgType, QStringLiteral("H"));
    QCOMPARE(question.buttons, (QStringList { "&Yes", "&No" }));
    const QStringList lines = question.lines();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("Server Address: ") + refused);
    // Only the presence of this line is checked, since the wording of a refused connection is not
    // fixed by the program.
    QVERIFY2(!lines.at(1).isEmpty(), "the connection's error is shown");
    QCOMPARE(lines.at(2), QStringLiteral("Please ensure server is running and is accessible on the network."));
    QCOMPARE(lines.at(3), QStringLiteral("Do you wish to specify another server?"));
    const DialogRequest& input = user.requests().at(1);
    QCOMPARE(input.kind, DialogKind::Input);
    QCOMPARE(input.caption, QStringLiteral("Server Address"));
    QCOMPARE(input.dlgType, QString());
    QCOMPARE(input.text, QStringLiteral("Please Enter Server Address:"));
    // The input box opens with the address that failed, so the user can correct it instead of
    // typing it anew.
    QCOMPARE(input.value, refused);

    // The address entered, trimmed, is the "Server Name" of the next start.
    const IniFile ini(m_home->filePath(QStringLiteral("Kvel.ini")));
    QCOMPARE(ini.readString(QStringLiteral("General"), QStringLiteral("Server Name")), goodServer());
}

// Both ways of declining end with exit code 1. No takes one request; Cancel takes two, as the
// question is first answered with Yes and the input box is then cancelled.
void TstStartup::serverFailureEnds_data()
{
    QTest::addColumn<bool>("answerNo");
    QTest::newRow("No") << true;
    QTest::newRow("Cancel") << false;
}

void TstStartup::serverFailureEnds()
{
    QFETCH(bool, answerNo);
    writeIni(QStringLiteral("[General]\nSingle User=0\nServer Name=127.0.0.1:") + QString::number(refusedPort()));
    ScriptedDialogAnswerer user;
    if (answerNo)
        user.press(u'N');
    else
        user.press(u'Y').cancel();
    bool created = false;
    ProgramHooks hooks { .createMainWindow = [&] {
        created = true;
        return new QMainWindow;
    } };
    QCOMPARE(RunProgram(options(), hooks), 1);
    QVERIFY(!created);
    QCOMPARE(user.requests().size(), answerNo ? 1 : 2);
    QCOMPARE(user.unexpected(), 0);
    // The settings are not written when the program ends without a main window.
    const IniFile ini(m_home->filePath(QStringLiteral("Kvel.ini")));
    // writeIni put no "User Name" in the file, while a complete save does, so its absence shows
    // that the file was not written again.
    QVERIFY(!ini.valueExists(QStringLiteral("General"), QStringLiteral("User Name")));
}

void TstStartup::emptyServerNameOffersTwelveBlanks()
{
    writeIni(QStringLiteral("[General]\nSingle User=0\n"));
    ScriptedDialogAnswerer user;
    // Three blanks count as an entered address, so a second attempt is made with an empty one. It
    // fails too, and No ends the start: question, input and question make three requests for two
    // attempts.
    user.press(u'Y').enter(QStringLiteral("   ")).press(u'N');
    ProgramStartup startup(options());
    QVERIFY(startup.initialise());
    QVERIFY(!startup.connectAndLogIn());
    QCOMPARE(user.requests().size(), 3);
    QCOMPARE(user.requests().at(0).lines().first(), QStringLiteral("Server Address: "));
    // The twelve blanks are only the width of the input field; its value stays empty.
    QCOMPARE(user.requests().at(1).valueWidthChars, 12);
    QCOMPARE(user.requests().at(1).value, QString());
    // Blanks only: an empty "Server Name" and an empty address for the next attempt.
    QCOMPARE(Settings().serverName, QString());
    QCOMPARE(startup.lastConnection().host, QString());
    QCOMPARE(startup.attempts(), 2);
}

// 81536 is 65536 + 16000, so cut to 16 bits it would become 16000, a valid port, and the wrong
// server could be tried without a word. The number must therefore be checked before it is
// narrowed, and the message must show it as written.
void TstStartup::portAboveRangeIsAConnectionError()
{
    writeIni(QStringLiteral("[General]\nSingle User=0\nServer Name=127.0.0.1:81536\n"));
    ScriptedDialogAnswerer user;
    user.press(u'N');
    ProgramStartup startup(options());
    QVERIFY(startup.initialise());
    QVERIFY(!startup.connectAndLogIn());
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().lines().at(1), QStringLiteral("Invalid server port: 81536"));
}

// Kvel.ini names no server here, so the connection can only come from the command line. It must
// succeed at the first attempt, without a question.
void TstStartup::goodServerConnects()
{
    KVEL_REQUIRE_CLUSTER();
    writeIni(QStringLiteral("[General]\nSingle User=0\n"));
    ScriptedDialogAnswerer user;
    ProgramStartup startup(options({ goodServer() }));
    QVERIFY(startup.initialise());
    QVERIFY(startup.connectAndLogIn());
    QVERIFY(user.requests().isEmpty());
    QCOMPARE(startup.attempts(), 1);
    QCOMPARE(startup.data()->dbKvel->engine(), DatabaseEngine::PostgreSQL);
    QCOMPARE(startup.lastConnection().port, TestCluster::port());
}

void TstStartup::frenchTexts()
{
    writeIni(QStringLiteral("[General]\nLanguage=2\nSingle User=0\nServer Name=127.0.0.1:")
        + QString::number(refusedPort()));
    ScriptedDialogAnswerer user;
    user.press(u'N');
    ProgramStartup startup(options());
    QVERIFY(startup.initialise());
    QVERIFY(!startup.connectAndLogIn());
    // The question has the same four lines in every language, so index 3 is again the one that
    // offers another server.
    const DialogRequest& question = user.requests().first();
    QCOMPARE(question.caption, QStringLiteral("Erreur d'ouverture de la base de données."));
    QCOMPARE(question.buttons, (QStringList { "&Oui", "&Non" }));
    QCOMPARE(question.lines().at(3), QStringLiteral("Voulez-vous indiquer un autre serveur ?"));
    // Called without an object: the caption follows the language the application has at that
    // moment, so texts outside the dialogs have switched as well.
    QCOMPARE(TDataStyle::gridStyleCaption(1), QStringLiteral("Brique"));
    // The language belongs to the application, not to one ProgramStartup, so a start with Language
    // 1 must take the French away again. translate() then returns its source text.
    writeIni(QStringLiteral("[General]\nLanguage=1\n"));
    ProgramStartup english(options());
    QVERIFY(english.initialise());
    QCOMPARE(QCoreApplication::translate("Kvel", "Error Opening Database."), QStringLiteral("Error Opening Database."));
}

// The tests make real windows and therefore need the QApplication that QTEST_MAIN builds.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
