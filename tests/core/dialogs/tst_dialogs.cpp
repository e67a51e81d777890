// The dialogs as logic, answered through the seam: which letter each button answers, how a message is
// turned into lines, what InputDialog does with its value, and the layout rules.
#include "DialogLayout.h"
#include "DialogText.h"
#include "Dialogs.h"
#include "ScriptedDialogAnswerer.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

// Runs dialog calls without a screen and checks both the answer that comes back and the request
// that was sent. In most tests a local ScriptedDialogAnswerer is created and loaded with answers
// first, because the dialog call takes its answer at once; the requests it recorded are then
// compared. One test creates no answerer, to see what an unanswered question gives. The layout
// tests skip the dialog calls: they fill a DialogRequest by hand, pass it to LayoutDialog and
// compare the rectangles with sums made from the metrics of the same font.
class TstDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void messageLines_data();
    void messageLines();
    void requestOfEachDialog();
    void inputDialog_data();
    void inputDialog();
    void noAnswererTakesTheCloseBox();

    void layoutOfButtonsAndText();
    void layoutOfInputDialog();
    void layoutLimitedByTheScreen();
};

void TstDialogs::answers_data()
{
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<int>("pressed"); // button number; 2 is also the close box
    QTest::addColumn<QChar>("answer");
    QTest::newRow("yes") << "&Yes &No" << 1 << QChar('Y');
    QTest::newRow("no") << "&Yes &No" << 2 << QChar('N');
    QTest::newRow("all, third button") << "&Yes &No &All" << 3 << QChar('A');
    QTest::newRow("no ampersand: first letter") << "Ok" << 1 << QChar('O');
    QTest::newRow("small letter upper-cased") << "cancel" << 1 << QChar('C');
    // Words are split at blanks before the ampersand is looked for, so button 2 is "E&xit" and its
    // letter is the x inside the word, upper-cased.
    QTest::newRow("ampersand inside the word") << "Sa&ve E&xit" << 2 << QChar('X');
    QTest::newRow("small hot key upper-cased") << "&save" << 1 << QChar('S');
    // There is no blank between the two captions, so this is one button with two ampersands, not
    // two buttons.
    QTest::newRow("first ampersand counts") << "&Print&Save" << 1 << QChar('P');
    QTest::newRow("empty list gives &OK") << "" << 1 << QChar('O');
    // The second blank must not produce an empty button between the two; otherwise number 2 would
    // be that empty one and N would move to number 3.
    QTest::newRow("double blanks between words") << "&Yes  &No" << 2 << QChar('N');
    QTest::newRow("French buttons") << "&Oui &Non" << 2 << QChar('N');
    QTest::newRow("close box of yes/no answers N") << "&Yes &No" << DialogReply::CloseBox << QChar('N');
    // The close box stands for button 2. With a single button there is no such button, so the
    // caller gets a blank rather than the letter of the only button.
    QTest::newRow("close box of one button: blank") << "&Ok" << DialogReply::CloseBox << QChar(' ');
    QTest::newRow("number past the buttons: blank") << "&Yes &No" << 3 << QChar(' ');
    QTest::newRow("eighth button") << "&1 &2 &3 &4 &5 &6 &7 &8 &9" << 8 << QChar('8');
    // Nine words are given but only eight become buttons, so pressing 9 behaves like any number
    // past the end. The row before shows that 8 still answers.
    QTest::newRow("ninth word has no button") << "&1 &2 &3 &4 &5 &6 &7 &8 &9" << 9 << QChar(' ');
}

void TstDialogs::answers()
{
    QFETCH(QString, buttons);
    QFETCH(int, pressed);
    QFETCH(QChar, answer);
    ScriptedDialogAnswerer user;
    user.pressButton(pressed);
    QCOMPARE(ShowDialog(QStringLiteral("Confirmation"), QStringLiteral("?"), QStringLiteral("Sure?"), buttons), answer);
    QCOMPARE(user.requests().size(), 1);
    // A longer button list must be cut before it reaches the answerer, not only ignored when the
    // answer is worked out.
    QVERIFY(user.requests().front().buttons.size() <= MaxDialogButtons);
}

