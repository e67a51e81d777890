// The library's windows, opened offscreen and answered through the modal window hook: what they show,
// where they stand, and what they hand back.
#include "LibraryWindows.h"
#include "dUtils06.h"

#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// The caller's window: 600 x 400 at (100, 100).
const QRect Caller(100, 100, 600, 400);

// The top left corner that puts a window of this size in the middle of Caller. For 300 x 160 that
// is x = 100 + 300 / 2 = 250 and y = 100 + 240 / 2 = 220. Position and size are written out again
// here, so they must change together with Caller.
QPoint centred(QSize size)
{
    return QPoint(100 + (600 - size.width()) / 2, 100 + (400 - size.height()) / 2);
}

// What a message box showed, copied while it was open, so that a test can compare it after the
// routine has returned.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// Answers every message box by pressing the given key or button, remembering what it showed.
ModalWindowHook answerBoxes(QList<SeenBox>& seen, QMessageBox::StandardButton press)
{
    // The list is held by reference and must outlive the boxes that the hook answers; the button
    // is copied.
    return [&seen, press](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // Another kind of dialog is closed at once, because an unanswered modal window would hang
        // the test. Nothing is recorded, so the test's count of boxes then fails.
        if (!box) {
            dialog->reject();
            return;
        }
        // Recorded before the press, since the press closes the box.
        seen << SeenBox{box->windowTitle(), box->text(), box->icon(), int(box->buttons().size())};
        // Escape stands for the key, not for a button in the box, so looking it up with button()
        // would give null. Any other value must name a button the box really has.
        if (press == QMessageBox::Escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(press)->click();
    };
}

}  // namespace

// A modal routine does not return until its window closes, so each test of one first sets a hook,
// which gets the open dialog, reads or drives its widgets and closes it. The hook copies what it
// saw into the test's local variables, and the comparisons follow once the routine has returned.
// Widgets are found by object name, so those names are part of what is tested. The message and
// progress windows are not modal: they come back as pointers, and the test deletes them.
class TstLibraryWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void messageBoxes_data();
    void messageBoxes();
    void longHeadIsCut();
    void inputText_data();
    void inputText();
    void inputTextWindow();
    void inputValue_data();
    void inputValue();
    void messageForm();
    void progressForm_data();
    void progressForm();
    void memoHandsBackEdits_data();
    void memoHandsBackEdits();
    void memoSavesToATextFile();
    void memoPrintWithoutPrinterShowsTheError();
    void fullPicture();
    void unreadablePictureShowsMessageAndAborts();
    void windowPrintArea_data();
    void windowPrintArea();
    void printsTheWindowImageOnAPrinter();
    void screenColors();
    void negativeTextColourRecoloursOnlyTheWindow();
    void selectedTextOfTheFocusedEditor();
};

void TstLibraryWindows::cleanup()
{
    // Runs after each test, failed ones included. The hooks hold references to local variables of
    // the test that set them, so none may stay for the next one.
    SetModalWindowHook({});
}

