// The sales person's log-in on a users table of the engine the executable is built for: who gets in with
// which password, the refusal's exact message, the users table and the "User Name" setting left behind
// after OK and after Cancel, and the window driven as a user would (offscreen).
#include "../../core/login/LoginTestDatabase.h"
#include "ProgramSettings.h"
#include "SaleLogin.h"
#include "ScriptedDialogAnswerer.h"
#include "TPasswordForm.h"
#include "dUtils06.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Users: Administrator without a password, Sophie with "Secret", Marc with "m".
struct UsersDb {
    // Creates and fills the table first, then opens the one cursor the tests share with the
    // log-in. That cursor starts on Administrator, the same user init() puts in the settings, so
    // row and setting agree before each log-in.
    UsersDb()
    {
        base.db->createTable(KvelUsr::dictionary());
        for (const auto& [name, password] : { std::pair { "Administrator", "" }, { "Sophie", "Secret" }, { "Marc", "m" } }) {
            auto t = OpenTable(*base.db, QString::fromLatin1(KvelUsr::TableName),
                QString::fromLatin1(SequentialAccessIndex), true);
            t->append();
            t->setValue(KvelUsr::UserName, QString::fromLatin1(name));
            // The column holds the encrypted form, for Administrator's empty password too, so the
            // log-in has to compare in that form.
            t->setValue(KvelUsr::Password, Encrypt(true, QString::fromLatin1(password)));
            t->post();
        }
        usrFile = OpenTable(*base.db, QString::fromLatin1(KvelUsr::TableName), QString::fromLatin1(KvelUsr::ByUserName), true);
        QVERIFY(usrFile->locate(KvelUsr::UserName, { QStringLiteral("Administrator") }));
    }
    // Reads through the very table object handed to the log-in, so it shows where the log-in has
    // left the cursor.
    QString current() const { return usrFile->value(KvelUsr::UserName).toString(); }
    // Declared before usrFile and therefore destroyed after it: the open table is released while
    // its database still exists.
    LoginTestDatabase base;
    std::unique_ptr<Table> usrFile;
};

// Runs `act` on the log-in window once it shows.
void whenShown(std::function<void(TPasswordForm&)> act)
{
    // ExecuteSaleLogin() does not return until the window closes, so the action must be scheduled
    // beforehand and run from the window's event loop. While no visible log-in form is the active
    // modal widget, the timer sets itself again every 5 ms with a copy of the action.
    QTimer::singleShot(5, [act]() {
        auto* form = qobject_cast<TPasswordForm*>(QApplication::activeModalWidget());
        if (form && form->isVisible())
            act(*form);
        else
            whenShown(act);
    });
}

} // namespace

class TstSaleLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void password_data();
    void password();
    void cancelAfterChoosingAnotherUser();
    void windowAcceptsAfterRefusals();
};

void TstSaleLogin::initTestCase()
{
    // A failure in initTestCase() makes Qt Test run none of the test functions, so a missing
    // engine is reported once.
    if (const QString why = LoginTestDatabase::unavailable(); !why.isEmpty())
        QFAIL(qPrintable(why));
}

void TstSaleLogin::init()
{
    // An accepted log-in writes this setting, which lives on between tests, so each row has to
    // start from Administrator again. The texts compared below are those of language 0.
    Settings().userName = QStringLiteral("Administrator");
    Settings().language = 0;
}

void TstSaleLogin::password_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty stored, empty typed") << "Administrator" << "" << true;
    QTest::newRow("empty stored, something typed") << "Administrator" << "x" << false;
    QTest::newRow("right password") << "Sophie" << "Secret" << true;
    QTest::newRow("letter case differs") << "Sophie" << "secret" << false;
    QTest::newRow("empty for a password") << "Sophie" << "" << false;
    QTest::newRow("another user's password") << "Marc" << "Secret" << false;
    // The master password is stored for neither user, yet it lets both in. The two rows after
    // these limit it: its letter case counts, and it does not replace choosing a user.
    QTest::newRow("master for Sophie") << "Sophie" << "TukVenRos" << true;
    QTest::newRow("master for Administrator") << "Administrator" << "TukVenRos" << true;
    QTest::newRow("master in other case") << "Marc" << "tukvenros" << false;
    QTest::newRow("no user chosen, master") << "" << "TukVenRos" << false;
}

