// The dialog window on the offscreen screen, answered by keys, clicks and the close box; and a window
// that asks a question, answered through the seam without any window showing.
#include "Dialogs.h"
#include "FormUtils.h"
#include "ScriptedDialogAnswerer.h"
#include "TDialogForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs `drive` on the first modal dialog that opens, once it is on screen. A dialog that the drive did not
// close is closed after a while with the number 99, which answers no button, so a fault fails the test
// instead of leaving it waiting.
template <typename Dialog> void whenDialogOpens(std::function<void(Dialog*)> drive)
{
    // The dialog call blocks in its own event loop, so the drive has to be armed before that call;
    // the timer then fires inside the loop. One call serves one dialog, and the timer has no
    // parent because it deletes itself.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, drive] {
        // The cast gives null both when no modal window is open and when one of another type is;
        // either way the timer tries again 5 ms later.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the drive runs, because simulated input may process events and a second
        // tick would drive the same dialog again. Deletion is deferred because this code is
        // running in the timer's own signal.
        timer->stop();
        timer->deleteLater();
        // The dialog is the context object of this call, so the call is dropped if the dialog is
        // destroyed within the 3 seconds.
        QTimer::singleShot(3000, dialog, [dialog] {
            qWarning("the dialog was not answered");
            dialog->done(99);
        });
        drive(dialog);
    });
    timer->start();
}

// A window of the program in miniature: its save handler asks before it saves.
class TSaveForm : public QWidget {
public:
    TSaveForm()
    {
        m_save = new QPushButton(QStringLiteral("&Save"), this);
        connect(m_save, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    }
    // Runs inside the click and returns only after the question is answered. The close box of a
    // yes/no question also gives N, so closing it saves nothing.
    void BtnSaveClick()
    {
        if (ShowDialog(QStringLiteral("Confirmation"), QStringLiteral("?"), QStringLiteral("Do you wish to save?"),
                QStringLiteral("&Yes &No"))
            == u'N')
            return;
        ++saved;
    }
    QPushButton* m_save;
    int saved = 0;
};

} // namespace

// Tests dialogs in two ways. While a ScriptedDialogAnswerer exists, questions go to it and no
// window opens. Without one, ShowDialog and InputDialog open a real modal TDialogForm and block,
// so those tests first call whenDialogOpens with the keys or clicks to send and then check what
// the dialog call returned.
class TstDialogWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowAnsweredThroughTheSeam();

    void answeredByKeys_data();
    void answeredByKeys();
    void answeredByClick();
    void windowParts();
    void inputDialogOnScreen();
    void errorBoxOnScreen();
};

void TstDialogWindow::windowAnsweredThroughTheSeam()
{
    TSaveForm form;
    form.show();
    ScriptedDialogAnswerer user;
    // One answer for each click below. mouseClick returns after the handler has finished, so the
    // counter can be checked right away.
    user.press('N').press('Y');
    QTest::mouseClick(form.m_save, Qt::LeftButton);
    QCOMPARE(form.saved, 0);
    QTest::mouseClick(form.m_save, Qt::LeftButton);
    QCOMPARE(form.saved, 1);
    QCOMPARE(user.requests().size(), 2);
    QCOMPARE(user.requests().front().text, QStringLiteral("Do you wish to save?"));
    QCOMPARE(user.unexpected(), 0);
    // The list includes hidden windows, so a dialog that was created but never shown would also be
    // noticed. The count of 1 is the form itself, so no other top-level widget may be alive here.
    QVERIFY(QApplication::topLevelWidgets().size() == 1); // no dialog was created
}