void TstDialogs::messageLines_data()
{
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("semicolon") << "Transaction not posted;Try again"
                               << QStringList { "Transaction not posted", "Try again" };
    QTest::newRow("CR LF") << "one\r\ntwo" << QStringList { "one", "two" };
    // CR and LF in either order count as one break, so this gives two lines without an empty one
    // between them.
    QTest::newRow("LF CR") << "one\n\rtwo" << QStringList { "one", "two" };
    QTest::newRow("LF") << "one\ntwo" << QStringList { "one", "two" };
    QTest::newRow("CR") << "one\rtwo" << QStringList { "one", "two" };
    QTest::newRow("empty line between") << "one\r\n\r\ntwo" << QStringList { "one", "", "two" };
    // The first LF stands alone because another LF follows it; the second LF pairs with the CR.
    // That makes two breaks and one empty line, where counting each character would give three
    // breaks.
    QTest::newRow("LF LF CR") << "a\n\n\rb" << QStringList { "a", "", "b" };
    QTest::newRow("CENTERTEXT removed") << "Please wait CENTERTEXT" << QStringList { "Please wait" };
    QTest::newRow("centertext in any case") << "Done CenterText;now" << QStringList { "Done", "now" };
    // What is removed is the word together with the blank before it: "a" and " b CENTERTEXT" are
    // left and join to "a b CENTERTEXT".
    QTest::newRow("only the first CENTERTEXT") << "a CENTERTEXT b CENTERTEXT" << QStringList { "a b CENTERTEXT" };
    QTest::newRow("needs its blank") << "CENTERTEXT" << QStringList { "CENTERTEXT" };
    // Empty text is one empty line, not zero lines, so the height check in messageLines still
    // expects one line height.
    QTest::newRow("empty text") << "" << QStringList { "" };
}

void TstDialogs::messageLines()
{
    QFETCH(QString, msg);
    QFETCH(QStringList, lines);
    ScriptedDialogAnswerer user;
    user.press('O');
    QCOMPARE(ShowDialog(QStringLiteral("Error"), QStringLiteral("H"), msg, QStringLiteral("&Ok")), QChar('O'));
    QCOMPARE(user.requests().front().lines(), lines);
    // The layout sees the lines: one line height each.
    const DialogLayout l = LayoutDialog(user.requests().front(), QFontMetrics(DialogFont()), QSize(1280, 1024));
    QCOMPARE(l.textHeight, lines.size() * QFontMetrics(DialogFont()).height());
    // The plain message box breaks its lines alike.
    user.setAcknowledgeMessages(true);
    ShowMessage(msg);
    // The answerer keeps all requests of this test in order, so the ShowDialog above is number 0
    // and this message is number 1.
    QCOMPARE(user.requests().at(1).lines(), lines);
}