void TstLibraryWindows::messageBoxes_data()
{
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("head");
    QTest::addColumn<int>("press");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("result");
    // Without a head, an error puts "Error." on the first line and an information "Information".
    // Both routines return nothing, so the expected result is the 0 that answer starts with.
    QTest::newRow("error, no head") << "Error" << QString() << int(QMessageBox::Ok) << "Error.\nDisk full"
                                    << int(QMessageBox::Critical) << 1 << 0;
    QTest::newRow("information, no head") << "Info" << QString() << int(QMessageBox::Ok) << "Information\nDisk full"
                                          << int(QMessageBox::Information) << 1 << 0;
    QTest::newRow("information, head") << "Info" << "Backup" << int(QMessageBox::Ok) << "Backup\nDisk full"
                                       << int(QMessageBox::Information) << 1 << 0;
    // The answers are numbers: 6 for yes and 7 for no.
    QTest::newRow("warning, yes") << "Warning" << "Stock" << int(QMessageBox::Yes) << "Stock\nDisk full"
                                  << int(QMessageBox::Warning) << 2 << 6;
    QTest::newRow("warning, no") << "Warning" << "Stock" << int(QMessageBox::No) << "Stock\nDisk full"
                                 << int(QMessageBox::Warning) << 2 << 7;
    // A warning has no default head: its first line stays empty, but the line break is still
    // there.
    QTest::newRow("warning, no head") << "Warning" << QString() << int(QMessageBox::Yes) << "\nDisk full"
                                      << int(QMessageBox::Warning) << 2 << 6;
    QTest::newRow("confirm, yes") << "Confirm" << "Stock" << int(QMessageBox::Yes) << "Stock\nDisk full"
                                  << int(QMessageBox::Question) << 2 << 6;
    // Escape counts as no, so leaving the question open-ended never confirms it.
    QTest::newRow("confirm, escape") << "Confirm" << "Stock" << int(QMessageBox::Escape) << "Stock\nDisk full"
                                     << int(QMessageBox::Question) << 2 << 7;
}

void TstLibraryWindows::messageBoxes()
{
    QFETCH(QString, routine);
    QFETCH(QString, head);
    QFETCH(int, press);
    QFETCH(QString, text);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, result);
    QList<SeenBox> seen;
    SetModalWindowHook(answerBoxes(seen, QMessageBox::StandardButton(press)));
    const QString msg = QStringLiteral("Disk full");
    int answer = 0;
    if (routine == QLatin1String("Error"))
        ErrorMessage(msg, head);
    else if (routine == QLatin1String("Info"))
        InfoMessage(msg, head);
    else if (routine == QLatin1String("Warning"))
        answer = dWarningMessage(msg, head);
    else
        answer = dConfirmMessage(msg, head);
    // Exactly one box may appear, and seen[0] below needs it to exist.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].text, text);
    QCOMPARE(int(seen[0].icon), icon);
    QCOMPARE(seen[0].buttons, buttons);
    QCOMPARE(answer, result);
}

void TstLibraryWindows::longHeadIsCut()
{
    QList<SeenBox> seen;
    SetModalWindowHook(answerBoxes(seen, QMessageBox::Ok));
    InfoMessage(QStringLiteral("m"), QString(300, QLatin1Char('h')));
    QCOMPARE(seen.size(), 1);
    // Only the head is cut, from 300 to 255 characters; the line break and the message follow in
    // full.
    QCOMPARE(seen[0].text, QString(255, QLatin1Char('h')) + QStringLiteral("\nm"));
}

void TstLibraryWindows::inputText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("text");
    QTest::newRow("ok") << "New name" << "BtnOk" << 20 << true << "New name";
    QTest::newRow("enter") << "New name" << "Enter" << 20 << true << "New name";
    // Cancel and Escape return false and leave the caller's text as it was, although the edit
    // already held the new one.
    QTest::newRow("cancel") << "New name" << "BtnCancel" << 20 << false << "Old";
    QTest::newRow("escape") << "New name" << "Escape" << 20 << false << "Old";
    // The edit stops taking characters at maxLen, so the last three of the eight keys have no
    // effect.
    QTest::newRow("at most maxLen") << "ABCDEFGH" << "BtnOk" << 5 << true << "ABCDE";
}

void TstLibraryWindows::inputText()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(int, maxLen);
    QFETCH(bool, result);
    QFETCH(QString, text);
    SetModalWindowHook([&](QDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("Edit"));
        // The edit opens with the caller's text, and the typed keys would otherwise be added to
        // it.
        edit->clear();
        QTest::keyClicks(edit, typed);
        // The keys go to the edit, where a user's focus would be, which shows that they reach the
        // dialog from there.
        if (button == QLatin1String("Enter"))
            QTest::keyClick(edit, Qt::Key_Return);
        else if (button == QLatin1String("Escape"))
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            dialog->findChild<QPushButton*>(button)->click();
    });
    // Serves as both input and output: it is the starting text, and it changes only when the
    // dialog is confirmed.
    QString value = QStringLiteral("Old");
    QCOMPARE(DisplayInputTextForm(Caller, value, QStringLiteral("Rename"), QStringLiteral("New name:"), maxLen, false),
             result);
    QCOMPARE(value, text);
}

