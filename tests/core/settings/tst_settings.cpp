// The workstation settings: defaults of a first start, values that are no numbers, the complete file
// read back by python's configparser, keys the program does not know kept, the edit style and grid
// sheets applied on loading and taken back on saving, the program folder and the item picture look-up.
#include "ConfigParser.h"
#include "Exceptions.h"
#include "IniFile.h"
#include "SettingsFile.h"
#include "TDataStyle.h"
#include "Translation.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every key of "Kvel.ini" by section, written out here rather than taken from the program's table.
const QList<QPair<QString, QStringList>> ExpectedKeys = {
    { "General",
        { "Picture Dir", "Export Dir", "Import Dir", "Backup Dir", "Server Name", "User Name", "Single User",
            "Com Port", "Language", "Capture Driver", "Grid Stylesheet No", "Search Key Delay" } },
    { "SimpleSale",
        { "Enable Item Code", "Enable Barcode", "Enable Description", "Enable Discount", "Enable GST Taxable",
            "Enable PST Taxable", "Enable Quantity", "Enable Price" } },
    { "Print",
        { "Print Frames", "Print Shades", "Print Lines", "Report Printer", "Label Printer", "USB Drawer", "Label Type",
            "Initial Label Fit" } },
    { "Client Display",
        { "Enabled", "Pole Display", "DisplayRow", "DisplayColumn", "ClearCmd", "Start1", "End1", "Start2", "End2",
            "Start3", "End3", "Start4", "End4", "ScrollMsg1", "ScrollMsg2", "ScrollLine1", "ScrollLine2" } },
    { "Edit Display Colours",
        { "Border Color", "Border Style", "Border Style Focused", "Edit Background Color", "Edit Text Color",
            "Edit Shadow" } },
    { "Form Colours", { "Windows Colours", "Background", "Text", "Active Tab", "Regular Tab" } },
    { "Reminder", { "Remind Items to Order", "Remind Repair Promised" } },
    { "Printer",
        { "Receipt Form", "Repair Form", "Day End Form", "Printer Width", "Printer Init Char #1",
            "Printer Init Char #2", "Printer Init Char #3", "Printer Init Char #4", "Printer Init Char #5",
            "Printer Regular Char #1", "Printer Regular Char #2", "Printer Regular Char #3", "Printer Regular Char #4",
            "Printer Regular Char #5", "Printer Double Char #1", "Printer Double Char #2", "Printer Double Char #3",
            "Printer Double Char #4", "Printer Double Char #5", "Printer Drawer Char #1", "Printer Drawer Char #2",
            "Printer Drawer Char #3", "Printer Drawer Char #4", "Printer Drawer Char #5", "Printer Cut Paper Char #1",
            "Printer Cut Paper Char #2", "Printer Cut Paper Char #3", "Printer Cut Paper Char #4",
            "Printer Cut Paper Char #5", "Printer Form Feed", "Receipt Printer", "Number of Copies" } },
};

// Replaces the file with exactly these bytes. The file is closed when f goes out of scope, so the
// text is complete on disk before the caller goes on to LoadSettings.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    // Opened without the Text flag, so line ends are written as given; the test with "\r\n" lines
    // relies on that. The macro needs a function returning void, which is why this helper returns
    // nothing.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

// Tests that share program-wide state: ProgramFolder and the object behind Settings(). The fixture
// gives each run its own folder, fresh settings and a new style module, so no test depends on what
// another one left behind.
class TstSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before and cleanup after each test function, and for a test with a table
    // once per row.
    void init();
    void cleanup();

    void firstStartDefaults();
    void notANumberGivesDefault_data();
    void notANumberGivesDefault();
    void languageSetting_data();
    void languageSetting();
    void completeFileReadByConfigParser();
    void savingKeepsForeignKeysAndNeverWritesColorSearchText();
    void editStyleAndGridSheetOnLoad();
    void gridSheetOutOfRangeKeepsModuleSheets_data();
    void gridSheetOutOfRangeKeepsModuleSheets();
    void saveTakesEditStyleBack();
    void saveToUnwritableFolderRaises();
    void programFolder();
    void itemPicture_data();
    void itemPicture();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    // LoadSettings and SaveSettings are not handed this object, yet they change it and read from
    // it, so it has to exist before they are called.
    std::unique_ptr<TDataStyle> m_style;
};