void TstDialogs::requestOfEachDialog()
{
    // ShowInfo is given no caption; the request checked below carries this display name instead.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("KvelLbl"));
    ScriptedDialogAnswerer user;
    // Answers are used in the order queued: N for the question, then button 1 for the information
    // and button 1 for the error.
    user.press('N').pressButton(1).pressButton(1);

    QCOMPARE(ShowDialog(QStringLiteral("  \tConfirmation "), QStringLiteral("?"),
                 QStringLiteral("Do you wish to save?"), QStringLiteral("&Yes &No")),
        QChar('N'));
    ShowInfo(QStringLiteral("Backup complete."));
    // A null head asks for the standard caption "Error.", while the empty but non-null head passed
    // further down is kept as it is. Code that tests isEmpty() instead of isNull() would mix up
    // the two.
    ShowError(QStringLiteral("Label file is damaged."), QString());
    // With messages acknowledged, only the question takes the queued answer.
    user.setAcknowledgeMessages(true);
    user.press('Y');
    ShowError(QStringLiteral("Transaction not posted."), QStringLiteral(""));
    ShowInfo(QStringLiteral("Done."));
    QCOMPARE(ShowDialog(QStringLiteral("Confirmation"), QStringLiteral("?"), QStringLiteral("Continue?"),
                 QStringLiteral("&Yes &No")),
        QChar('Y'));

    // Three dialogs before acknowledging and three after: acknowledged messages use up no queued
    // answer but are still recorded.
    QCOMPARE(user.requests().size(), 6);
    QCOMPARE(user.requests().at(3).caption, QString("")); // an empty head stays empty
    QCOMPARE(user.unexpected(), 0);
    const DialogRequest& question = user.requests().at(0);
    QCOMPARE(question.kind, DialogKind::Message);
    QCOMPARE(question.caption, QStringLiteral("Confirmation ")); // leading blanks go, trailing stay
    QCOMPARE(question.dlgType, QStringLiteral("?"));
    QCOMPARE(question.buttons, QStringList({ "&Yes", "&No" }));
    QVERIFY(question.sound);

    const DialogRequest& info = user.requests().at(1);
    QCOMPARE(info.caption, QStringLiteral("KvelLbl"));
    QCOMPARE(info.dlgType, QStringLiteral("I"));
    QCOMPARE(info.buttons, QStringList({ "Ok" }));
    QCOMPARE(info.text, QStringLiteral("Backup complete."));

    const DialogRequest& error = user.requests().at(2);
    QCOMPARE(error.kind, DialogKind::Error);
    QCOMPARE(error.caption, QStringLiteral("Error."));
    QCOMPARE(error.text, QStringLiteral("Label file is damaged."));
}

void TstDialogs::inputDialog_data()
{
    QTest::addColumn<QString>("value");
    // inputDialog() turns this word into a call on the answerer; anything but "type:", "ok" and
    // "cancel" is taken as the close box.
    QTest::addColumn<QString>("answer"); // "type:<text>", "ok", "cancel", "close"
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("valueAfter");
    QTest::newRow("typed and OK") << "server1"
                                  << "type:10.0.0.7:16000" << true << "10.0.0.7:16000";
    // The box starts with the trimmed value, so OK without typing still changes the caller's
    // string from "  server1 " to "server1".
    QTest::newRow("OK keeps the trimmed text") << "  server1 "
                                               << "ok" << true << "server1";
    QTest::newRow("cancel leaves the value") << "  server1 "
                                             << "cancel" << false << "  server1 ";
    QTest::newRow("close box leaves the value") << "server1"
                                                << "close" << false << "server1";
    QTest::newRow("twelve blanks cancelled") << QString(12, u' ') << "cancel" << false << QString(12, u' ');
    // Clearing the box and accepting is a valid answer: the result is true and the old value "x"
    // is replaced by an empty string.
    QTest::newRow("empty typed text") << "x"
                                      << "type:" << true << "";
}

void TstDialogs::inputDialog()
{
    QFETCH(QString, value);
    QFETCH(QString, answer);
    QFETCH(bool, result);
    QFETCH(QString, valueAfter);
    ScriptedDialogAnswerer user;
    if (answer.startsWith(QLatin1String("type:")))
        user.enter(answer.mid(5));
    else if (answer == QLatin1String("ok"))
        user.press('O');
    else if (answer == QLatin1String("cancel"))
        user.press('C');
    else
        user.closeBox();
    // InputDialog may write to its argument, so it gets a copy; the original is needed below for
    // the checks on the request.
    QString v = value;
    QCOMPARE(
        InputDialog(QStringLiteral("Server Address"), QString(), QStringLiteral("Please Enter Server Address:"), v),
        result);
    QCOMPARE(v, valueAfter);
    const DialogRequest& r = user.requests().front();
    QCOMPARE(r.kind, DialogKind::Input);
    QCOMPARE(r.value, value.trimmed());
    // The width comes from the untrimmed value: "  server1 " shows 7 characters but asks for a box
    // 10 wide. This lets a caller size an empty box by passing blanks.
    QCOMPARE(r.valueWidthChars, value.size());
    QCOMPARE(r.buttons, QStringList({ "&OK", "&Cancel" }));
    QVERIFY(!r.sound);
}