void TstLibraryWindows::inputTextWindow()
{
    // Filled inside the hook, because the dialog's widgets are not to be relied on after the
    // routine returns.
    QString caption, prompt, start, ok, cancel;
    QSize size;
    QPoint pos;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    SetModalWindowHook([&](QDialog* dialog) {
        caption = dialog->windowTitle();
        size = dialog->size();
        pos = dialog->pos();
        prompt = dialog->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("Edit"));
        start = edit->text();
        echo = edit->echoMode();
        ok = dialog->findChild<QPushButton*>(QStringLiteral("BtnOk"))->text();
        cancel = dialog->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->text();
        dialog->reject();
    });
    QString value = QStringLiteral("secret");
    // The last argument asks for a masked edit. Closing by reject makes the routine return false.
    QVERIFY(!DisplayInputTextForm(Caller, value, QStringLiteral("Password"), QStringLiteral("Enter the password:"),
                                  10, true));
    QCOMPARE(caption, QStringLiteral("Password"));
    QCOMPARE(prompt, QStringLiteral("Enter the password:"));
    // text() gives the real characters even when the edit shows them masked.
    QCOMPARE(start, QStringLiteral("secret"));
    QCOMPARE(echo, QLineEdit::Password);
    QCOMPARE(ok, QStringLiteral("Ok"));
    QCOMPARE(cancel, QStringLiteral("Cancel"));
    QCOMPARE(size, QSize(300, 160));
    QCOMPARE(pos, centred(QSize(300, 160)));
}

void TstLibraryWindows::inputValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("expectedRaw");
    // The raw value counts ten-thousandths, so 12.5 is 125000.
    QTest::newRow("percentage") << 1 << 0.0 << "12.5" << qint64(125000);
    // Keys are checked one at a time: 1 and 15 are accepted, 150 would pass 100 and its last key
    // is refused, so 15 remains.
    QTest::newRow("percentage above 100 refused") << 1 << 0.0 << "150" << qint64(150000);
    // For kind 0, a maximum of 0 means no limit.
    QTest::newRow("no maximum when 0") << 0 << 0.0 << "123456.78" << qint64(1234567800);
    // 7 is accepted and 75 is above 50, so the 5 is refused and 7 remains.
    QTest::newRow("maximum") << 0 << 50.0 << "75" << qint64(70000);
    // The fifth decimal is not taken at all; rounding would have given 12346.
    QTest::newRow("four decimals") << 0 << 0.0 << "1.23456" << qint64(12345);
    // The same maximum and keys as two rows above, but kind 2 does not apply the maximum.
    QTest::newRow("other kind, no maximum") << 2 << 50.0 << "75" << qint64(750000);
}

void TstLibraryWindows::inputValue()
{
    QFETCH(int, kind);
    QFETCH(double, maxValue);
    QFETCH(QString, typed);
    QFETCH(qint64, expectedRaw);
    QString shown;
    SetModalWindowHook([&](QDialog* dialog) {
        auto* edit = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("Edit"));
        shown = edit->text();
        // The selection leaves out a suffix such as the percent sign, so typing replaces just the
        // number.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        dialog->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
    });
    // 200 cents are 2.00, which a percentage shows as "2.00%".
    Currency value = Currency::fromCents(200);
    QVERIFY(DisplayInputValueForm(Caller, value, QStringLiteral("Discount"), QStringLiteral("Discount:"), maxValue,
                                  kind));
    if (kind == 1)
        QCOMPARE(shown, QStringLiteral("2.00%"));
    QCOMPARE(value.raw(), expectedRaw);
}

