// The user preferences window, offscreen, on a settings file of a real shop: OK without a change writes
// every key back as it was (read by python's configparser); the presets and "&Restore" against the shop's
// values; bad boxes store nothing; the language broadcast only on a change; the pole display's idle
// messages on every closing; the printer boxes from a private CUPS scheduler, keeping a stored queue it
// lacks.
#include "ConfigParser.h"
#include "FormUtils.h"
#include "PrivateCupsd.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"
#include "SettingsFile.h"
#include "TDataStyle.h"
#include "TRAWPrinter.h"
#include "TSysForm.h"
#include "TdPrinterSelect.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A shop's settings file: system colours, a stored queue and camera, the pole display on.
const char ShopIni[] = "[General]\n"
                       "Picture Dir=/srv/shop/pictures\n"
                       "Export Dir=/srv/shop/export\n"
                       "Import Dir=/srv/shop/import\n"
                       "Backup Dir=/srv/shop/backup\n"
                       "Server Name=\n"
                       "User Name=Administrator\n"
                       "Single User=1\n"
                       "Com Port=3\n"
                       "Language=1\n"
                       "Capture Driver=Old USB Camera\n"
                       "Grid Stylesheet No=7\n"
                       "Search Key Delay=750\n"
                       "[Print]\n"
                       "Print Frames=1\n"
                       "Print Shades=0\n"
                       "Print Lines=1\n"
                       "Report Printer=OfficeLaser\n"
                       "Label Printer=Zebra\n"
                       "USB Drawer=0\n"
                       "[Client Display]\n"
                       "Enabled=1\n"
                       "DisplayRow=2\n"
                       "DisplayColumn=20\n"
                       "ScrollMsg1=Welcome\n"
                       "ScrollMsg2=Bienvenue\n"
                       "[Edit Display Colours]\n"
                       "Border Color=16711680\n"
                       "Edit Background Color=-1\n"
                       "Edit Text Color=-1\n"
                       "[Form Colours]\n"
                       "Windows Colours=0\n"
                       "Background=-2147483633\n"
                       "Text=-1\n"
                       "[Printer]\n"
                       "Printer Width=34\n"
                       "Receipt Printer=/dev/ttyUSB0\n"
                       "Number of Copies=2\n";

// WriteOnly empties an existing file first, so the text replaces what was there, and the file is
// flushed and closed when the function returns. QVERIFY here leaves this helper only: the test is
// marked as failed, but the caller goes on.
void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Counts the window messages a widget receives.
class MessageCounter : public QWidget {
public:
    int retranslate = 0;
    int recolour = 0;

protected:
    // Counted in event() because these are event types of the program, for which QWidget has no
    // handler to override. The event still goes on to the base class, so the widget behaves as
    // usual.
    bool event(QEvent* e) override
    {
        if (e->type() == WM_RETRANSLATE)
            ++retranslate;
        if (e->type() == WM_RECOLOUR)
            ++recolour;
        return QWidget::event(e);
    }
};

enum class Closing { Ok, Cancel, CloseBox };

} // namespace

// The scheduler and the camera source are set up once for all tests, while init() writes the
// shop's file again and reloads it before each one. What a test stores is therefore gone before
// the next one runs.
class TstSysForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void okWithoutChangeKeepsEveryKey();
    void presets_data();
    void presets();
    void restoreThenCancelStoresNothing();
    void badBoxesStoreNothing_data();
    void badBoxesStoreNothing();
    void codeBoxRefusesOutOfBounds();
    void languageBroadcastOnlyOnChange();
    void poleIdleMessagesOnEveryClosing_data();
    void poleIdleMessagesOnEveryClosing();
    void printerBoxesFromTheSystem();

