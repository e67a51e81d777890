// "Kvel.ini": every key of the workstation settings with its section and default, in the order in which
// the file is written. The table drives both reading and writing, so a key cannot be read without being
// written back, or written under another name than the one it is read from.
#include "SettingsFile.h"

#include "IniFile.h"
#include "TDataStyle.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <variant>

namespace {

using Member = std::variant<QString ProgramSettings::*, bool ProgramSettings::*, int ProgramSettings::*>;

// One row of the tables below. The pointer to member tells readKey and writeKey both where the
// value lives and, through the variant's alternative, how it is converted, so a setting of a
// fourth type needs a new alternative in Member and a branch in both functions.
struct Key {
    const char* section;
    const char* key;
    Member member;
    // Looked at only in the QString branch of readKey; on a bool or int row it would have no
    // effect. Rows without it take their default from the initialisers of ProgramSettings.
    bool homeDefault = false; // a text whose default is the user's home folder
};

// Sections and keys in the order in which they are written.
const Key Keys[] = {
    { .section = "General", .key = "Picture Dir", .member = &ProgramSettings::pictureDir },
    { .section = "General", .key = "Export Dir", .member = &ProgramSettings::exportDir, .homeDefault = true },
    { .section = "General", .key = "Import Dir", .member = &ProgramSettings::importDir, .homeDefault = true },
    { .section = "General", .key = "Backup Dir", .member = &ProgramSettings::backupDir, .homeDefault = true },
    { .section = "General", .key = "Server Name", .member = &ProgramSettings::serverName },
    { .section = "General", .key = "User Name", .member = &ProgramSettings::userName },
    { .section = "General", .key = "Single User", .member = &ProgramSettings::singleUser },
    { .section = "General", .key = "Com Port", .member = &ProgramSettings::comPort },
    { .section = "General", .key = "Language", .member = &ProgramSettings::language },
    { .section = "General", .key = "Capture Driver", .member = &ProgramSettings::captureDriver },
    { .section = "SimpleSale", .key = "Enable Item Code", .member = &ProgramSettings::enableItemCode },
    { .section = "SimpleSale", .key = "Enable Barcode", .member = &ProgramSettings::enableBarcode },
    { .section = "SimpleSale", .key = "Enable Description", .member = &ProgramSettings::enableDescription },
    { .section = "SimpleSale", .key = "Enable Discount", .member = &ProgramSettings::enableDiscount },
    { .section = "SimpleSale", .key = "Enable GST Taxable", .member = &ProgramSettings::enableGstTaxable },
    { .section = "SimpleSale", .key = "Enable PST Taxable", .member = &ProgramSettings::enablePstTaxable },
    { .section = "SimpleSale", .key = "Enable Quantity", .member = &ProgramSettings::enableQuantity },
    { .section = "SimpleSale", .key = "Enable Price", .member = &ProgramSettings::enablePrice },
    { .section = "Print", .key = "Print Frames", .member = &ProgramSettings::printFrames },
    { .section = "Print", .key = "Print Shades", .member = &ProgramSettings::printShades },
    { .section = "Print", .key = "Print Lines", .member = &ProgramSettings::printLines },
    { .section = "Print", .key = "Report Printer", .member = &ProgramSettings::reportPrinter },
    { .section = "Print", .key = "Label Printer", .member = &ProgramSettings::labelPrinter },
    { .section = "Print", .key = "USB Drawer", .member = &ProgramSettings::usbDrawer },
    { .section = "Print", .key = "Label Type", .member = &ProgramSettings::labelType },
    { .section = "Print", .key = "Initial Label Fit", .member = &ProgramSettings::initialLabelFit },
    { .section = "Client Display", .key = "Enabled", .member = &ProgramSettings::poleEnabled },
    { .section = "Client Display", .key = "Pole Display", .member = &ProgramSettings::poleDisplay },
    { .section = "Client Display", .key = "DisplayRow", .member = &ProgramSettings::displayRow },
    { .section = "Client Display", .key = "DisplayColumn", .member = &ProgramSettings::displayColumn },
    { .section = "Client Display", .key = "ClearCmd", .member = &ProgramSettings::clearCmd },
    { .section = "Client Display", .key = "Start1", .member = &ProgramSettings::start1 },
    { .section = "Client Display", .key = "End1", .member = &ProgramSettings::end1 },
    { .section = "Client Display", .key = "Start2", .member = &ProgramSettings::start2 },
    { .section = "Client Display", .key = "End2", .member = &ProgramSettings::end2 },
    { .section = "Client Display", .key = "Start3", .member = &ProgramSettings::start3 },
    { .section = "Client Display", .key = "End3", .member = &ProgramSettings::end3 },
    { .section = "Client Display", .key = "Start4", .member = &ProgramSettings::start4 },
    { .section = "Client Display", .key = "End4", .member = &ProgramSettings::end4 },
    { .section = "Client Display", .key = "ScrollMsg1", .member = &ProgramSettings::scrollMsg1 },
    { .section = "Client Display", .key = "ScrollMsg2", .member = &ProgramSettings::scrollMsg2 },
    { .section = "Client Display", .key = "ScrollLine1", .member = &ProgramSettings::scrollLine1 },
    { .section = "Client Display", .key = "ScrollLine2", .member = &ProgramSettings::scrollLine2 },
    { .section = "Edit Display Colours", .key = "Border Color", .member = &ProgramSettings::editBorderColor },
    { .section = "Edit Display Colours", .key = "Border Style", .member = &ProgramSettings::editBorderStyle },
    { .section = "Edit Display Colours",
        .key = "Border Style Focused",
        .member = &ProgramSettings::editBorderStyleFocused },
    { .section = "Edit Display Colours",
        .key = "Edit Background Color",
        .member = &ProgramSettings::editBackgroundColor },
    { .section = "Edit Display Colours", .key = "Edit Text Color", .member = &ProgramSettings::editTextColor },
    { .section = "Edit Display Colours", .key = "Edit Shadow", .member = &ProgramSettings::editShadow },
    { .section = "Form Colours", .key = "Windows Colours", .member = &ProgramSettings::windowsColours },
    { .section = "Form Colours", .key = "Background", .member = &ProgramSettings::formBackground },
    { .section = "Form Colours", .key = "Text", .member = &ProgramSettings::formText },
    { .section = "Form Colours", .key = "Active Tab", .member = &ProgramSettings::activeTab },
    { .section = "Form Colours", .key = "Regular Tab", .member = &ProgramSettings::regularTab },
    { .section = "General", .key = "Grid Stylesheet No", .member = &ProgramSettings::gridStylesheetNo },
    { .section = "General", .key = "Search Key Delay", .member = &ProgramSettings::searchKeyDelay },
    { .section = "Reminder", .key = "Remind Items to Order", .member = &ProgramSettings::remindItemsToOrder },
    { .section = "Reminder", .key = "Remind Repair Promised", .member = &ProgramSettings::remindRepairPromised },
    { .section = "Printer", .key = "Receipt Form", .member = &ProgramSettings::receiptForm },
    { .section = "Printer", .key = "Repair Form", .member = &ProgramSettings::repairForm },
    { .section = "Printer", .key = "Day End Form", .member = &ProgramSettings::dayEndForm },
    { .section = "Printer", .key = "Printer Width", .member = &ProgramSettings::printerWidth },
};

// The receipt printer's code blocks, five bytes each, written after "Printer Width".
struct CodeBlock {
    // The key without its number: "Printer Init Char #" gives the keys "Printer Init Char #1" to
    // "Printer Init Char #5".
    const char* stem;
    // Points to the whole array; the loops in readSettings and writeSettings run over exactly five
    // elements, so a change of this size must be made there too.
    std::array<int, 5> ProgramSettings::*member;
};

const CodeBlock CodeBlocks[] = {
    { .stem = "Printer Init Char #", .member = &ProgramSettings::printerInit },
    { .stem = "Printer Regular Char #", .member = &ProgramSettings::printerRegular },
    { .stem = "Printer Double Char #", .member = &ProgramSettings::printerDouble },
    { .stem = "Printer Drawer Char #", .member = &ProgramSettings::printerDrawer },
    { .stem = "Printer Cut Paper Char #", .member = &ProgramSettings::printerCutPaper },
};

// The keys written after the code blocks.
const Key TailKeys[] = {
    { .section = "Printer", .key = "Printer Form Feed", .member = &ProgramSettings::printerFormFeed },
    { .section = "Printer", .key = "Receipt Printer", .member = &ProgramSettings::receiptPrinter },
    { .section = "Printer", .key = "Number of Copies", .member = &ProgramSettings::numberOfCopies },
};

// The section of the code blocks, whose rows carry none. It has to stay equal to the "Printer" of
// the rows in Keys and TailKeys, or the blocks would land in a section apart from the other
// printer keys.
const QString Printer = QStringLiteral("Printer");

// The trailing '/' belongs to the default: a home path of "/home/user" gives "/home/user/", to
// which a file name can be appended directly.
QString homeFolder()
{
    return QDir::homePath() + QLatin1Char('/');
}

// Reads one row into s. The value already in s serves as the default, so s must be freshly
// constructed: with a used object, a missing key would keep the earlier value instead of going
// back to the program's default.
void readKey(const IniFile& ini, const Key& k, ProgramSettings& s)
{
    const QString section = QLatin1String(k.section);
    const QString key = QLatin1String(k.key);
    // The visitor is compiled once for each alternative of Member, with member as a plain pointer
    // to a QString, bool or int.
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(s.*member)>;
            // The choice must be made at compile time: each branch assigns a different type, and
            // an ordinary if would have to compile all three for every alternative. The last
            // branch takes what is left, which with the present variant is int.
            if constexpr (std::is_same_v<T, QString>)
                s.*member = ini.readString(section, key, k.homeDefault ? homeFolder() : s.*member);
            else if constexpr (std::is_same_v<T, bool>)
                s.*member = ini.readBool(section, key, s.*member);
            else
                s.*member = ini.readInteger(section, key, s.*member);
        },
        k.member);
}