void TstLibraryWindows::messageForm()
{
    // Returns at once with the window already showing, so no hook is needed; the window stays
    // until the caller deletes it.
    QWidget* box = DisplayMessageForm(Caller, QStringLiteral("Please wait..."));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->size(), QSize(320, 70));
    QCOMPARE(box->pos(), centred(QSize(320, 70)));
    QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(box->palette().color(QPalette::Window), QColor(0x00, 0x80, 0x00));
    // Asked for without a name, so this takes the first label found in the window.
    auto* label = box->findChild<QLabel*>();
    QCOMPARE(label->text(), QStringLiteral("Please wait..."));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    QVERIFY(label->font().bold());
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    delete box;
}

void TstLibraryWindows::progressForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("subText");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("designHeight");
    QTest::newRow("text") << "Backing up" << "" << "Backing up" << 110;
    // With no text, the label falls back on the caption.
    QTest::newRow("empty text shows caption") << "" << "" << "Backup" << 110;
    // A sub text adds a second label and makes the window 10 units higher.
    QTest::newRow("sub text") << "Backing up" << "KvelItm" << "Backing up" << 120;
}

void TstLibraryWindows::progressForm()
{
    QFETCH(QString, text);
    QFETCH(QString, subText);
    QFETCH(QString, shown);
    QFETCH(int, designHeight);
    QProgressBar* bar = DisplayProgreassForm(Caller, QStringLiteral("Backup"), text, subText);
    QVERIFY(bar);
    // A QPointer turns null by itself when its object is destroyed, which lets the last check see
    // that the bar is gone.
    QPointer<QProgressBar> alive(bar);
    QWidget* window = bar->window();
    // window() would return the bar itself if it had no parent; it must sit inside a window of its
    // own.
    QVERIFY(window != bar);
    QVERIFY(window->isVisible());
    // The window only reports progress, so it takes no input.
    QVERIFY(!window->isEnabled());
    QCOMPARE(window->windowTitle(), QStringLiteral("Backup"));
    // The height follows the screen's vertical resolution while the width stays at 380: 110 is 110
    // at 96 dots per inch, and 137.5, rounded to 138, at 120.
    const int height = qRound(designHeight * window->screen()->logicalDotsPerInchY() / 96.0);
    QCOMPARE(window->size(), QSize(380, height));
    auto* label = window->findChild<QLabel*>(QStringLiteral("Label"));
    QCOMPARE(label->text(), shown);
    QCOMPARE(label->pos(), QPoint(60, 10));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    auto* sub = window->findChild<QLabel*>(QStringLiteral("SubLabel"));
    // The second label must be missing, not merely empty, when there is no sub text.
    QCOMPARE(sub != nullptr, !subText.isEmpty());
    if (sub)
        QCOMPARE(sub->text(), subText);
    QCOMPARE(bar->geometry(), QRect(60, 40, 300, 30));
    QCOMPARE(bar->palette().color(QPalette::Highlight), QColor(0, 255, 0));
    bar->setValue(40);
    // The bar writes its value as a share of its range, so 40% also shows that the range has 100
    // steps.
    QCOMPARE(bar->text(), QStringLiteral("40%"));
    delete window;  // the caller frees the window, and the bar with it
    QVERIFY(alive.isNull());
}

void TstLibraryWindows::memoHandsBackEdits_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("editable") << false << QStringList{"first", "second", "third"};
    // The same keys are sent in both rows; a read-only memo ignores them and the lines come back
    // unchanged.
    QTest::newRow("read-only") << true << QStringList{"first", "second"};
}

