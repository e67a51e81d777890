// The settings-file class: look-up rules, values that must come back as written, hand-written files that
// must survive a load and save unchanged, python's configparser as an independent reader, and the
// replace-whole write under a full disk and a killed process.
#include "IniFile.h"
#include "TestTools.h"
#include "dUtils06.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the raw bytes, with no text translation, so CR LF pairs and the encoding can be compared
// exactly. A file that cannot be opened gives an empty array, just as an empty file does. The
// tests here compare with non-empty contents, so a missing file still makes them fail.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Replaces the whole file. The QFile goes out of scope at the end and is then flushed and closed,
// so an IniFile made on the next line reads the complete contents.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A settings file as a shop may have it: a comment block, blanks in keys and around "=", odd case, keys
// and a section the program does not know, a key before the first section, blank lines, CR LF.
const QByteArray HandWritten = "; Kvel workstation settings\r\n"
                               "stray=before any section\r\n"
                               "\r\n"
                               "[General]\r\n"
                               "Picture Dir=C:\\Kvel\\Pictures\\\r\n"
                               "  export dir  =  D:\\Exports  \r\n"
                               "Server Name=shop-server:16000\r\n"
                               "Our Own Key=keep me\r\n"
                               "; the till in the back room\r\n"
                               "Single User=0\r\n"
                               "\r\n"
                               "[FOREIGN Section]\r\n"
                               "Anything Goes=1;2;3\r\n"
                               "\r\n"
                               "[Print]\r\n"
                               "Print Frames=1\r\n";

} // namespace

// Most tests lay down a file byte by byte or save one through IniFile, then check the bytes on
// disk rather than only the values in memory. QtTest pairs a test with the slot of the same name
// ending in _data and runs it once for each row.
class TstIni : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void lookUp_data();
    void lookUp();
    void numbersAndBooleans_data();
    void numbersAndBooleans();
    void valuesComeBackAsWritten_data();
    void valuesComeBackAsWritten();

    void handWrittenFileSurvivesUnchanged();
    void newKeysGoInTheirPlace();
    void deletingKeysAndSections();
    void windows1252FileKeepsItsEncoding();
    void readByConfigParser();

    void missingFileGivesDefaults();
    void fullDiskLeavesTheOldFile();
    void killedWriterLeavesAWholeFile();

private:
    // Full path of a name inside the current test's folder. Nothing is created, so a name such as
    // "none/Kvel.ini" can point into a folder that does not exist.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each test and before each data row. Assigning the new folder destroys the previous
// QTemporaryDir, which deletes its files, so no row sees a file that an earlier one saved.
void TstIni::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The text "<default>" marks a look-up that must find nothing. lookUp() passes the same text as
// the default and also derives the expected result of valueExists() from it, so a row needs no
// column of its own for that.
void TstIni::lookUp_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exact") << "General"
                           << "Picture Dir"
                           << "C:\\Kvel\\Pictures\\";
    QTest::newRow("other case") << "GENERAL"
                                << "picture dir"
                                << "C:\\Kvel\\Pictures\\";
    QTest::newRow("blanks around name and value") << "General"
                                                  << "Export Dir"
                                                  << "D:\\Exports";
    QTest::newRow("section of odd case") << "foreign section"
                                         << "anything goes"
                                         << "1;2;3";
    QTest::newRow("key of another section") << "Print"
                                            << "Server Name"
                                            << "<default>";
    // A key above the first header belongs to no section, and asking for the section with the
    // empty name does not reach it either. handWrittenFileSurvivesUnchanged() shows that the line
    // itself is still kept.
    QTest::newRow("key before any section") << ""
                                            << "stray"
                                            << "<default>";
    QTest::newRow("comment is no key") << "General"
                                       << "; the till in the back room"
                                       << "<default>";
    QTest::newRow("missing section") << "Reminder"
                                     << "Picture Dir"
                                     << "<default>";
}

void TstIni::lookUp()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    writeBytes(path("Kvel.ini"), HandWritten);
    const IniFile ini(path("Kvel.ini"));
    QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
    // For "Server Name" asked under "Print", expected is "<default>", so valueExists() must be
    // false. For "picture dir" under "GENERAL" it must be true, which ties both functions to the
    // same look-up rule.
    QCOMPARE(ini.valueExists(section, key), expected != QLatin1String("<default>"));
}

