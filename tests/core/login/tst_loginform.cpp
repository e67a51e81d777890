// The log-in window on the data module: Cancel and the close box end the program, OK in variant 4 goes
// on with the "User Name" setting, the user box of the variants with passwords lets a user in only with
// the right password (or the master password), and refused data never show the window.
#include "DatabaseVerifier.h"
#include "LoginTestDatabase.h"
#include "ProgramSettings.h"
#include "ProgramStartup.h"
#include "RunLogin.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TCopyrightForm.h"
#include "TData.h"
#include "dUtils06.h"
#include "TestEngine.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Runs `act` on the log-in window once it shows, as long as the returned watch lives.
class WhenShown {
public:
    // Must be created before RunLogin(), which does not return while the window is open. The timer
    // then fires inside the window's own event loop.
    explicit WhenShown(std::function<void(TCopyrightForm&)> act)
        : m_alive(std::make_shared<bool>(true))
    {
        poll(std::weak_ptr<bool>(m_alive), std::move(act));
    }
    // A timer may still be pending when the watch goes away. It holds only a weak pointer to the
    // flag, so it finds the flag gone or false and neither acts nor starts another timer.
    ~WhenShown() { *m_alive = false; }

private:
    // Looks every 5 milliseconds until the active modal widget is a visible TCopyrightForm;
    // another dialog on top just means another round. Once act has run no new timer is started, so
    // it runs once per watch, and whatever it does must let the window close.
    static void poll(std::weak_ptr<bool> alive, std::function<void(TCopyrightForm&)> act)
    {
        QTimer::singleShot(5, [alive, act = std::move(act)]() {
            const auto live = alive.lock();
            if (!live || !*live)
                return;
            auto* form = qobject_cast<TCopyrightForm*>(QApplication::activeModalWidget());
            if (form && form->isVisible())
                act(*form);
            else
                poll(alive, act);
        });
    }
    std::shared_ptr<bool> m_alive;
};

} // namespace

// The tests drive the real window through RunLogin(). ScriptedDialogAnswerer replies to the
// message dialogs and records them, while WhenShown works the window itself; both must exist
// before RunLogin() is called.
class TstLoginForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cancelEndsTheProgram_data();
    void cancelEndsTheProgram();
    void okInVariant4();
    void userBox_data();
    void userBox();
    void newerDataNeverShowTheWindow();
    void failureUnderOkIsShown();
    void startUpWithTheLogIn_data();
    void startUpWithTheLogIn();

private:
    // A connected data module on a fresh database whose tables the verification creates (All).
    struct Fixture {
        // The order of these two members matters. Members are destroyed in reverse, so the data
        // module goes first, before the database it is connected to is dropped or its folder
        // removed.
        LoginTestDatabase database;
        TData data;
        Fixture() { data.connect(database.spec()); }
    };
};

void TstLoginForm::initTestCase()
{
    // A skip here skips all the tests of the class, so a machine without the engine reports the
    // reason instead of a row of failures.
    if (const QString why = LoginTestDatabase::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
}

// These settings are global to the process and a log-in changes them, so they are put back before
// each test and each data row. Variant 4 is the starting point; tests that need the user box set
// variant 1 themselves.
void TstLoginForm::init()
{
    Settings() = ProgramSettings();
    CurrentUserName.clear();
    CompanyDisplayName.clear();
    ProgramVariant = 4;
    LoginVerificationFlags() = VerificationFlags();
}

void TstLoginForm::cancelEndsTheProgram_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Cancel") << false;
    QTest::newRow("close box") << true;
}

void TstLoginForm::cancelEndsTheProgram()
{
    QFETCH(bool, closeBox);
    Fixture f;
    ScriptedDialogAnswerer user;
    // Answers the one question asked when the tables of a fresh database are to be created.
    // okInVariant4() confirms that there is exactly one.
    user.press('A');
    WhenShown watch([closeBox](TCopyrightForm& form) {
        if (closeBox)
            form.close();
        else
            QTest::mouseClick(form.BtnCancel, Qt::LeftButton);
    });
    QVERIFY(!RunLogin(f.data));
    QVERIFY(CurrentUserName.isEmpty());
}