void TstDialogWindow::answeredByKeys_data()
{
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<int>("key");
    // Keys and modifiers travel through the table as plain int and are cast back in
    // answeredByKeys().
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QChar>("answer");
    QTest::newRow("hot key N") << "&Yes &No" << int(Qt::Key_N) << 0 << QChar('N');
    QTest::newRow("hot key Y") << "&Yes &No" << int(Qt::Key_Y) << 0 << QChar('Y');
    QTest::newRow("hot key with Alt") << "&Yes &No" << int(Qt::Key_N) << int(Qt::AltModifier) << QChar('N');
    QTest::newRow("third button's hot key") << "&Yes &No &All" << int(Qt::Key_A) << 0 << QChar('A');
    QTest::newRow("hot key inside the word") << "Sa&ve E&xit" << int(Qt::Key_X) << 0 << QChar('X');
    QTest::newRow("Enter presses the first button") << "&Yes &No" << int(Qt::Key_Return) << 0 << QChar('Y');
    QTest::newRow("Escape answers as the close box") << "&Yes &No" << int(Qt::Key_Escape) << 0 << QChar('N');
    // Escape stands for button 2, which does not exist here, so the answer is a blank and not O.
    QTest::newRow("Escape on one button: blank") << "&Ok" << int(Qt::Key_Escape) << 0 << QChar(' ');
}

void TstDialogWindow::answeredByKeys()
{
    QFETCH(QString, buttons);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QChar, answer);
    whenDialogOpens<TDialogForm>([=](TDialogForm* dialog) {
        // Keys go to the widget that has the focus, as real typing would; the dialog itself is the
        // target only when nothing in it has the focus.
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    });
    QCOMPARE(
        ShowDialog(QStringLiteral("Confirmation"), QStringLiteral("?"), QStringLiteral("Proceed?"), buttons), answer);
}

void TstDialogWindow::answeredByClick()
{
    // The list counts from 0, so at(1) is "&No", the button that a script would press as number 2.
    whenDialogOpens<TDialogForm>([](TDialogForm* d) { QTest::mouseClick(d->buttons().at(1), Qt::LeftButton); });
    QCOMPARE(ShowDialog(QStringLiteral("Confirmation"), QStringLiteral("?"), QStringLiteral("Sure?"),
                 QStringLiteral("&Yes &No &All")),
        QChar('N'));
    // The close box: the second button's letter, a blank with one button.
    whenDialogOpens<TDialogForm>([](TDialogForm* d) { d->close(); });
    QCOMPARE(ShowDialog(QStringLiteral("Confirmation"), QStringLiteral("?"), QStringLiteral("Sure?"),
                 QStringLiteral("&Yes &No &All")),
        QChar('N'));
    // A null button list gives a dialog with one button, so closing it answers a blank.
    whenDialogOpens<TDialogForm>([](TDialogForm* d) { d->close(); });
    QCOMPARE(
        ShowDialog(QStringLiteral("Information"), QStringLiteral("I"), QStringLiteral("Done."), QString()), QChar(' '));
}

void TstDialogWindow::windowParts()
{
    QMainWindow main;
    main.setGeometry(100, 80, 800, 600);
    main.show();
    SetMainForm(&main);
    // The dialog may be gone once ShowDialog returns, so the drive copies what the checks need
    // into these variables.
    QString title;
    Qt::WindowFlags flags;
    QStringList captions;
    QString text;
    // Starts as true so that the later check for no icon passes only if the drive really ran and
    // found none.
    bool hasIcon = true;
    QPoint centre;
    whenDialogOpens<TDialogForm>([&](TDialogForm* d) {
        title = d->windowTitle();
        flags = d->windowFlags();
        for (QPushButton* b : d->buttons())
            captions << b->text();
        text = d->textLabel()->text();
        hasIcon = d->iconImage() != nullptr;
        centre = d->geometry().center();
        QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
    });
    ShowDialog(QString(), QString(), QStringLiteral("Error Opening Database.;Server Address: shop CENTERTEXT"),
        QStringLiteral("&Yes  &No"));
    // Must come before main goes out of scope, or later dialogs would use a dead window. It also
    // comes before the checks, because a failing QVERIFY returns from the function at once.
    SetMainForm(nullptr);

    QVERIFY(title.isEmpty());
    QVERIFY(!(flags & Qt::WindowTitleHint)); // no title bar without a caption
    QCOMPARE(captions, QStringList({ "&Yes", "&No" }));
    // The semicolon became a line break, and CENTERTEXT went away together with the blank before
    // it.
    QCOMPARE(text, QStringLiteral("Error Opening Database.\nServer Address: shop"));
    QVERIFY(!hasIcon);
    // Sums the horizontal and vertical distance between the two centres; a few pixels are allowed
    // for rounding when sizes are halved.
    QVERIFY2((centre - main.geometry().center()).manhattanLength() <= 4,
        qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                       .arg(centre.x())
                       .arg(centre.y())
                       .arg(main.geometry().center().x())
                       .arg(main.geometry().center().y())));

    whenDialogOpens<TDialogForm>([&](TDialogForm* d) {
        flags = d->windowFlags();
        // The image label must exist and also hold a picture. The type is passed as a small "h",
        // so this covers lower-case types too.
        hasIcon = d->iconImage() && !d->iconImage()->pixmap().isNull();
        d->close();
    });
    ShowDialog(QStringLiteral("Error"), QStringLiteral("h"), QStringLiteral("Bad."), QStringLiteral("&Ok"));
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(hasIcon);
}