// An integer of 7 means that the stored text was not accepted as a number, because 7 is the
// default passed in. No row may store a real 7, since numbersAndBooleans() uses that value to
// recognise the default.
void TstIni::numbersAndBooleans_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("integer"); // read with the default 7
    QTest::addColumn<bool>("boolean"); // read with the default true
    QTest::newRow("one") << "1" << 1 << true;
    QTest::newRow("zero") << "0" << 0 << false;
    QTest::newRow("any non-zero is true") << "2" << 2 << true;
    QTest::newRow("negative") << "-1" << -1 << true;
    QTest::newRow("plus sign") << "+40" << 40 << true;
    // The digits after the dollar sign are hexadecimal: FF0000 is 255 * 65536 = 16711680.
    QTest::newRow("hex with dollar") << "$FF0000" << 16711680 << true;
    QTest::newRow("hex with 0x") << "0x10" << 16 << true;
    // A hexadecimal value may fill all 32 bits and is then taken as a signed pattern, so FFFFFFFF
    // becomes -1. The decimal 4294967296 further down is 2 to the power 32, needs a 33rd bit and
    // falls back to the default.
    QTest::newRow("all 32 bits") << "$FFFFFFFF" << -1 << true;
    QTest::newRow("colour") << "15780518" << 15780518 << true;
    QTest::newRow("word gives default") << "true" << 7 << true;
    QTest::newRow("empty gives default") << "" << 7 << true;
    QTest::newRow("trailing letters give default") << "12abc" << 7 << true;
    QTest::newRow("too large gives default") << "4294967296" << 7 << true;
    QTest::newRow("decimal point gives default") << "1.5" << 7 << true;
}

void TstIni::numbersAndBooleans()
{
    QFETCH(QString, stored);
    QFETCH(int, integer);
    QFETCH(bool, boolean);
    // Without a path the object works in memory only. The text goes in through writeString() and
    // is parsed by the numeric readers, with no file involved.
    IniFile ini;
    ini.writeString(QStringLiteral("General"), QStringLiteral("Value"), stored);
    QCOMPARE(ini.readInteger(QStringLiteral("General"), QStringLiteral("Value"), 7), integer);
    QCOMPARE(ini.readBool(QStringLiteral("General"), QStringLiteral("Value"), true), boolean);
    // "0" read with a true default and a word read with a false default.
    QCOMPARE(ini.readBool(QStringLiteral("General"), QStringLiteral("Value"), false), integer == 7 ? false : boolean);
}

// value is what the program writes, line is how it must stand in the file, and readBack is what a
// fresh IniFile must return. Value and readBack differ only in the line-break row, where the
// breaks are given up on purpose.
void TstIni::valuesComeBackAsWritten_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<QString>("line"); // as it stands in the file
    QTest::newRow("plain") << "KvelLbl"
                           << "KvelLbl"
                           << "Key=KvelLbl";
    QTest::newRow("empty") << ""
                           << ""
                           << "Key=";
    QTest::newRow("backslashes") << "\\022\\012"
                                 << "\\022\\012"
                                 << "Key=\\022\\012";
    QTest::newRow("semicolons and equals") << "a;b=c"
                                           << "a;b=c"
                                           << "Key=a;b=c";
    QTest::newRow("French") << "Reçu été"
                            << "Reçu été"
                            << "Key=Reçu été";
    // A reader trims blanks around a value, as the "Export Dir" row of lookUp_data() shows. Quotes
    // around the value are what carry leading or trailing blanks through a save and a load.
    QTest::newRow("leading blanks of a pole message") << "   Welcome"
                                                      << "   Welcome"
                                                      << "Key=\"   Welcome\"";
    QTest::newRow("trailing blanks") << "Bye  "
                                     << "Bye  "
                                     << "Key=\"Bye  \"";
    // A value that already has quotes at both ends gets a second pair. The reader takes one pair
    // off, so the value's own quotes remain; without the extra pair they would be lost on loading.
    QTest::newRow("enclosed in quotes") << "\"quoted\""
                                        << "\"quoted\""
                                        << "Key=\"\"quoted\"\"";
    // A single quote inside the text does not enclose it, so nothing is added on writing and
    // nothing is taken off on reading.
    QTest::newRow("one quote kept") << "5\" shelf"
                                    << "5\" shelf"
                                    << "Key=5\" shelf";
    // A value holding line breaks could otherwise write its own header and key. CR LF together
    // becomes one blank, and a lone LF becomes one blank too, so the text stays on the line of its
    // key.
    QTest::newRow("line break cannot add a line") << "x\r\n[General]\nUser Name=root"
                                                  << "x [General] User Name=root"
                                                  << "Key=x [General] User Name=root";
}