// Sets up a workstation that has not been started before: an empty folder, default settings and a
// style module without changes.
void TstSettings::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    // The slash at the end is part of the value, since file names are appended to ProgramFolder
    // directly.
    ProgramFolder = m_home->path() + QLatin1Char('/');
    // Settings() refers to one shared object, so it is set back here; otherwise a printer width of
    // 32 from one row would still stand in the next.
    Settings() = ProgramSettings();
    m_style = std::make_unique<TDataStyle>();
}

void TstSettings::cleanup()
{
    // The style module goes before the folder, because its store names a file inside that folder.
    // Removing the QTemporaryDir deletes the folder with its files.
    m_style.reset();
    m_home.reset();
}

// Loads from a folder without "Kvel.ini", so the values seen here are the program's own defaults,
// together with the paths and grid sheets that loading derives from them.
void TstSettings::firstStartDefaults()
{
    LoadSettings();
    const ProgramSettings& s = Settings();
    QCOMPARE(s.singleUser, true);
    QCOMPARE(s.userName, QStringLiteral("Administrator"));
    // Compared through the mapping to a language code, because several setting numbers stand for
    // English.
    QCOMPARE(LanguageForSetting(s.language), QStringLiteral("en"));
    QCOMPARE(s.windowsColours, true);
    QCOMPARE(s.gridStylesheetNo, 1);
    QCOMPARE(s.printerWidth, 40);
    QCOMPARE(s.printerFormFeed, 0);
    QCOMPARE(s.printerDrawer, (std::array<int, 5> { 27, 112, 0, 50, 50 }));
    // The setting holds the escapes as text: eight characters, a backslash and three digits twice,
    // not two control characters.
    QCOMPARE(s.clearCmd, QStringLiteral("\\022\\012"));
    // QDir::homePath() has no slash at its end, while the folder settings carry one.
    QCOMPARE(s.exportDir, QDir::homePath() + QLatin1Char('/'));
    QCOMPARE(s.backupDir, QDir::homePath() + QLatin1Char('/'));
    QCOMPARE(s.pictureDir, QString());
    QCOMPARE(GridSettingsFile, ProgramFolder + QStringLiteral("KvelGrid.ini"));
    QCOMPARE(m_style->FormStore.iniFileName(), ProgramFolder + QStringLiteral("KvelStore.ini"));
    // The sheet number is a plain index into the list, so number 1 is its second entry.
    QCOMPARE(m_style->StyleCurrent, TDataStyle::tableViewSheets()[1]);
    QCOMPARE(m_style->StyleCurrent.caption, QStringLiteral("Brick"));
    QVERIFY(!QFile::exists(ProgramFolder + QStringLiteral("Kvel.ini"))); // loading writes nothing
}

// Rows pair the raw text of a file with the three values expected after loading. A key left out of
// a file is expected to give the same default as a key with unusable text.
void TstSettings::notANumberGivesDefault_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("printerWidth");
    QTest::addColumn<int>("formFeed");
    QTest::addColumn<bool>("singleUser");
    // "wide", "x" and "yes" are not numbers, so the defaults 40, 0 and true come back. "yes" gives
    // true because that is the default, not because it is understood.
    QTest::newRow("letters") << QByteArray("[Printer]\nPrinter Width=wide\nPrinter Form Feed=x\n"
                                           "[General]\nSingle User=yes\n")
                             << 40 << 0 << true;
    QTest::newRow("numbers") << QByteArray("[Printer]\nPrinter Width=32\nPrinter Form Feed=12\n"
                                           "[General]\nSingle User=0\n")
                             << 32 << 12 << false;
    // 300 does not fit into a byte. The default 0 is expected, not the 44 that cutting it down to
    // eight bits would leave.
    QTest::newRow("byte out of range") << QByteArray("[Printer]\nPrinter Form Feed=300\n") << 40 << 0 << true;
    // 7 is read as a number first and then taken as true, since it is not 0.
    QTest::newRow("any non-zero is true") << QByteArray("[General]\nSingle User=7\n") << 40 << 0 << true;
}