private:
    // This lies in the folder that init() gives the program as ProgramFolder, so the tests read
    // the very file that SaveSettings() writes.
    QString iniFile() const { return m_home.filePath(QStringLiteral("Kvel.ini")); }

    QTemporaryDir m_home;
    PrivateCupsd m_cupsd;
    // Why the scheduler could not run, empty when it does. It is only looked at by the printer box
    // test, so the other tests run without CUPS too.
    QString m_cupsSkip;
    std::unique_ptr<TDataStyle> m_style;
    std::unique_ptr<ScriptedDialogAnswerer> m_user;
};

// A machine without a usable cupsd is no failure: start() then sets skip, and its text is kept for
// the one test that needs the queues. A problem without skip fails here, which keeps the other
// tests from running.
void TstSysForm::initTestCase()
{
    bool skip = false;
    const QString problem
        = m_cupsd.start({ { .name = "FrontCounter", .deviceUri = "file:///dev/null", .isDefault = true },
                            { .name = "Zebra", .deviceUri = "file:///dev/null", .isDefault = false } },
            &skip);
    if (!problem.isEmpty())
        m_cupsSkip = problem;
    QVERIFY2(skip || problem.isEmpty(), qPrintable(problem));
    // A fixed list instead of this computer's cameras, so the results do not depend on the
    // machine. The shop's "Old USB Camera" is left out of it, which makes it a stored device that
    // the system no longer lists.
    SetCaptureDriverSource([] { return QStringList { QStringLiteral("USB2.0 HD UVC WebCam") }; });
}

// The order matters: the folder is set and the file written before LoadSettings() reads them.
void TstSysForm::init()
{
    ProgramFolder = m_home.path() + QLatin1Char('/');
    writeText(iniFile(), ShopIni);
    m_style = std::make_unique<TDataStyle>();
    LoadSettings();
    // The old answerer goes before the new one is built; a plain assignment would build the new
    // one first and have two alive at once. One can be left over, since a failed check in
    // cleanup() returns before its own reset.
    m_user.reset();
    m_user = std::make_unique<ScriptedDialogAnswerer>();
}

// A dialog that the test did not announce makes the test fail here, even if everything else
// matched.
void TstSysForm::cleanup()
{
    QCOMPARE(m_user->unexpected(), 0);
    m_user.reset();
    m_style.reset();
    // The language test hands over a widget on its own stack, which is gone by now; the program
    // must not keep a pointer to it.
    SetMainForm(nullptr);
}

void TstSysForm::okWithoutChangeKeepsEveryKey()
{
    // Saved once before the comparison, so that both readings are of files the program wrote
    // itself. Otherwise a key that ShopIni lacks or spells in another way would count as a change
    // made by the window.
    SaveSettings();
    const QJsonObject before = configParserRead(iniFile());
    QVERIFY(!before.isEmpty());
    auto* form = new TSysForm;
    form->show();
    form->BtnOkClick();
    // Writes what OK left in the settings: a value that a box altered on its way in and out shows
    // up as a changed key.
    SaveSettings();
    // Names and values count, not the order of the keys in the file, because a QJsonObject keeps
    // its keys sorted. Comparing the JSON texts also lets a failure print them.
    QCOMPARE(QJsonDocument(configParserRead(iniFile())).toJson(), QJsonDocument(before).toJson());
    // The stored camera the system no longer lists, and the receipt device path, were kept.
    QCOMPARE(Settings().captureDriver, QStringLiteral("Old USB Camera"));
    QCOMPARE(Settings().receiptPrinter, QStringLiteral("/dev/ttyUSB0"));
}