void TstIni::valuesComeBackAsWritten()
{
    QFETCH(QString, value);
    QFETCH(QString, readBack);
    QFETCH(QString, line);
    {
        // The file does not exist yet, so this also fixes the form of a new file: no blank line
        // before the first header, CR LF line ends, and UTF-8 text.
        IniFile ini(path("Kvel.ini"));
        ini.writeString(QStringLiteral("General"), QStringLiteral("Key"), value);
        ini.writeString(QStringLiteral("General"), QStringLiteral("User Name"), QStringLiteral("Administrator"));
        ini.updateFile();
    }
    const QString text = QString::fromUtf8(readBytes(path("Kvel.ini")));
    QCOMPARE(text, "[General]\r\n" + line + "\r\nUser Name=Administrator\r\n");
    const IniFile ini(path("Kvel.ini"));
    QCOMPARE(ini.readString(QStringLiteral("General"), QStringLiteral("Key")), readBack);
    // In the line-break row the value contains "User Name=root". Had it become a line of its own,
    // this read or the list of keys below would show it.
    QCOMPARE(ini.readString(QStringLiteral("General"), QStringLiteral("User Name")), QStringLiteral("Administrator"));
    QCOMPARE(ini.keys(QStringLiteral("General")), QStringList({ "Key", "User Name" }));
}

void TstIni::handWrittenFileSurvivesUnchanged()
{
    writeBytes(path("Kvel.ini"), HandWritten);
    IniFile ini(path("Kvel.ini"));
    // Writing back the values the file holds, as the settings save does, changes no line.
    ini.writeString(QStringLiteral("general"), QStringLiteral("EXPORT DIR"), QStringLiteral("D:\\Exports"));
    ini.writeBool(QStringLiteral("General"), QStringLiteral("Single User"), false);
    ini.writeBool(QStringLiteral("Print"), QStringLiteral("Print Frames"), true);
    // Section and key names match in any case, and a value equal to the stored one does not count
    // as a change. The line "  export dir  =  D:\Exports  " therefore keeps its blanks and its
    // spelling. The booleans agree because false is written as 0 and true as 1.
    QVERIFY(!ini.isModified());
    ini.updateFile();
    QCOMPARE(readBytes(path("Kvel.ini")), HandWritten);
    // The lists give names in file order and in the file's own spelling, with the blanks around
    // them trimmed. The stray key before the first header and the comment lines appear in neither
    // list.
    QCOMPARE(ini.sections(), QStringList({ "General", "FOREIGN Section", "Print" }));
    QCOMPARE(ini.keys(QStringLiteral("General")),
        QStringList({ "Picture Dir", "export dir", "Server Name", "Our Own Key", "Single User" }));
}

// Covers the three places a write can go: an existing key changes on its own line, a new key
// follows the last key of its section, and a new section goes to the end of the file.
void TstIni::newKeysGoInTheirPlace()
{
    writeBytes(path("Kvel.ini"), HandWritten);
    IniFile ini(path("Kvel.ini"));
    ini.writeString(QStringLiteral("General"), QStringLiteral("Server Name"), QStringLiteral("10.0.0.5"));
    ini.writeString(QStringLiteral("General"), QStringLiteral("User Name"), QStringLiteral("Administrator"));
    ini.writeBool(QStringLiteral("Print"), QStringLiteral("Print Shades"), false);
    ini.writeInteger(QStringLiteral("Client Display"), QStringLiteral("DisplayColumn"), 20);
    QVERIFY(ini.isModified());
    ini.updateFile();
    QByteArray expected = HandWritten;
    expected.replace("Server Name=shop-server:16000", "Server Name=10.0.0.5");
    // The new key comes directly after "Single User=0" and before the blank line that separates
    // the sections, so that blank line still stands in front of the next header.
    expected.replace("Single User=0\r\n", "Single User=0\r\nUser Name=Administrator\r\n");
    // "Print" is the last section, so its new key lands at the end of the file. The new section is
    // then set off by one blank line.
    expected += "Print Shades=0\r\n\r\n[Client Display]\r\nDisplayColumn=20\r\n";
    QCOMPARE(readBytes(path("Kvel.ini")), expected);
}