void TstSaleLogin::password()
{
    QFETCH(QString, userName);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    UsersDb db;
    SaleLogin login(*db.usrFile);
    // The names come back sorted, not in the order UsersDb adds them, which is Administrator,
    // Sophie, Marc.
    QCOMPARE(login.userNames(), (QStringList { "Administrator", "Marc", "Sophie" }));
    QCOMPARE(login.activeUser(), QStringLiteral("Administrator"));

    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    // Choosing moves the shared cursor even if the password is then refused. For Sophie with
    // "secret", close() must have put both the row and the setting back to Administrator.
    login.chooseUser(userName);
    QCOMPARE(login.accept(userName, typed), accepted);
    login.close();

    QCOMPARE(Settings().userName, accepted ? userName : QStringLiteral("Administrator"));
    QCOMPARE(db.current(), Settings().userName);
    if (accepted) {
        QCOMPARE(answers.requests().size(), 0);
    } else {
        QCOMPARE(answers.requests().size(), 1);
        const DialogRequest& r = answers.requests().first();
        QCOMPARE(r.caption, QStringLiteral("Login"));
        QCOMPARE(r.dlgType, QStringLiteral("H"));
        // The first line is the name as given, so it is empty in the row where no user is chosen.
        QCOMPARE(r.lines(), (QStringList { userName, "Invalid password.", "Please try again." }));
        QCOMPARE(r.buttons, QStringList { "Ok" });
    }
}

void TstSaleLogin::cancelAfterChoosingAnotherUser()
{
    UsersDb db;
    TPasswordForm form(*db.usrFile);
    QString chosenRow;
    whenShown([&](TPasswordForm& f) {
        QCOMPARE(f.windowTitle(), QStringLiteral("Sale Login"));
        QCOMPARE(f.UName->currentText(), QStringLiteral("Administrator"));
        QVERIFY(!f.LName->isVisible());
        f.UName->setCurrentIndex(f.UName->findText(QStringLiteral("Sophie")));
        // QComboBox sends activated() only for a user's choice, not for setCurrentIndex(), so the
        // test sends it itself.
        Q_EMIT f.UName->activated(f.UName->currentIndex());
        // Noted while the window is still open, because Cancel moves the cursor back before
        // ExecuteSaleLogin() returns.
        chosenRow = db.current();
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    QCOMPARE(form.ExecuteSaleLogin(), SaleLoginCancelled);
    QCOMPARE(chosenRow, QStringLiteral("Sophie"));
    QCOMPARE(db.current(), QStringLiteral("Administrator"));
    QCOMPARE(Settings().userName, QStringLiteral("Administrator"));
}

void TstSaleLogin::windowAcceptsAfterRefusals()
{
    UsersDb db;
    ScriptedDialogAnswerer answers;
    answers.setAcknowledgeMessages(true);
    TPasswordForm form(*db.usrFile);
    bool openAfterRefusals = false;
    whenShown([&](TPasswordForm& f) {
        QCOMPARE(f.Password->echoMode(), QLineEdit::Password);
        QVERIFY(f.UName->font().bold());
        f.UName->setCurrentIndex(f.UName->findText(QStringLiteral("Sophie")));
        Q_EMIT f.UName->activated(f.UName->currentIndex());
        // Two differ in letter case and one by a trailing space, so the typed text must be neither
        // folded nor trimmed before comparing. Each attempt costs one message, which makes the
        // three requests counted at the end.
        for (const char* wrong : { "secret", "SECRET", "Secret " }) {
            f.Password->clear();
            QTest::keyClicks(f.Password, QString::fromLatin1(wrong));
            QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        }
        // A refusal must leave the window open with the focus back in the password field, ready
        // for the next attempt.
        openAfterRefusals = f.isVisible() && f.Password->hasFocus();
        f.Password->clear();
        QTest::keyClicks(f.Password, QStringLiteral("Secret"));
        // Enter moves on to OK, whose Enter presses it.
        QTest::keyClick(f.Password, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.BtnOK));
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    QCOMPARE(form.ExecuteSaleLogin(), SaleLoginAccepted);
    QVERIFY(openAfterRefusals);
    QCOMPARE(answers.requests().size(), 3);
    QCOMPARE(Settings().userName, QStringLiteral("Sophie"));
    QCOMPARE(db.current(), QStringLiteral("Sophie"));
}

QTEST_MAIN(TstSaleLogin)
#include "tst_salelogin.moc"