void TstSettings::notANumberGivesDefault()
{
    QFETCH(QByteArray, file);
    writeText(ProgramFolder + QStringLiteral("Kvel.ini"), file);
    LoadSettings();
    // QTEST compares with the named column of the current row, so the expected values need no
    // QFETCH.
    QTEST(Settings().printerWidth, "printerWidth");
    QTEST(Settings().printerFormFeed, "formFeed");
    QTEST(Settings().singleUser, "singleUser");
}

// Of the numbers tried, 2 gives French; 0, 1 and 3 give English, so an odd number in the file does
// not leave the program without a language.
void TstSettings::languageSetting_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0 English") << 0 << "en";
    QTest::newRow("1 English") << 1 << "en";
    QTest::newRow("2 French") << 2 << "fr";
    QTest::newRow("3 English") << 3 << "en";
}

void TstSettings::languageSetting()
{
    QFETCH(int, language);
    // The file ends without a line break, so the last line has to be read without one.
    writeText(ProgramFolder + QStringLiteral("Kvel.ini"), "[General]\nLanguage=" + QByteArray::number(language));
    LoadSettings();
    QTEST(LanguageForSetting(Settings().language), "expected");
}

// Saves the settings, has the file read by an independent parser and compares sections and keys
// with ExpectedKeys. It then reads the file back with the program's own code.
void TstSettings::completeFileReadByConfigParser()
{
    LoadSettings();
    // The colon matters: configparser accepts it as a separator as well, but splits at the first
    // one it meets, which is the equals sign after the key.
    Settings().serverName = QStringLiteral("shop-server:17000");
    Settings().printerCutPaper = { 29, 86, 66, 0, 0 };
    SaveSettings();
    const QString path = ProgramFolder + QStringLiteral("Kvel.ini");
    const QJsonObject read = configParserRead(path);
    // An empty object means that reading failed; checking it here gives a clearer message than the
    // first missing key would.
    QVERIFY2(!read.isEmpty(), "configparser could not read the file");

    QStringList sections;
    for (const auto& [section, keys] : ExpectedKeys) {
        sections << section;
        const QJsonObject values = read.value(section).toObject();
        // The equal count together with the look-up of each expected key shows that the section
        // holds these keys and no others.
        QCOMPARE(values.keys().size(), keys.size());
        for (const QString& key : keys)
            QVERIFY2(values.contains(key), qPrintable(section + QStringLiteral(": ") + key));
    }
    // Each expected section was found with its keys above, so an equal count leaves no room for an
    // extra section.
    QCOMPARE(read.keys().size(), sections.size());
    const QJsonObject general = read.value(QStringLiteral("General")).toObject();
    QCOMPARE(general.value(QStringLiteral("Server Name")).toString(), QStringLiteral("shop-server:17000"));
    QCOMPARE(general.value(QStringLiteral("Single User")).toString(), QStringLiteral("1"));
    QCOMPARE(general.value(QStringLiteral("Grid Stylesheet No")).toString(), QStringLiteral("1"));
    const QJsonObject printer = read.value(QStringLiteral("Printer")).toObject();
    // The numbers in the keys count from 1, so "Char #2" is element 1 of the array set above,
    // which is 86.
    QCOMPARE(printer.value(QStringLiteral("Printer Cut Paper Char #2")).toString(), QStringLiteral("86"));
    const QJsonObject pole = read.value(QStringLiteral("Client Display")).toObject();
    // Control characters are stored as backslash escapes in plain text; the printable C stays as
    // it is.
    QCOMPARE(pole.value(QStringLiteral("Start1")).toString(), QStringLiteral("\\031\\036\\001\\001\\031C\\000"));
    const QJsonObject edit = read.value(QStringLiteral("Edit Display Colours")).toObject();
    // 16711680 is 0xFF0000. With red in the lowest byte, as the colour test below shows, this is
    // pure blue. The -1 of the background stands for no colour.
    QCOMPARE(edit.value(QStringLiteral("Border Color")).toString(), QStringLiteral("16711680"));
    QCOMPARE(edit.value(QStringLiteral("Edit Background Color")).toString(), QStringLiteral("-1"));

    // Written in the order of the sections as they first appear.
    IniFile ini(path);
    // Compared as lists, so the order counts here, which the look-ups by name above leave open.
    QCOMPARE(ini.sections(), sections);
    QCOMPARE(ini.keys(QStringLiteral("Printer")), ExpectedKeys.last().second);

    // And read back into the same values.
    ProgramSettings before = Settings();
    // Works because before is a copy; a reference would follow the reload and compare the values
    // with themselves.
    LoadSettings();
    QCOMPARE(Settings().serverName, before.serverName);
    QCOMPARE(Settings().printerCutPaper, before.printerCutPaper);
    QCOMPARE(Settings().start2, before.start2);
}