void TstIni::deletingKeysAndSections()
{
    // This input has a blank line before one header and none before the next, and its last line
    // has no line end. The expected bytes show what happens to each of these.
    writeBytes(path("KvelStore.ini"), "[TItemForm]\nTop=10\nLeft=20\n\n[TVendorForm]\nTop=5\n[Last]\nA=1");
    IniFile ini(path("KvelStore.ini"));
    ini.deleteKey(QStringLiteral("titemform"), QStringLiteral("TOP"));
    // Removes the header together with its key. The blank line above the header belongs to the
    // section before it and stays, so it now separates "Left=20" from "[Last]".
    ini.eraseSection(QStringLiteral("TVendorForm"));
    ini.writeString(QStringLiteral("Last"), QStringLiteral("B"), QStringLiteral("2"));
    ini.updateFile();
    // A file with LF line ends keeps them, also for the lines added to it.
    QCOMPARE(readBytes(path("KvelStore.ini")), QByteArray("[TItemForm]\nLeft=20\n\n[Last]\nA=1\nB=2\n"));
}

void TstIni::windows1252FileKeepsItsEncoding()
{
    // The byte E9 followed by a plain "t" is not valid UTF-8, so the file can only be read in its
    // one-byte encoding. In the C++ text a hex escape runs on through any hex digits that follow,
    // so an edit here must not put a letter from a to f, or a digit, right after one.
    const QByteArray latin = "[General]\r\nPicture Dir=C:\\Photos \xE9t\xE9\\\r\n";
    writeBytes(path("Kvel.ini"), latin);
    IniFile ini(path("Kvel.ini"));
    QCOMPARE(
        ini.readString(QStringLiteral("General"), QStringLiteral("Picture Dir")), QStringLiteral("C:\\Photos été\\"));
    ini.writeString(QStringLiteral("General"), QStringLiteral("Export Dir"), QStringLiteral("C:\\Reçus"));
    ini.updateFile();
    // The added line uses the file's encoding as well: "ç" is stored as the single byte E7. The
    // existing bytes are compared as a prefix and must not have changed.
    QCOMPARE(readBytes(path("Kvel.ini")), latin + "Export Dir=C:\\Re\xE7us\r\n");

    // A character the page lacks turns the whole file into UTF-8, which reads back the same.
    ini.writeString(QStringLiteral("General"), QStringLiteral("Export Dir"), QStringLiteral("C:\\Ω"));
    ini.updateFile();
    // A new object is needed here, because ini holds the text in memory and would give the right
    // answer even if the saved bytes could not be read back.
    const IniFile again(path("Kvel.ini"));
    QCOMPARE(
        again.readString(QStringLiteral("General"), QStringLiteral("Picture Dir")), QStringLiteral("C:\\Photos été\\"));
    QCOMPARE(again.readString(QStringLiteral("General"), QStringLiteral("Export Dir")), QStringLiteral("C:\\Ω"));
}

void TstIni::readByConfigParser()
{
    KVEL_SKIP_WITHOUT_TOOL("python3");
    {
        IniFile ini(path("Kvel.ini"));
        ini.writeString(QStringLiteral("General"), QStringLiteral("Picture Dir"), QString());
        ini.writeString(QStringLiteral("General"), QStringLiteral("Export Dir"), QStringLiteral("C:\\"));
        ini.writeBool(QStringLiteral("General"), QStringLiteral("Single User"), true);
        ini.writeInteger(QStringLiteral("General"), QStringLiteral("Language"), 2);
        ini.writeString(QStringLiteral("Client Display"), QStringLiteral("ClearCmd"), QStringLiteral("\\022\\012"));
        ini.writeBool(QStringLiteral("Client Display"), QStringLiteral("Enabled"), false);
        // The "#" within a key name must not start a comment for the other reader. Python's
        // configparser takes it as one only at the start of a line by default.
        ini.writeString(QStringLiteral("Printer"), QStringLiteral("Printer Init Char #1"), QStringLiteral("27"));
        ini.updateFile();
    }
    // Setting optionxform to str keeps the case of the keys, which configparser would otherwise
    // turn to lower case. RawConfigParser does no "%" substitution. Lists of pairs are printed
    // instead of objects, so the order of sections and keys is compared too.
    const QString script
        = QStringLiteral("import configparser, json, sys\n"
                         "p = configparser.RawConfigParser()\n"
                         "p.optionxform = str\n"
                         "p.read(sys.argv[1], encoding='utf-8')\n"
                         "print(json.dumps([[s, [[k, v] for k, v in p.items(s)]] for s in p.sections()]))\n");
    const TestTools::ToolRun python = TestTools::python(script, { path("Kvel.ini") });
    KVEL_VERIFY_TOOL(python);
    const QByteArray expected
        = R"([["General", [["Picture Dir", ""], ["Export Dir", "C:\\"], ["Single User", "1"], ["Language", "2"]]], )"
          R"(["Client Display", [["ClearCmd", "\\022\\012"], ["Enabled", "0"]]], )"
          R"(["Printer", [["Printer Init Char #1", "27"]]]])";
    QCOMPARE(python.out.trimmed(), expected);
}