// The captions in "button" are pressed in order, with "|" between them. A form colour of
// -2147483633 and an edit background of -1 are the values of ShopIni, so the rows with a printer
// preset alone also check that it leaves the colours as they were.
void TstSysForm::presets_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("regular");
    QTest::addColumn<QList<int>>("drawer");
    QTest::addColumn<int>("formFeed");
    QTest::addColumn<int>("formColour");
    QTest::addColumn<int>("editBackground");
    // The blank at the end belongs to the button's caption. The search compares whole captions, so
    // without it no button would be found.
    QTest::newRow("Citizen") << "Citizen " << 34 << QList<int> { 20, 0, 0, 0, 0 } << QList<int> { 0, 0, 0, 0, 0 } << 0
                             << -2147483633 << -1;
    QTest::newRow("HP Laser") << "HP Laser" << 80 << QList<int> { 27, 38, 107, 48, 83 } << QList<int> { 0, 0, 0, 0, 0 }
                              << 12 << -2147483633 << -1;
    // Two presses that must not undo each other: the first sets the printer's width and codes, the
    // second the colours.
    QTest::newRow("Epson RP267 + Blue Style") << "Epson RP267|Blue Style" << 34 << QList<int> { 27, 33, 1, 0, 0 }
                                              << QList<int> { 7, 0, 0, 0, 0 } << 0 << 0xF8CFBE << 0x84FFFF;
    QTest::newRow("Epson Wide + Orange Style") << "Epson Wide|Orange Style" << 40 << QList<int> { 27, 33, 0, 0, 0 }
                                               << QList<int> { 27, 112, 0, 50, 50 } << 0 << 0x88C4FF << 0x84FFFF;
}

void TstSysForm::presets()
{
    QFETCH(QString, button);
    QFETCH(int, width);
    QFETCH(QList<int>, regular);
    QFETCH(QList<int>, drawer);
    QFETCH(int, formFeed);
    QFETCH(int, formColour);
    QFETCH(int, editBackground);
    auto* form = new TSysForm;
    form->show();
    for (const QString& caption : button.split(QLatin1Char('|'))) {
        QPushButton* push = nullptr;
        // The buttons are found by caption, not by object name, so a changed caption in the window
        // has to be changed in the rows as well.
        for (QPushButton* candidate : form->findChildren<QPushButton*>())
            if (candidate->text() == caption)
                push = candidate;
        QVERIFY2(push, qPrintable(caption));
        push->click();
    }
    if (editBackground != -1) {
        // The sample edit box shows the chosen background, not the one the window's colours give boxes.
        const QImage sample = form->SampleEdit->grab().toImage();
        // The number holds red in its lowest byte, the reverse of the usual RRGGBB: 0x84FFFF gives
        // red 0xFF, green 0xFF and blue 0x84, which is 255, 255, 132. The pixel is taken six from
        // the right edge at half height.
        QCOMPARE(sample.pixelColor(sample.width() - 6, sample.height() / 2),
            QColor(editBackground & 0xFF, (editBackground >> 8) & 0xFF, (editBackground >> 16) & 0xFF));
    }
    form->BtnOkClick();
    const ProgramSettings& s = Settings();
    QCOMPARE(s.printerWidth, width);
    QCOMPARE(QList<int>(s.printerRegular.begin(), s.printerRegular.end()), regular);
    QCOMPARE(QList<int>(s.printerDrawer.begin(), s.printerDrawer.end()), drawer);
    QCOMPARE(s.printerFormFeed, formFeed);
    QCOMPARE(s.formBackground, formColour);
    QCOMPARE(s.editBackgroundColor, editBackground);
}

void TstSysForm::restoreThenCancelStoresNothing()
{
    // Both are copies, so they keep the old values whatever the window does to the live settings
    // and style.
    const ProgramSettings before = Settings();
    const GridStyleSheet sheetBefore = m_style->StyleCurrent;
    auto* form = new TSysForm;
    form->show();
    // The ampersand that marks the shortcut letter is part of text(), so the caption has to be
    // compared with it.
    for (QPushButton* push : form->findChildren<QPushButton*>())
        if (push->text() == QStringLiteral("&Restore"))
            push->click();
    // The boxes show the standard look; the sample grid the first sheet, its box its choice.
    const PreferenceBoxes shown = form->boxes();
    QCOMPARE(shown.formColor, 0xF0CAA6);
    QCOMPARE(shown.activeTab, 0x91D0FF);
    QCOMPARE(shown.regularTab, 0xCAF3FF);
    // The two differ on purpose: the sample is drawn with sheet 0, while the combo box stays on 7,
    // the number stored in ShopIni.
    QCOMPARE(form->sampleGridSheet(), 0);
    QCOMPARE(form->GridStyleComboBox->currentIndex(), 7);
    form->BtnCancelClick();
    // After Cancel the values of the shop's file still stand, and so does the live grid style,
    // although the boxes showed other values a moment ago.
    QCOMPARE(Settings().searchKeyDelay, 750);
    QCOMPARE(Settings().formBackground, before.formBackground);
    QCOMPARE(Settings().gridStylesheetNo, 7);
    QCOMPARE(m_style->StyleCurrent, sheetBefore);
}