void TstDialogs::noAnswererTakesTheCloseBox()
{
    // This program links no screen dialogs: an unanswered question counts as closed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no one to answer"));
    // No answerer exists in this test. The warning announced above must really appear, since QTest
    // fails a test whose ignored message never comes.
    QCOMPARE(ShowDialog(QStringLiteral("Confirmation"), QStringLiteral("?"), QStringLiteral("Delete?"),
                 QStringLiteral("&Yes &No")),
        QChar('N'));
}

void TstDialogs::layoutOfButtonsAndText()
{
    // Expected sizes are computed from the font the dialogs use, so the checks hold whatever font
    // the machine supplies.
    const QFontMetrics fm(DialogFont());
    const QSize screen(1280, 1024);
    DialogRequest r;
    r.caption = QStringLiteral("Confirmation");
    r.dlgType = QStringLiteral("?");
    r.text = QStringLiteral("Do you wish to save?;Changes to this item are lost otherwise.");
    r.buttons = QStringList { QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&All") };
    const DialogLayout l = LayoutDialog(r, fm, screen);

    // Two blanks are added on each side of the longest line and measured with it, which leaves a
    // margin that grows with the font.
    const int textWidth = fm.horizontalAdvance(QStringLiteral("  Changes to this item are lost otherwise.  "));
    QCOMPARE(l.textWidth, textWidth);
    QCOMPARE(l.icon, QRect(10, 10, 32, 32));
    QCOMPARE(l.buttonWidth, 75); // short captions: the least width
    QCOMPARE(l.buttonHeight, fm.height() + 10);
    // Client: icon + text + 10, then + 20; text centred but never over the icon.
    QCOMPARE(l.client.width(), 32 + textWidth + 10 + 20);
    // 52 is the icon's left edge 10, its width 32 and a gap of 10. Here the client is textWidth +
    // 62 wide, so centring would give 31 and the icon limit decides.
    QCOMPARE(l.label.left(), std::max(52, (l.client.width() - textWidth) / 2));
    // The taller of text and icon counts. The 40 is four gaps of 10: above the text, between text
    // and line, between line and buttons, and below the buttons.
    QCOMPARE(l.client.height(), std::max(2 * fm.height(), 32) + 40 + l.buttonHeight);
    // One row at the right, 5 apart, the last 5 from the edge, 10 above the bottom, the line 10 above.
    QCOMPARE(l.buttons.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(l.buttons[i].width(), 75);
        QCOMPARE(l.buttons[i].top(), l.client.height() - l.buttonHeight - 10);
        // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge
        // before the gap of 5.
        if (i > 0)
            QCOMPARE(l.buttons[i].left(), l.buttons[i - 1].right() + 1 + 5);
    }
    QCOMPARE(l.buttons.back().right() + 1, l.client.width() - 5);
    QCOMPARE(l.bevel, QRect(5, l.client.height() - l.buttonHeight - 20, l.client.width() - 10, 2));

    // Without an icon no room is kept for one; a long caption widens the dialog; long button captions
    // widen every button alike.
    r.dlgType = QStringLiteral("x");
    r.caption = QString(80, u'M');
    r.buttons = QStringList { QStringLiteral("&Yes"), QStringLiteral("&Remove-everything") };
    const DialogLayout m = LayoutDialog(r, fm, screen);
    QVERIFY(m.icon.isNull());
    QCOMPARE(m.client.width(), fm.horizontalAdvance(r.caption) + 20);
    QCOMPARE(m.label.left(), std::max(20, (m.client.width() - textWidth) / 2));
    // The ampersand is dropped before measuring, and a "W" on each side serves as padding. The
    // widest caption sets the width of both buttons.
    QCOMPARE(m.buttonWidth, fm.horizontalAdvance(QStringLiteral("WRemove-everythingW")));
    QCOMPARE(m.buttons[0].width(), m.buttonWidth);
    // With no icon, the minimum height of 32 no longer applies and the text height alone counts.
    QCOMPARE(m.client.height(), 2 * fm.height() + 40 + m.buttonHeight);
}

void TstDialogs::layoutOfInputDialog()
{
    const QFontMetrics fm(DialogFont());
    DialogRequest r;
    r.kind = DialogKind::Input;
    r.caption = QStringLiteral("Server Address");
    r.text = QStringLiteral("Please Enter Server Address:");
    r.buttons = QStringList { QStringLiteral("&OK"), QStringLiteral("&Cancel") };
    r.valueWidthChars = 12; // twelve blanks: an empty box twelve "W" wide
    const DialogLayout l = LayoutDialog(r, fm, QSize(1280, 1024));
    const int boxWidth = fm.horizontalAdvance(QString(12, u'W')) + 8;
    QCOMPARE(l.input.width(), boxWidth);
    QCOMPARE(l.input.height(), fm.height() + 8);
    QCOMPARE(l.input.left(), (l.client.width() - boxWidth) / 2);
    // The box sits below one line of text: 10 above the text, the line itself, and 10 between text
    // and box.
    QCOMPARE(l.input.top(), 10 + fm.height() + 10);
    // This holds as long as "WCancelW" is at least 75 wide in the dialog font; below that the
    // least button width would apply.
    QCOMPARE(l.buttonWidth, fm.horizontalAdvance(QStringLiteral("WCancelW")));
    QCOMPARE(l.buttons.size(), 2);
    QVERIFY(l.client.width() >= boxWidth + 20);
    // Compared with a message of one line, the height grows by the box and one more gap of 10.
    QCOMPARE(l.client.height(), fm.height() + 40 + l.buttonHeight + l.input.height() + 10);
}

void TstDialogs::layoutLimitedByTheScreen()
{
    const QFontMetrics fm(DialogFont());
    const QSize screen(640, 200);
    DialogRequest r;
    r.dlgType = QStringLiteral("H");
    // The first line is wider than the screen, and the 14 lines together are too tall for 200
    // pixels, so both limits are reached.
    r.text = QString(300, u'x') + QStringLiteral(";a;b;c;d;e;f;g;h;i;j;k;l;m");
    r.buttons = QStringList { QStringLiteral("&Ok") };
    const DialogLayout l = LayoutDialog(r, fm, screen);
    // 62 is what the layout adds around text that has an icon: 32 for the icon, 10 beside it and
    // 20 for the margins. Text cut to 578 therefore fills the 640 exactly.
    QCOMPARE(l.textWidth, 640 - 62);
    QCOMPARE(l.client.width(), 640);
    QVERIFY(l.verticalScroll);
    QCOMPARE(l.windowHeight, 200);
    // Only the first 254 characters are measured: a long last line does not widen the text.
    r.dlgType.clear();
    r.text = QString(254, u'i') + QStringLiteral(";") + QString(200, u'W');
    // The screen is made 10000 wide so that its limit cannot hide the result. The 254 narrow
    // letters use up the measured part, and the 200 wide ones after the semicolon must not count.
    QCOMPARE(LayoutDialog(r, fm, QSize(10000, 1000)).textWidth,
        fm.horizontalAdvance(QStringLiteral("  ") + QString(254, u'i') + QStringLiteral("  ")));
}

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