void TstLoginForm::okInVariant4()
{
    Fixture f;
    ScriptedDialogAnswerer user;
    user.press('A');
    // Starts as true so that the check below fails if the window never showed and the action never
    // ran.
    bool userBoxVisible = true;
    WhenShown watch([&userBoxVisible](TCopyrightForm& form) {
        userBoxVisible = form.cxGroupBox1->isVisible();
        QTest::mouseClick(form.BtnOk, Qt::LeftButton);
    });
    QVERIFY(RunLogin(f.data));
    QVERIFY(!userBoxVisible);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(CurrentUserName, QStringLiteral("Administrator"));
    QCOMPARE(CompanyDisplayName, QStringLiteral("Dalvenor Inc."));
    // Logging in also leaves the user table open and standing on the record of the user who logged
    // in.
    QVERIFY(f.data.UsrFile->active());
    QCOMPARE(f.data.UsrFile->value(KvelUsr::UserName).toString(), QStringLiteral("Administrator"));
}

void TstLoginForm::userBox_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // the "Login" dialog's text; empty when the user gets in
    QTest::newRow("right password") << "Sophie"
                                    << "secret"
                                    << "";
    QTest::newRow("master password") << "Sophie"
                                     << "TukVenRos"
                                     << "";
    QTest::newRow("administrator without password") << "Administrator"
                                                    << ""
                                                    << "";
    // The typed text differs from the stored password only in its capital S, so this row also
    // shows that case matters.
    QTest::newRow("wrong password") << "Sophie"
                                    << "Secret"
                                    << "Sophie;Invalid Password.;Please try again.";
}

void TstLoginForm::userBox()
{
    QFETCH(QString, userName);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    ProgramVariant = 1;
    Settings().userName = QStringLiteral("Administrator");
    Fixture f;
    {
        // A first log-in creates the tables; Sophie's password goes in through the field's edit handler.
        ScriptedDialogAnswerer setUp;
        setUp.press('A');
        WhenShown watch([](TCopyrightForm& form) { QTest::mouseClick(form.BtnCancel, Qt::LeftButton); });
        // Cancel refuses the log-in, but the tables have been created by then, so the user table
        // can take a new record.
        QVERIFY(!RunLogin(f.data));
        Table* users = f.data.UsrFile;
        users->append();
        users->setValue(KvelUsr::UserName, QStringLiteral("Sophie"));
        users->fieldByName(KvelUsr::Password).setText(QStringLiteral("secret"));
        users->post();
    }
    // Read back with the engine's own client, which sees what is really stored: the encrypted form
    // and not the text typed. The match also shows that setText() encrypts on the way in.
    QCOMPARE(f.database.value(QStringLiteral("SELECT \"Password\" FROM \"KvelUsr\" WHERE \"UserName\" = 'Sophie'")),
        Encrypt(true, QStringLiteral("secret")));

    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QString selectedAfterRefusal;
    QStringList choices;
    WhenShown watch([&](TCopyrightForm& form) {
        QVERIFY(form.cxGroupBox1->isVisible());
        for (int i = 0; i < form.UName->count(); ++i)
            choices.append(form.UName->itemText(i));
        form.UName->setCurrentText(userName);
        QTest::keyClicks(form.Password, typed);
        // The click returns only after OK has been handled, including any refusal dialog, which
        // the answerer acknowledges. The visibility test below can therefore tell a refusal from a
        // successful log-in.
        QTest::mouseClick(form.BtnOk, Qt::LeftButton);
        if (form.isVisible()) {
            selectedAfterRefusal = form.Password->selectedText();
            // After a refusal the window stays open for another try. Without this click RunLogin()
            // would not return.
            QTest::mouseClick(form.BtnCancel, Qt::LeftButton);
        }
    });
    const bool accepted = RunLogin(f.data);

    QCOMPARE(choices, (QStringList { "Administrator", "Sophie" }));
    QCOMPARE(accepted, refusal.isEmpty());
    if (accepted) {
        // The tables exist already, so this second log-in asks nothing, and a right password
        // brings no message either.
        QCOMPARE(user.requests().size(), 0);
        QCOMPARE(Settings().userName, userName);
        QCOMPARE(CurrentUserName, userName);
        QCOMPARE(f.data.UsrFile->value(KvelUsr::UserName).toString(), userName);
    } else {
        QCOMPARE(user.requests().size(), 1);
        QCOMPARE(user.requests().first().caption, QStringLiteral("Login"));
        QCOMPARE(user.requests().first().dlgType, QStringLiteral("H"));
        QCOMPARE(user.requests().first().text, refusal);
        // The whole rejected password is selected, so the next key typed replaces it.
        QCOMPARE(selectedAfterRefusal, typed);
        // A refused name must not become the remembered one: the setting keeps its earlier value
        // and no current user is set.
        QCOMPARE(Settings().userName, QStringLiteral("Administrator"));
        QVERIFY(CurrentUserName.isEmpty());
    }
}