void TstIni::missingFileGivesDefaults()
{
    IniFile ini(path("none/Kvel.ini"));
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.readString(QStringLiteral("General"), QStringLiteral("User Name"), QStringLiteral("Administrator")),
        QStringLiteral("Administrator"));
    QCOMPARE(ini.readInteger(QStringLiteral("Printer"), QStringLiteral("Printer Width"), 40), 40);
    QCOMPARE(ini.readBool(QStringLiteral("General"), QStringLiteral("Single User"), true), true);
    // A folder that does not exist cannot take the file: the user is told which file.
    ini.writeBool(QStringLiteral("General"), QStringLiteral("Single User"), true);
    QVERIFY_THROWS_EXCEPTION(Exception, ini.updateFile());
    // The macro above checks only the type of the exception, so the save is tried again to look at
    // its message.
    try {
        ini.updateFile();
    } catch (const Exception& e) {
        QCOMPARE(e.message(), "Unable to write to " + path("none/Kvel.ini"));
    }
}

void TstIni::fullDiskLeavesTheOldFile()
{
    writeBytes(path("Kvel.ini"), HandWritten);
    IniFile ini(path("Kvel.ini"));
    // Forty values of 1000 characters make more than 40000 bytes, about ten times the limit set
    // below, so the write is sure to run into it.
    for (int i = 0; i < 40; ++i)
        ini.writeString(QStringLiteral("Big"), QStringLiteral("Key %1").arg(i), QString(1000, QChar(char16_t(u'a' + i % 26))));

    // A file-size limit stands in for a full disk: the write fails part-way.
    rlimit old {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored
    // the write call returns an error instead, which updateFile() can turn into an exception.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool thrown = false;
    try {
        ini.updateFile();
    } catch (const Exception& e) {
        thrown = true;
    }
    // The limit and the handler are put back before any check, because a failing QVERIFY leaves
    // the function at once and the later tests would then run under the small limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(thrown);
    QCOMPARE(readBytes(path("Kvel.ini")), HandWritten);
    // Exactly one file may remain: a part-written temporary file must not be left beside the old
    // one.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({ "Kvel.ini" }));
    // The changes still count as unsaved after the failure, so a later updateFile() can save them
    // once there is room.
    QVERIFY(ini.isModified());
}

void TstIni::killedWriterLeavesAWholeFile()
{
    // Two large versions of one file; a child process writes them in turn until it is killed at a
    // random moment. Whatever the moment, the file is one of the two versions, whole.
    IniFile a(path("KvelGrid.ini"));
    IniFile b(path("KvelGrid.ini"));
    for (int i = 0; i < 100; ++i) {
        a.writeString(QStringLiteral("TItemForm.ItemGridView"), QStringLiteral("Column %1").arg(i),
            QStringLiteral("Width=80 Index=%1 Sorting=none ").arg(i).repeated(60));
        b.writeString(QStringLiteral("TItemForm.ItemGridView"), QStringLiteral("Column %1").arg(i),
            QStringLiteral("Width=120 Index=%1 Sorting=ascending ").arg(i).repeated(50));
    }
    // Both objects were made before the file existed, so neither contains anything of the other.
    // The expected bytes are taken in the parent before the first save, and no child can affect
    // them.
    const QByteArray textA = a.text().toUtf8();
    const QByteArray textB = b.text().toUtf8();
    // The file must hold a whole version before the first round, since a child may be killed
    // before it has written anything.
    a.updateFile();

    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The child must not leave this loop, or it would carry on as a second copy of the
            // test program.
            for (;;) {
                a.updateFile();
                b.updateFile();
            }
        }
        // The pause lies between 2000 and 21999 microseconds, as the upper bound is exclusive, so
        // the kill falls at different points of the child's work.
        QThread::usleep(2000 + QRandomGenerator::global()->bounded(20000));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that nothing can alter the file while it is
        // read. SIGKILL cannot be caught, so no clean-up code of the child has run by then.
        waitpid(child, &status, 0);
        const QByteArray now = readBytes(path("KvelGrid.ini"));
        QVERIFY2(now == textA || now == textB,
            qPrintable(QStringLiteral("round %1: a file of %2 bytes").arg(round).arg(now.size())));
    }
}

// These tests need no window, so the program runs with a QCoreApplication and no display. The moc
// include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstIni)
#include "tst_ini.moc"