// Starts from a file with a comment, a key and a section the program does not know, and Windows
// line ends. Saving must change the program's own keys and leave the rest standing.
void TstSettings::savingKeepsForeignKeysAndNeverWritesColorSearchText()
{
    const QString path = ProgramFolder + QStringLiteral("Kvel.ini");
    writeText(path,
        "; till 2\r\n[General]\r\nOur Own Key=keep me\r\nColor Search Text=5\r\n"
        "User Name=Marie\r\n[Foreign]\r\nA=1\r\n");
    LoadSettings();
    QCOMPARE(Settings().colorSearchText, 5);
    QCOMPARE(Settings().userName, QStringLiteral("Marie"));
    // The value is read from the file but not written: it is changed to 9 in memory, and the 5
    // still in the file after saving shows that the key was left alone.
    Settings().colorSearchText = 9;
    SaveSettings();
    const IniFile ini(path);
    QCOMPARE(ini.readString(QStringLiteral("General"), QStringLiteral("Our Own Key")), QStringLiteral("keep me"));
    QCOMPARE(ini.readString(QStringLiteral("Foreign"), QStringLiteral("A")), QStringLiteral("1"));
    QCOMPARE(ini.readString(QStringLiteral("General"), QStringLiteral("Color Search Text")), QStringLiteral("5"));
    // The first line is kept as a whole, with its comment and its "\r\n".
    QVERIFY(ini.text().startsWith(QStringLiteral("; till 2\r\n")));
}

// Shows that loading does more than fill the settings: it passes the colours and border styles to
// the style module and selects the grid sheets by number.
void TstSettings::editStyleAndGridSheetOnLoad()
{
    writeText(ProgramFolder + QStringLiteral("Kvel.ini"),
        "[Edit Display Colours]\nBorder Color=255\nBorder Style=2\nBorder Style Focused=6\n"
        "Edit Background Color=65280\nEdit Text Color=-1\nEdit Shadow=1\n"
        "[General]\nGrid Stylesheet No=9\n");
    // Has to be connected before LoadSettings, or the signal would be missed.
    QSignalSpy gridSpy(m_style.get(), &TDataStyle::gridStyleChanged);
    LoadSettings();
    const EditStyleController& e = m_style->EditStyle;
    QCOMPARE(e.borderColor, QColor(255, 0, 0)); // 0x0000FF is red in the settings' byte order
    QCOMPARE(e.borderStyle, 2);
    QCOMPARE(e.borderStyleFocused, 6);
    // 65280 is 0x00FF00. Green is the middle byte, so this value would look the same in either
    // byte order; the red above is the one that proves the order.
    QCOMPARE(e.background, QColor(0, 255, 0));
    // The -1 in the file becomes an invalid QColor, which is how the style module holds "no
    // colour".
    QVERIFY(!e.textColor.isValid());
    QCOMPARE(e.shadow, true);
    QCOMPARE(m_style->StyleCurrent.name, QStringLiteral("StyleRainyDay"));
    // One number picks the plain and the banded sheet together, and a single signal covers the
    // change of both.
    QCOMPARE(m_style->BandedStyleCurrent.name, QStringLiteral("BandedRainyDay"));
    QCOMPARE(gridSpy.count(), 1);
}

void TstSettings::gridSheetOutOfRangeKeepsModuleSheets_data()
{
    // Numbers on both sides of the usable range, which starts at 0 because the number is a list
    // index.
    QTest::addColumn<int>("number");
    QTest::newRow("-1") << -1;
    QTest::newRow("25") << 25;
}