void TstLibraryWindows::memoHandsBackEdits()
{
    QFETCH(bool, readOnly);
    QFETCH(QStringList, expected);
    QString caption;
    QSize size;
    SetModalWindowHook([&](QDialog* dialog) {
        auto* memo = qobject_cast<TMemoDialog*>(dialog);
        // Inside the lambda a failed QVERIFY leaves only the lambda, not the test function.
        QVERIFY(memo);
        caption = memo->windowTitle();
        size = memo->size();
        // Return must be pressed at the end of the text, or it would split an existing line.
        memo->Memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo->Memo, Qt::Key_Return);
        QTest::keyClicks(memo->Memo, QStringLiteral("third"));
        // Escape closes the memo without discarding anything: the edited lines are still handed
        // back.
        QTest::keyClick(memo, Qt::Key_Escape);
    });
    QStringList lines{QStringLiteral("first"), QStringLiteral("second")};
    DisplayMemoForm(Caller, QStringLiteral("Notes"), lines, readOnly);
    QCOMPARE(caption, QStringLiteral("Notes"));
    QCOMPARE(size, QSize(700, 500));
    QCOMPARE(lines, expected);
}

void TstLibraryWindows::memoSavesToATextFile()
{
    QTemporaryDir dir;
    // Chosen without an ending, so that the file found below shows that the dialog added ".txt".
    const QString chosen = dir.filePath(QStringLiteral("notes"));
    // The hook is entered a second time from within itself: the click on BtnSave opens the file
    // dialog, and that dialog is answered before the click returns and BtnExit is pressed.
    SetModalWindowHook([&](QDialog* dialog) {
        if (auto* memo = qobject_cast<TMemoDialog*>(dialog)) {
            memo->BtnSave->click();
            memo->BtnExit->click();
        } else if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            QCOMPARE(files->defaultSuffix(), QStringLiteral("txt"));
            files->selectFile(chosen);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(files, "accept");
        }
    });
    QStringList lines{QStringLiteral("Item ABC"), QStringLiteral("Qty 3")};
    DisplayMemoForm(Caller, QStringLiteral("Notes"), lines, true);
    QFile file(chosen + QStringLiteral(".txt"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    // The last line gets a line break too.
    QCOMPARE(file.readAll(), QByteArray("Item ABC\nQty 3\n"));
}

void TstLibraryWindows::memoPrintWithoutPrinterShowsTheError()
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a printer; printing without one cannot be shown here");
    QStringList seen;
    SetModalWindowHook([&](QDialog* dialog) {
        if (auto* memo = qobject_cast<TMemoDialog*>(dialog)) {
            // The error box opens and is answered inside this click, in a nested call of the hook;
            // the memo is still open afterwards and is then closed.
            memo->BtnPrint->click();
            memo->BtnExit->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen << box->text();
            box->accept();
        }
    });
    QStringList lines{QStringLiteral("x")};
    DisplayMemoForm(Caller, QStringLiteral("Notes"), lines, true);
    // The first line is the default head of an error. Comparing whole lists also shows that there
    // was just one box.
    QCOMPARE(seen, QStringList{QStringLiteral("Error.\nThere is no printer to print on.")});
}

void TstLibraryWindows::fullPicture()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("item.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path));
    QString caption;
    QSize size;
    QPoint pos;
    // Tells the two calls below apart: the second must leave the count at 1.
    int calls = 0;
    SetModalWindowHook([&](QDialog* dialog) {
        ++calls;
        caption = dialog->windowTitle();
        size = dialog->size();
        pos = dialog->pos();
        dialog->accept();
    });
    DisplayFullPicture(Caller, path);
    QCOMPARE(calls, 1);
    QCOMPARE(caption, path);
    // The window takes the picture's own size, without scaling or margins.
    QCOMPARE(size, QSize(40, 30));
    QCOMPARE(pos, centred(QSize(40, 30)));
    DisplayFullPicture(Caller, QString());  // no file name: nothing shows
    QCOMPARE(calls, 1);
}