// The counterpart of readKey, with the same section, key and choice of type, so that a value comes
// back through the reader that matches its writer. homeDefault plays no part here: a folder that
// came from the default is written out like any other text and is from then on a stored value.
void writeKey(IniFile& ini, const Key& k, const ProgramSettings& s)
{
    const QString section = QLatin1String(k.section);
    const QString key = QLatin1String(k.key);
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            // s is const here, so the type of s.*member carries const as well as the reference.
            // Both must be stripped for these comparisons to match; with only the reference
            // removed, a QString or bool would fall through to the integer branch.
            if constexpr (std::is_same_v<T, QString>)
                ini.writeString(section, key, s.*member);
            else if constexpr (std::is_same_v<T, bool>)
                ini.writeBool(section, key, s.*member);
            else
                ini.writeInteger(section, key, s.*member);
        },
        k.member);
}

// A byte setting: a value outside 0..255 is no byte and gives the default.
int byteValue(int value, int defaultValue)
{
    // Both ends belong to the range: 0 and 255 are kept, while -1 and 256 give defaultValue. The
    // value is replaced, not clamped, so 300 does not become 255.
    return value >= 0 && value <= 255 ? value : defaultValue;
}

} // namespace

// Builds a complete set of settings from defaults overlaid with the file. It changes neither ini
// nor Settings(); LoadSettings does the assignment.
ProgramSettings readSettings(const IniFile& ini)
{
    // Holds the defaults of ProgramSettings at this point; each read below falls back on them.
    ProgramSettings s;
    for (const Key& k : Keys)
        readKey(ini, k, s);
    for (const CodeBlock& block : CodeBlocks) {
        // A reference, so that the loop fills the array inside s; a copy would lose the codes
        // read.
        auto& codes = s.*block.member;
        for (int i = 0; i < 5; ++i) {
            const QString key = QLatin1String(block.stem) + QString::number(i + 1);
            // codes[i] still holds its default while both calls are evaluated, so it serves twice:
            // for a missing key and for a number that is no byte. A stored 27 is kept, a stored
            // 999 leaves the default of that position.
            codes[i] = byteValue(ini.readInteger(Printer, key, codes[i]), codes[i]);
        }
    }
    for (const Key& k : TailKeys)
        readKey(ini, k, s);
    // readKey has already overwritten the field, so the default can no longer be taken from s as
    // in the loop above; a new ProgramSettings supplies it. The check has to come after the
    // TailKeys loop, which reads this key.
    s.printerFormFeed = byteValue(s.printerFormFeed, ProgramSettings().printerFormFeed);
    s.language = byteValue(s.language, ProgramSettings().language);
    // Stands outside the tables because a row there would also be written back by writeSettings.
    // Its default is the 0 given here, not the initialiser of the field.
    s.colorSearchText = ini.readInteger(QStringLiteral("General"), QStringLiteral("Color Search Text"), 0);
    return s;
}