void TstLoginForm::failureUnderOkIsShown()
{
    // The data dictionary cannot be read while the window shows (as after a lost server): OK shows the
    // database's message and the window stays; once it can be read again, OK lets the user in.
    ProgramVariant = 1;
    Settings().userName = QStringLiteral("Administrator");
    Fixture f;
    {
        ScriptedDialogAnswerer setUp;
        setUp.press('A');
        WhenShown watch([](TCopyrightForm& form) { QTest::mouseClick(form.BtnCancel, Qt::LeftButton); });
        QVERIFY(!RunLogin(f.data));
    }
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    bool stayedAfterFailure = false;
    WhenShown watch([&](TCopyrightForm& form) {
        // The renaming goes through the engine's own client, outside the data module, so the
        // module meets the missing table only when OK makes it read the dictionary.
        f.database.query(QStringLiteral("ALTER TABLE _kvel_dictionary RENAME TO kvel_dictionary_away"));
        form.UName->setCurrentText(QStringLiteral("Administrator"));
        QTest::mouseClick(form.BtnOk, Qt::LeftButton);
        stayedAfterFailure = form.isVisible();
        // The name must be put back before the second click, since this click is the one that has
        // to succeed and close the window.
        f.database.query(QStringLiteral("ALTER TABLE kvel_dictionary_away RENAME TO _kvel_dictionary"));
        QTest::mouseClick(form.BtnOk, Qt::LeftButton);
    });
    QVERIFY(RunLogin(f.data));
    QVERIFY(stayedAfterFailure);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().first().caption, QStringLiteral("Error"));
    QVERIFY2(user.requests().first().text.contains(QLatin1String("KvelUsr")), qPrintable(user.requests().first().text));
    QCOMPARE(CurrentUserName, QStringLiteral("Administrator"));
}

void TstLoginForm::newerDataNeverShowTheWindow()
{
    Fixture f;
    // The company record is stored before RunLogin(), so the check of the data finds the version
    // stamp 4.1403 and refuses before any window is made.
    storeCompany(*f.data.dbKvel, 4.1403);
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    bool shown = false;
    WhenShown watch([&shown](TCopyrightForm& form) {
        shown = true;
        // Reached only if the window does show. Closing it lets RunLogin() return, so the test
        // fails at a check instead of hanging.
        form.reject();
    });
    QVERIFY(!RunLogin(f.data));
    QVERIFY(!shown);
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(user.requests().first().caption, QStringLiteral("Error"));
    QCOMPARE(user.requests().last().text, QStringLiteral("Data files are missing.;Sorry.... Cannot continue."));
}

void TstLoginForm::startUpWithTheLogIn_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK goes on") << true;
    QTest::newRow("Cancel ends the program") << false;
}

void TstLoginForm::startUpWithTheLogIn()
{
    if (TestOnPostgres())
        return; // the embedded engine only
    QFETCH(bool, ok);
    QTemporaryDir home;
    // Set before the start-up object is made, so that the data folder is created under the
    // temporary home, where Dta/Kvel.db is looked for below.
    qputenv("KVEL_HOME", home.path().toLocal8Bit());
    ScriptedDialogAnswerer user;
    user.press('A');
    WhenShown watch(
        [ok](TCopyrightForm& form) { QTest::mouseClick(ok ? form.BtnOk : form.BtnCancel, Qt::LeftButton); });

    ProgramStartup startup({ .arguments = { QStringLiteral("KvelLbl") },
        .executableFolder = QCoreApplication::applicationDirPath(),
        .logIn = [] { return RunLogin(*Data()); },
        .singleInstance = false });
    QVERIFY(startup.initialise());
    QCOMPARE(ProgramVariant, 4);
    QCOMPARE(startup.connectAndLogIn(), ok);
    // Cancel is an ordinary end and not an error: the exit code is 0 in both rows, and a refused
    // log-in does not lead to a second attempt.
    QCOMPARE(startup.exitCode(), 0);
    QCOMPARE(startup.attempts(), 1);
    QCOMPARE(user.requests().size(), 1);
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("Dta/Kvel.db"))));
    QCOMPARE(CurrentUserName, ok ? QStringLiteral("Administrator") : QString());
    qunsetenv("KVEL_HOME");
}

// The window and its controls are widgets, so this program needs a full QApplication, unlike the
// settings-file tests.
QTEST_MAIN(TstLoginForm)
#include "tst_loginform.moc"