void TstLibraryWindows::unreadablePictureShowsMessageAndAborts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing writes the buffered bytes to disk before the picture is loaded.
    file.close();
    QList<SeenBox> seen;
    SetModalWindowHook(answerBoxes(seen, QMessageBox::Ok));
    // The routine first shows its box, which the hook answers, and then raises EAbort, so its
    // caller does not go on as if a picture had been shown.
    QVERIFY_THROWS_EXCEPTION(EAbort, DisplayFullPicture(Caller, path));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].icon, QMessageBox::Information);
    // The first line comes from the image loader and is only checked for not being empty; the
    // second is the library's own text.
    const QStringList lines = seen[0].text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QVERIFY(!lines[0].isEmpty());  // the loader's own error text
    QCOMPARE(lines[1], path + QStringLiteral(" is not a valid picture file."));
}

void TstLibraryWindows::windowPrintArea_data()
{
    QTest::addColumn<QSize>("form");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QRect>("expected");
    // The form is scaled to the page's width: 1000 / 400 = 2.5, and 300 x 2.5 = 750.
    QTest::newRow("portrait page: page-wide") << QSize(400, 300) << QSize(1000, 2000) << QRect(0, 0, 1000, 750);
    // Scaled to the page's height: 1000 / 300 times 400 is 1333.3, cut to whole units as 1333.
    QTest::newRow("landscape page: page-high") << QSize(400, 300) << QSize(2000, 1000) << QRect(0, 0, 1333, 1000);
    // Equal sides count as landscape: the height fills the page, and 300 x 1000 / 600 = 500.
    QTest::newRow("square page: page-high") << QSize(300, 600) << QSize(1000, 1000) << QRect(0, 0, 500, 1000);
    QTest::newRow("half rounds to even") << QSize(4, 1) << QSize(1000, 1002) << QRect(0, 0, 1000, 250);
    // A form without width has no proportion to keep, so the area is empty.
    QTest::newRow("empty form") << QSize(0, 300) << QSize(1000, 2000) << QRect();
}

void TstLibraryWindows::windowPrintArea()
{
    QFETCH(QSize, form);
    QFETCH(QSize, page);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPrintArea(form, page), expected);
}

void TstLibraryWindows::printsTheWindowImageOnAPrinter()
{
    QTemporaryDir dir;
    QWidget form;
    form.setWindowTitle(QStringLiteral("Item File"));
    form.resize(400, 300);
    new QLabel(QStringLiteral("ABC"), &form);
    QPrinter printer(QPrinter::HighResolution);
    // Writing to a PDF file lets the printing code run on a machine without a printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("window.pdf")));
    PrintActiveWindow(&form, printer);
    QFile pdf(printer.outputFileName());
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // The character after "/Page" tells a page from the "/Pages" node that groups them. The three
    // counts together must find one page.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
    // With a printer present this part is left out, as the call would really print.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        try {
            PrintActiveWindow(&form);
            // Reached only when the call did not raise, which is the failure being looked for.
            QFAIL("printing without a printer reported nothing");
        } catch (const Exception& e) {
            QCOMPARE(e.message(), QStringLiteral("There is no printer to print on."));
        }
    }
}