// Fills ini only; SaveSettings calls updateFile afterwards. The three loops follow the order of
// the file: Keys, the code blocks, then TailKeys. Byte ranges are not checked on this side, as
// readSettings does that on the next load.
void writeSettings(const ProgramSettings& settings, IniFile& ini)
{
    for (const Key& k : Keys)
        writeKey(ini, k, settings);
    for (const CodeBlock& block : CodeBlocks) {
        const auto& codes = settings.*block.member;
        // The number in the key starts at 1 while the index starts at 0, so codes[0] goes to "#1"
        // and codes[4] to "#5". readSettings numbers the keys the same way, and the two must
        // change together.
        for (int i = 0; i < 5; ++i)
            ini.writeInteger(Printer, QLatin1String(block.stem) + QString::number(i + 1), codes[i]);
    }
    for (const Key& k : TailKeys)
        writeKey(ini, k, settings);
}

// The file names are appended directly, which relies on SettingsFolder() ending in '/'.
// ProgramStartup creates the style module before calling this, so that the steps depending on it
// are not skipped.
void LoadSettings()
{
    const QString folder = SettingsFolder();
    GridSettingsFile = folder + QStringLiteral("KvelGrid.ini");
    const IniFile ini(folder + QStringLiteral("Kvel.ini"));
    // Replaces the whole object, so on a second load a key that has gone from the file returns to
    // its default. It has to come before the style steps, which take their values from Settings().
    Settings() = readSettings(ini);
    if (TDataStyle* style = DataStyle()) {
        style->FormStore.setIniFileName(folder + QStringLiteral("KvelStore.ini"));
        style->applyEditSettings(Settings());
        style->SelectGridStyleSheet(Settings().gridStylesheetNo);
    }
}