void TstSettings::gridSheetOutOfRangeKeepsModuleSheets()
{
    QFETCH(int, number);
    // Copies taken before loading, to compare with afterwards.
    const GridStyleSheet moduleSheet = m_style->StyleCurrent;
    const GridStyleSheet moduleBanded = m_style->BandedStyleCurrent;
    writeText(
        ProgramFolder + QStringLiteral("Kvel.ini"), "[General]\nGrid Stylesheet No=" + QByteArray::number(number));
    LoadSettings();
    // The setting keeps the number from the file even though no sheet belongs to it; it is not put
    // back to the default 1.
    QCOMPARE(Settings().gridStylesheetNo, number);
    QCOMPARE(m_style->StyleCurrent, moduleSheet);
    QCOMPARE(m_style->BandedStyleCurrent, moduleBanded);
}

// The way back: changes made in the style module must reach both Settings() and the file when
// saving. Loading comes first, because it sets the edit style and would overwrite the changes.
void TstSettings::saveTakesEditStyleBack()
{
    LoadSettings();
    m_style->EditStyle.borderColor = QColor(0x12, 0x34, 0x56);
    m_style->EditStyle.borderStyleFocused = 3;
    m_style->EditStyle.textColor = QColor(Qt::white);
    SaveSettings();
    // Red 0x12 goes into the lowest byte, green 0x34 into the middle and blue 0x56 into the
    // highest, which gives 0x563412.
    QCOMPARE(Settings().editBorderColor, 0x563412);
    const IniFile ini(ProgramFolder + QStringLiteral("Kvel.ini"));
    const QString section = QStringLiteral("Edit Display Colours");
    QCOMPARE(ini.readInteger(section, QStringLiteral("Border Color"), 0), 0x563412);
    QCOMPARE(ini.readInteger(section, QStringLiteral("Border Style Focused"), 0), 3);
    QCOMPARE(ini.readInteger(section, QStringLiteral("Edit Text Color"), 0), 0xFFFFFF);
    // The background was not touched, so it is still without a colour and is written as -1. The
    // fallback 0 differs from it, so a missing key would fail.
    QCOMPARE(ini.readInteger(section, QStringLiteral("Edit Background Color"), 0), -1);
}

// Loading works without the folder, since a missing file just means defaults, but saving cannot
// create its file there and has to report that with an Exception.
void TstSettings::saveToUnwritableFolderRaises()
{
    ProgramFolder = m_home->path() + QStringLiteral("/missing/folder/");
    LoadSettings();
    QVERIFY_THROWS_EXCEPTION(Exception, SaveSettings());
}