void TstSysForm::badBoxesStoreNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty width") << "PrnWidth"
                                 << ""
                                 << "Printer Width in Characters '' is not a valid integer value.";
    // 255 is the highest code allowed, so 256 is the first one refused. The message gives the
    // box's label, not its object name.
    QTest::newRow("code of 256") << "DblC2"
                                 << "256"
                                 << "Value out of bounds;Double Character #2 must be in between 0 and 255.";
    QTest::newRow("display row in words") << "DisplayRowEdit"
                                          << "two"
                                          << "Display Row: 'two' is not a valid integer value.";
}

void TstSysForm::badBoxesStoreNothing()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto* form = new TSysForm;
    form->show();
    // QApplication::focusWidget() knows only the focus of the active window; without this the
    // focus check below would find nothing.
    QApplication::setActiveWindow(form);
    // Changes in boxes before and after the bad one.
    form->findChild<QLineEdit*>(QStringLiteral("PicFileDir"))->setText(QStringLiteral("/tmp/elsewhere"));
    // One good change on each side of the bad box. If OK stored each box as soon as it had read
    // it, the picture folder or the number of copies would have changed by the time the bad box is
    // met.
    form->findChild<QLineEdit*>(QStringLiteral("NoofCopies"))->setText(QStringLiteral("5"));
    QLineEdit* bad = form->findChild<QLineEdit*>(box);
    bad->setText(text);
    // The answer is lined up before OK is pressed, because the message appears inside BtnOkClick()
    // and has to be answered there.
    m_user->press('O');
    form->BtnOkClick();
    QVERIFY(form->isVisible());
    QCOMPARE(m_user->requests().size(), 1);
    QCOMPARE(m_user->requests().at(0).text, message);
    QCOMPARE(QApplication::focusWidget(), bad);
    QCOMPARE(Settings().pictureDir, QStringLiteral("/srv/shop/pictures"));
    QCOMPARE(Settings().numberOfCopies, 2);
    // 1 is valid in each of the three boxes, so closing the window gives no reason for a second
    // message, which cleanup() would count as unexpected.
    bad->setText(QStringLiteral("1"));
    form->close();
}

void TstSysForm::codeBoxRefusesOutOfBounds()
{
    auto* form = new TSysForm;
    form->show();
    QApplication::setActiveWindow(form);
    // The check hangs on the focus leaving the box, and focus moves for real only in an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(form));
    // A box on a hidden page cannot take the focus, so its page, the sixth counted from 0, comes
    // to the front first.
    form->pages()->setCurrentIndex(5);
    QLineEdit* code = form->findChild<QLineEdit*>(QStringLiteral("Init1"));
    code->setFocus();
    code->setText(QStringLiteral("300"));
    m_user->press('O');
    // Moving on to the next box sets off the check of the first. The focus then has to return to
    // the refused box, as the last check shows.
    form->findChild<QLineEdit*>(QStringLiteral("Init2"))->setFocus();
    QCOMPARE(m_user->requests().size(), 1);
    // Here the message names no box and its second line starts with a blank, unlike the one OK
    // gives, which carries the label.
    QCOMPARE(m_user->requests().at(0).lines(),
        QStringList({ QStringLiteral("Value out of bounds"), QStringLiteral(" must be in between 0 and 255.") }));
    QCOMPARE(QApplication::focusWidget(), code);
    code->setText(QStringLiteral("27"));
    form->close();
}