void TstLibraryWindows::screenColors()
{
    QWidget form;
    auto* label = new QLabel(QStringLiteral("Code"), &form);
    auto* edit = new QLineEdit(&form);
    auto* panel = new QGroupBox(QStringLiteral("Stock"), &form);
    // The label inside the group box is a grandchild of the form, which shows that the colouring
    // goes below the first level.
    auto* inner = new QLabel(QStringLiteral("Qty"), panel);
    auto* button = new QPushButton(QStringLiteral("Ok"), &form);
    // Taken before the call, since the button must keep the colours it started with, whatever the
    // style gives it.
    const QColor buttonText = button->palette().color(QPalette::ButtonText);
    const QColor buttonFace = button->palette().color(QPalette::Button);
    const QColor blue(0, 0, 255), red(255, 0, 0);
    SetupScreenColors(&form, 0x00FF0000, 0x000000FF);  // back blue, text red, as 0x00BBGGRR
    QCOMPARE(form.palette().color(QPalette::Window), blue);
    QCOMPARE(label->palette().color(QPalette::WindowText), red);
    QCOMPARE(inner->palette().color(QPalette::WindowText), red);
    QCOMPARE(edit->palette().color(QPalette::Text), red);
    // The disabled state has colours of its own in a palette, so it has to be set as well for the
    // text to stay red.
    QCOMPARE(edit->palette().color(QPalette::Disabled, QPalette::Text), red);
    QCOMPARE(panel->palette().color(QPalette::Window), blue);
    QCOMPARE(panel->palette().color(QPalette::WindowText), red);
    QCOMPARE(button->palette().color(QPalette::ButtonText), buttonText);
    QCOMPARE(button->palette().color(QPalette::Button), buttonFace);
}

void TstLibraryWindows::negativeTextColourRecoloursOnlyTheWindow()
{
    QWidget form;
    auto* label = new QLabel(QStringLiteral("Code"), &form);
    auto* edit = new QLineEdit(&form);
    const QColor labelText = label->palette().color(QPalette::WindowText);
    const QColor editText = edit->palette().color(QPalette::Text);
    // Green is the middle byte. A text colour of -1 means that the texts of the controls are left
    // alone.
    SetupScreenColors(&form, 0x0000FF00, -1);
    QCOMPARE(form.palette().color(QPalette::Window), QColor(0, 255, 0));
    QCOMPARE(label->palette().color(QPalette::WindowText), labelText);
    QCOMPARE(edit->palette().color(QPalette::Text), editText);
    // A system colour: the face of buttons from the application palette.
    SetupScreenColors(&form, TColor(0x8000000F), -1);
    // Compared with the application palette and not with a fixed colour, because the button face
    // depends on the style in use.
    QCOMPARE(form.palette().color(QPalette::Window), QGuiApplication::palette().color(QPalette::Button));
}

void TstLibraryWindows::selectedTextOfTheFocusedEditor()
{
    QWidget window;
    auto* line = new QLineEdit(QStringLiteral("hello world"), &window);
    auto* memo = new QPlainTextEdit(QStringLiteral("one\ntwo\nthree"), &window);
    memo->move(0, 40);
    window.show();
    // The routines take no editor argument and work on the one with the focus, and a widget gets
    // the focus only in an active window.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    line->setFocus();
    // Starts at character 6 and takes 5, which is "world".
    line->setSelection(6, 5);
    QCOMPARE(CurrentSelectedText(), QStringLiteral("world"));
    ReplaceSelectedText(QStringLiteral("there"));
    QCOMPARE(line->text(), QStringLiteral("hello there"));
    // The replacement text is left on the clipboard, so whatever was there before is lost.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("there"));

    memo->setFocus();
    QTextCursor cursor = memo->textCursor();
    // Positions 2 to 6 hold e, the line break, t and w. Qt marks a break inside a selection with a
    // paragraph separator, and the routine must give back a plain line break.
    cursor.setPosition(2);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    QCOMPARE(CurrentSelectedText(), QStringLiteral("e\ntw"));
    ReplaceSelectedText(QStringLiteral("E"));
    // The selection spanned two lines, so replacing it joins them: "on", "E" and "o".
    QCOMPARE(memo->toPlainText(), QStringLiteral("onEo\nthree"));

    // A read-only editor can still have the focus and a selection, but its text must not change.
    line->setReadOnly(true);
    line->setFocus();
    line->selectAll();
    ReplaceSelectedText(QStringLiteral("changed"));
    QCOMPARE(line->text(), QStringLiteral("hello there"));
}

// These tests create real widgets, which need a QApplication; the variant without a GUI would not
// do.
QTEST_MAIN(TstLibraryWindows)
#include "tst_librarywindows.moc"