void TstDialogWindow::inputDialogOnScreen()
{
    // Twelve blanks: an empty box twelve "W" wide; typed text and Enter answer OK.
    int boxWidth = 0;
    // Starts as a text the box never shows, so the later comparison with an empty string proves
    // that the box was read.
    QString startText = QStringLiteral("?");
    whenDialogOpens<TDialogForm>([&](TDialogForm* d) {
        boxWidth = d->inputBox()->width();
        startText = d->inputBox()->text();
        QTest::keyClicks(d->inputBox(), QStringLiteral("shop-server"));
        QTest::keyClick(d->inputBox(), Qt::Key_Return);
    });
    QString value(12, u' ');
    QVERIFY(InputDialog(
        QStringLiteral("Server Address"), QString(), QStringLiteral("Please Enter Server Address:"), value));
    QCOMPARE(value, QStringLiteral("shop-server"));
    QCOMPARE(startText, QString());
    QCOMPARE(boxWidth, QFontMetrics(DialogFont()).horizontalAdvance(QString(12, u'W')) + 8);

    // Escape cancels and leaves the value; letters go into the box (its text starts selected, so they
    // replace it), not to the buttons.
    whenDialogOpens<TDialogForm>([](TDialogForm* d) {
        // A failed check in here leaves only the lambda, not the test; the dialog then stays open
        // until whenDialogOpens closes it after 3 seconds.
        QCOMPARE(d->inputBox()->text(), QStringLiteral("shop-server"));
        // C is also the hot key of "&Cancel". While the box has the focus the letter has to land
        // in it and must not close the dialog.
        QTest::keyClicks(d->inputBox(), QStringLiteral("c"));
        QCOMPARE(d->inputBox()->text(), QStringLiteral("c"));
        QTest::keyClick(d->inputBox(), Qt::Key_Escape);
    });
    QVERIFY(!InputDialog(QStringLiteral("Server Address"), QStringLiteral("?"), QStringLiteral("Address:"), value));
    QCOMPARE(value, QStringLiteral("shop-server"));

    // The box takes text of any length.
    const QString longText(40000, u'x');
    value = longText;
    // A QLineEdit holds 32767 characters unless told otherwise, so 40000 would come back cut if
    // the dialog kept that limit. This also covers the keypad's Enter, where the first dialog used
    // Return.
    whenDialogOpens<TDialogForm>([](TDialogForm* d) { QTest::keyClick(d->inputBox(), Qt::Key_Enter); });
    QVERIFY(InputDialog(QStringLiteral("Notes"), QString(), QStringLiteral("Notes:"), value));
    QCOMPARE(value, longText);
}

void TstDialogWindow::errorBoxOnScreen()
{
    QString text;
    // ShowError opens a QMessageBox and not a TDialogForm, so the drive has to wait for that type.
    whenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    ShowError(QStringLiteral("Label file is damaged."), QString());
    // The null head becomes "Error." and stands as the first line of the box's text.
    QCOMPARE(text, QStringLiteral("Error.\nLabel file is damaged."));
}

QTEST_MAIN(TstDialogWindow)
#include "tst_dialogwindow.moc"