// The main form is never shown and the other window is, so the counts cover both a hidden main
// form and an ordinary open window.
void TstSysForm::languageBroadcastOnlyOnChange()
{
    MessageCounter main;
    SetMainForm(&main);
    MessageCounter other;
    other.show();
    // ShopIni stores language 1. The first round chooses 1 again and expects no message; the
    // second goes from 1 to 2 and expects exactly one for each window.
    for (const int language : { 1, 2 }) {
        main.retranslate = other.retranslate = 0;
        auto* form = new TSysForm;
        form->show();
        form->Language->setCurrentIndex(language);
        form->BtnOkClick();
        // Delivers messages that were posted rather than sent, so they are counted before the
        // checks.
        QCoreApplication::sendPostedEvents();
        const int expected = language == 2 ? 1 : 0;
        QCOMPARE(main.retranslate, expected);
        QCOMPARE(other.retranslate, expected);
        // The colours are announced on OK even when the language stays the same, as the first
        // round shows.
        QVERIFY(main.recolour >= 1);
    }
    QCOMPARE(Settings().language, 2);
}

void TstSysForm::poleIdleMessagesOnEveryClosing_data()
{
    QTest::addColumn<Closing>("closing");
    QTest::newRow("OK") << Closing::Ok;
    QTest::newRow("Cancel") << Closing::Cancel;
    QTest::newRow("close box") << Closing::CloseBox;
}

void TstSysForm::poleIdleMessagesOnEveryClosing()
{
    QFETCH(Closing, closing);
    const QString device = m_home.filePath(QStringLiteral("pole.out"));
    // The rows share one folder, so the file starts afresh each time; otherwise the texts of an
    // earlier row could pass for those of this one.
    QFile::remove(device);
    writeText(device, {});
    // ShopIni names no pole display. A path makes the printer object write to this file, where the
    // bytes can be read back.
    Settings().poleDisplay = device;
    TRAWPrinter pole;
    auto* form = new TSysForm(nullptr, &pole);
    form->show();
    switch (closing) {
    case Closing::Ok:
        form->BtnOkClick();
        break;
    case Closing::Cancel:
        form->BtnCancelClick();
        break;
    case Closing::CloseBox:
        form->close();
        break;
    }
    // Read at once, without waiting: the messages must have been written by the time the closing
    // call returns. Only the two texts are looked for, as the commands around them depend on the
    // display settings.
    QFile out(device);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    QVERIFY2(bytes.contains("Welcome") && bytes.contains("Bienvenue"), bytes.constData());
}

void TstSysForm::printerBoxesFromTheSystem()
{
    if (!m_cupsSkip.isEmpty())
        QSKIP(qPrintable(m_cupsSkip));
    auto* form = new TSysForm;
    form->show();
    const auto items = [](QComboBox* box) {
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    };
    QVERIFY(items(form->ReportPrn).contains(QStringLiteral("FrontCounter")));
    QVERIFY(items(form->ReportPrn).contains(QStringLiteral("Zebra")));
    // "OfficeLaser" is not on this system: still shown and chosen, and kept by OK.
    QVERIFY(items(form->ReportPrn).contains(QStringLiteral("OfficeLaser")));
    QCOMPARE(form->ReportPrn->currentText(), QStringLiteral("OfficeLaser"));
    // "Zebra" is both stored and known to the scheduler, "/dev/ttyUSB0" is a path and no queue;
    // both have to be the chosen entry.
    QCOMPARE(form->LabelPrn->currentText(), QStringLiteral("Zebra"));
    QCOMPARE(form->ReceiptPrn->currentText(), QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(items(form->cboCaptureDevice).contains(QStringLiteral("USB2.0 HD UVC WebCam")));
    form->BtnOkClick();
    QCOMPARE(Settings().reportPrinter, QStringLiteral("OfficeLaser"));
}

// The tests open real windows, so this needs the main function that creates a QApplication.
QTEST_MAIN(TstSysForm)
#include "tst_sysform.moc"