// Tries the choices in their order: KVEL_HOME if it is set, then the folder of the program, then
// the user's data folder. The results end in a slash, as ProgramFolder requires.
void TstSettings::programFolder()
{
    QTemporaryDir exe;
    QTemporaryDir data;
    // The environment belongs to the whole process, so both variables are kept for putting back at
    // the end. A variable that is not set gives a null array, which differs from an empty one.
    const QByteArray savedHome = qgetenv("KVEL_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());

    // The folder "own" does not exist yet; the check after the call shows that it has been
    // created.
    qputenv("KVEL_HOME", (m_home->path() + QStringLiteral("/own")).toLocal8Bit());
    QCOMPARE(ResolveProgramFolder(exe.path()), m_home->path() + QStringLiteral("/own/"));
    QVERIFY(QFileInfo(m_home->path() + QStringLiteral("/own")).isDir());

    qunsetenv("KVEL_HOME");
    QCOMPARE(ResolveProgramFolder(exe.path()), exe.path() + QLatin1Char('/'));
    // A folder the program cannot use sends it to the user's data folder.
    QCOMPARE(ResolveProgramFolder(exe.path() + QStringLiteral("/gone")), data.path() + QStringLiteral("/KvelLbl/"));
    QVERIFY(QFileInfo(data.path() + QStringLiteral("/KvelLbl")).isDir());

    qputenv("KVEL_HOME", savedHome);
    // Writing back a null array leaves the variable set but empty, which is not the same as not
    // set, so it is removed again.
    if (savedHome.isNull())
        qunsetenv("KVEL_HOME");
    qputenv("XDG_DATA_HOME", savedData);
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
}

// The rows follow the order of the look-up: a code unfit for a file name ends it, then the item's
// own file name is tried, then the code with ".JPG" and ".BMP".
void TstSettings::itemPicture_data()
{
    QTest::addColumn<QString>("pictureDir"); // "<dir>" stands for the fixture's picture folder
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("picFileName");
    QTest::addColumn<QString>("expected"); // relative to the fixture, "" for none
    // The item's own picture exists, yet the result is empty: the code is judged before the file
    // name is looked at.
    QTest::newRow("slash in code") << "<dir>"
                                   << "A/1"
                                   << "<abs>/other/own.jpg"
                                   << "";
    QTest::newRow("star in code") << "<dir>"
                                  << "A*"
                                  << ""
                                  << "";
    // 100.JPG exists as well, so this row shows that the item's own file goes before the one named
    // after the code.
    QTest::newRow("own file first") << "<dir>"
                                    << "100"
                                    << "<abs>/other/own.jpg"
                                    << "<abs>/other/own.jpg";
    QTest::newRow("name in picture folder") << "<dir>"
                                            << "100"
                                            << "shelf.jpg"
                                            << "<dir>/shelf.jpg";
    // The named file is missing, so the look-up goes on with the code, whose blanks are cut off: "
    // 100 " leads to 100.JPG.
    QTest::newRow("code JPG") << "<dir>"
                              << " 100 "
                              << "missing.jpg"
                              << "<dir>/100.JPG";
    QTest::newRow("code BMP") << "<dir>"
                              << "200"
                              << ""
                              << "<dir>/200.BMP";
    // A slash at the end of the folder must not be doubled in the result.
    QTest::newRow("folder with slash") << "<dir>/"
                                       << "100"
                                       << ""
                                       << "<dir>/100.JPG";
    QTest::newRow("none") << "<dir>"
                          << "300"
                          << ""
                          << "";
    // There is an entry 400.JPG, but itemPicture creates it as a folder, so a test for mere
    // existence would wrongly accept it.
    QTest::newRow("folder does not count") << "<dir>"
                                           << "400"
                                           << ""
                                           << "";
    // Without a picture folder the result is the bare relative name, found because itemPicture
    // makes "cwd" the current folder and puts a 100.JPG there.
    QTest::newRow("no picture dir: current folder") << ""
                                                    << "100"
                                                    << ""
                                                    << "100.JPG";
}

// Builds the same set of folders and files for each row, runs the look-up with the current folder
// moved, and compares the path returned.
void TstSettings::itemPicture()
{
    QFETCH(QString, pictureDir);
    QFETCH(QString, code);
    QFETCH(QString, picFileName);
    QFETCH(QString, expected);
    const QString abs = m_home->path();
    const QString dir = abs + QStringLiteral("/pictures");
    QDir().mkpath(dir + QStringLiteral("/400.JPG")); // a folder by the name of a picture
    QDir().mkpath(abs + QStringLiteral("/other"));
    const QStringList files
        = { dir + QStringLiteral("/shelf.jpg"), dir + QStringLiteral("/100.JPG"), dir + QStringLiteral("/200.BMP"),
              abs + QStringLiteral("/other/own.jpg"), abs + QStringLiteral("/cwd/100.JPG") };
    for (const QString& f : files) {
        QDir().mkpath(QFileInfo(f).path());
        writeText(f, "picture");
    }
    // The current folder is shared by the whole process. It is put back before the comparison,
    // because QCOMPARE leaves the function when it fails.
    const QString savedCwd = QDir::currentPath();
    QDir::setCurrent(abs + QStringLiteral("/cwd"));
    // Takes its text by value, since replace changes the string in place. Text without a
    // placeholder, such as "100.JPG" or an empty one, comes back unchanged.
    auto expand
        = [&](QString s) { return s.replace(QStringLiteral("<dir>"), dir).replace(QStringLiteral("<abs>"), abs); };
    Settings().pictureDir = expand(pictureDir);
    const QString result = ItemPictureFileFor(code, expand(picFileName));
    QDir::setCurrent(savedCwd);
    QCOMPARE(result, expand(expected));
}

// A core application is enough: QColor and the style module are used here as plain data and no
// window is opened.
QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