void SaveSettings()
{
    // Must come before the writing: the edit style held by the style module is copied into
    // Settings() first, or the file would get the values from before the user's changes. Without a
    // style module, Settings() is written as it stands.
    if (const TDataStyle* style = DataStyle())
        style->storeEditSettings(Settings());
    IniFile ini(SettingsFolder() + QStringLiteral("Kvel.ini"));
    writeSettings(Settings(), ini);
    ini.updateFile();
}

QString ResolveProgramFolder(const QString& executableFolder)
{
    // A variable that is set but empty counts as not set.
    QString folder = qEnvironmentVariable("KVEL_HOME");
    if (folder.isEmpty()) {
        const QFileInfo exe(executableFolder);
        // A program installed where the user may not write, such as a system folder, fails the
        // last test and keeps its files under the user's data location instead. An empty
        // executableFolder goes the same way.
        if (!executableFolder.isEmpty() && exe.isDir() && exe.isWritable())
            folder = executableFolder;
        else
            folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/KvelLbl");
    }
    // Makes a relative path absolute against the current working folder and resolves "..":
    // "data/../kvel" started in "/srv" becomes "/srv/kvel".
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    QDir().mkpath(folder);
    // Cleaning removes a trailing '/' except from the root folder, so the end is tested to avoid
    // "//".
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString ItemPictureFileFor(const QString& code, const QString& picFileName)
{
    const QString itemCode = code.trimmed();
    const QString picture = picFileName.trimmed();
    // The code becomes part of a file name below, and a separator in it would lead into another
    // folder. Such a code ends the search at once, so picFileName is not tried either.
    for (QChar c : { u'*', u'/', u'?', u'\\' })
        if (itemCode.contains(c))
            return {};
    QString folder = Settings().pictureDir;
    // An empty folder stays empty; a '/' added to it would turn the names below into paths from
    // the root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    // With the folder "/pics", picFileName "ring.png" and code "A12" the names tried are
    // "ring.png", "/pics/ring.png", "/pics/A12.JPG" and "/pics/A12.BMP". The first lets
    // picFileName hold a full path; a bare name there is looked for in the working folder.
    const QString candidates[] = {
        picture,
        folder + picture,
        folder + itemCode + QStringLiteral(".JPG"),
        folder + itemCode + QStringLiteral(".BMP"),
    };
    // With a blank picFileName the first name is empty and the second is the folder itself, which
    // isFile() turns down, so the search moves on to the names made from the code.
    for (const QString& name : candidates)
        if (!name.isEmpty() && QFileInfo(name).isFile())
            return name;
    return {};
}
