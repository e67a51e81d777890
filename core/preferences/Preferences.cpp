// The preferences' boxes: loading, presets, the check and the store.
#include "Preferences.h"

#include "ProgramSettings.h"
#include "TDataStyle.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <cmath>

namespace {

using Kvel::tr;

// Keeps the position of each code, and a zero becomes the text "0" rather than an empty box: { 27,
// 64, 0, 0, 0 } gives "27", "64", "0", "0", "0". That matters because CheckPreferences refuses an
// empty code box.
CodeBoxes codeTexts(const std::array<int, 5>& codes)
{
    CodeBoxes texts;
    for (size_t i = 0; i < codes.size(); ++i)
        texts[i] = QString::number(codes[i]);
    return texts;
}

CodeBoxes codes(std::array<int, 5> values)
{
    return codeTexts(values);
}

// Blanks around the number are ignored. Empty text, "1.5", "abc" and a number too large for an int
// all give nullopt, so callers can tell a typed 0 from text that is no number.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The two-argument arg() fills both places in one pass, so a "%2" typed into a box is shown as it
// stands and not taken for a placeholder.
QString notANumber(const QString& caption, const QString& text)
{
    return tr("%1 '%2' is not a valid integer value.").arg(caption, text);
}

// Text that is no number silently becomes 0 here and the range is not looked at, so the boxes must
// have passed CheckPreferences first.
std::array<int, 5> storedCodes(const CodeBoxes& boxes)
{
    std::array<int, 5> values {};
    for (size_t i = 0; i < boxes.size(); ++i)
        values[i] = boxes[i].trimmed().toInt();
    return values;
}

// One row of five code boxes. The member pointer lets CheckPreferences go through all the rows
// with a single loop instead of repeating the tests for each member.
struct CodeRow {
    CodeBoxes PreferenceBoxes::*boxes;
    const char* name; // the boxes' names, numbered 1 to 5
    const char* caption;
};

// The order of the rows decides which problem is reported first. The captions are only marked for
// translation here; tr() looks them up when CheckPreferences builds a name or message.
const CodeRow CodeRows[] = {
    { .boxes = &PreferenceBoxes::init, .name = "Init", .caption = QT_TRANSLATE_NOOP("Kvel", "Initialize Printer:") },
    { .boxes = &PreferenceBoxes::regular, .name = "RegC", .caption = QT_TRANSLATE_NOOP("Kvel", "Regular Character") },
    { .boxes = &PreferenceBoxes::doubleWidth,
        .name = "DblC",
        .caption = QT_TRANSLATE_NOOP("Kvel", "Double Character") },
    { .boxes = &PreferenceBoxes::drawer, .name = "DrwO", .caption = QT_TRANSLATE_NOOP("Kvel", "Open Cash Drawer:") },
    { .boxes = &PreferenceBoxes::cutPaper, .name = "CutP", .caption = QT_TRANSLATE_NOOP("Kvel", "Auto Cut Paper:") },
};

} // namespace

// Fills the boxes from two sources: the look of the edit fields comes from the live controller,
// everything else from the settings. Neither source is changed, so the boxes can be edited and
// dropped without effect until StorePreferences is called.
PreferenceBoxes LoadPreferences(const ProgramSettings& s, const EditStyleController& edit)
{
    PreferenceBoxes b;
    b.pictureDir = s.pictureDir;
    b.importDir = s.importDir;
    b.exportDir = s.exportDir;
    b.backupDir = s.backupDir;
    b.captureDriver = s.captureDriver;
    b.comPort = s.comPort;
    b.searchKeyDelay = s.searchKeyDelay;
    b.language = s.language;

    // The controller's colours are converted to the form the settings use, so that all colour
    // boxes hold the same kind of value as formColor, which is copied straight from the settings.
    b.borderColor = TDataStyle::settingFromColor(edit.borderColor);
    b.borderStyle = edit.borderStyle;
    b.borderStyleFocused = edit.borderStyleFocused;
    b.displayShadow = edit.shadow;
    b.editBackground = TDataStyle::settingFromColor(edit.background);
    b.editText = TDataStyle::settingFromColor(edit.textColor);
    b.formColor = s.formBackground;
    b.textColor = s.formText;
    b.activeTab = s.activeTab;
    b.regularTab = s.regularTab;
    b.windowsColours = s.windowsColours;

    b.gridStyle = s.gridStylesheetNo;
    b.reportPrinter = s.reportPrinter;
    b.labelPrinter = s.labelPrinter;
    b.printFrames = s.printFrames;
    b.printShades = s.printShades;
    b.printLines = s.printLines;
    b.remindItemsToOrder = s.remindItemsToOrder;
    b.remindRepairPromised = s.remindRepairPromised;

    b.receiptPrinter = s.receiptPrinter;
    // Numbers that are typed by hand are kept as text, so a box can hold an unfinished or wrong
    // entry until CheckPreferences judges it.
    b.printerWidth = QString::number(s.printerWidth);
    b.init = codeTexts(s.printerInit);
    b.regular = codeTexts(s.printerRegular);
    b.doubleWidth = codeTexts(s.printerDouble);
    b.drawer = codeTexts(s.printerDrawer);
    b.cutPaper = codeTexts(s.printerCutPaper);
    b.formFeed = QString::number(s.printerFormFeed);
    b.usbDrawer = s.usbDrawer;
    b.numberOfCopies = QString::number(s.numberOfCopies);
    b.receiptForm = s.receiptForm;
    b.repairForm = s.repairForm;
    b.dayEndForm = s.dayEndForm;

    b.poleEnabled = s.poleEnabled;
    b.poleDisplay = s.poleDisplay;
    b.displayRow = QString::number(s.displayRow);
    b.displayColumn = QString::number(s.displayColumn);
    b.clearCmd = s.clearCmd;
    b.start1 = s.start1;
    b.end1 = s.end1;
    b.start2 = s.start2;
    b.end2 = s.end2;
    b.start3 = s.start3;
    b.end3 = s.end3;
    b.start4 = s.start4;
    b.end4 = s.end4;
    b.scrollMessage1 = s.scrollMsg1;
    b.scrollMessage2 = s.scrollMsg2;
    b.scroll1 = s.scrollLine1;
    b.scroll2 = s.scrollLine2;
    return b;
}

// Changes only the colour boxes; border, shadow and windowsColours stay as they are. The tab
// colours are set by Standard alone, so choosing Standard and then Blue leaves both tabs at
// ClWindow.
void ApplyColourPreset(PreferenceBoxes& b, ColourPreset preset)
{
    switch (preset) {
    case ColourPreset::Standard:
        b.formColor = ClBtnFace;
        b.textColor = ClWindowText;
        b.editBackground = ClWindow;
        b.editText = ClWindowText;
        b.activeTab = ClWindow;
        b.regularTab = ClWindow;
        return;
    case ColourPreset::Blue:
        b.formColor = 0xF8CFBE;
        b.textColor = 0xFF0000;
        break;
    case ColourPreset::Green:
        b.formColor = 0xD1FFC1;
        b.textColor = 0x008000;
        break;
    case ColourPreset::Orange:
        b.formColor = 0x88C4FF;
        b.textColor = 0x005BB7;
        break;
    }
    // Shared by Blue, Green and Orange. Standard has already returned above, because these two
    // lines would overwrite its system colours.
    b.editBackground = 0x84FFFF;
    b.editText = 0x000000;
}

// Replaces the width, the five code rows and the form feed as one set, so no code of the former
// preset remains. The chosen receipt printer, the USB drawer setting, the copies and the form
// choices are not touched.
void ApplyPrinterPreset(PreferenceBoxes& b, PrinterPreset preset)
{
    struct Preset {
        int width;
        std::array<int, 5> init, regular, doubleWidth, drawer, cutPaper;
        int formFeed;
    };
    // The row is picked by the numeric value of the preset, so the rows must stay in the order of
    // the PrinterPreset enumerators, and a new enumerator needs its row at the matching position.
    static constexpr Preset Presets[] = {
        { .width = 34,
            .init = { 27, 64, 0, 0, 0 },
            .regular = { 27, 33, 1, 0, 0 },
            .doubleWidth = { 27, 33, 33, 0, 0 },
            .drawer = { 7, 0, 0, 0, 0 },
            .cutPaper = { 0, 0, 0, 0, 0 },
            .formFeed = 0 },
        { .width = 34,
            .init = { 27, 64, 0, 0, 0 },
            .regular = { 27, 33, 1, 0, 0 },
            .doubleWidth = { 27, 33, 33, 0, 0 },
            .drawer = { 27, 112, 0, 50, 50 },
            .cutPaper = { 27, 105, 0, 0, 0 },
            .formFeed = 0 },
        { .width = 80,
            .init = { 27, 69, 0, 0, 0 },
            .regular = { 27, 38, 107, 48, 83 },
            .doubleWidth = { 27, 40, 115, 53, 72 },
            .drawer = { 0, 0, 0, 0, 0 },
            .cutPaper = { 0, 0, 0, 0, 0 },
            .formFeed = 12 },
        { .width = 40,
            .init = { 27, 64, 0, 0, 0 },
            .regular = { 27, 33, 0, 0, 0 },
            .doubleWidth = { 27, 33, 32, 0, 0 },
            .drawer = { 27, 112, 0, 50, 50 },
            .cutPaper = { 27, 105, 0, 0, 0 },
            .formFeed = 0 },
        { .width = 34,
            .init = { 27, 64, 0, 0, 0 },
            .regular = { 20, 0, 0, 0, 0 },
            .doubleWidth = { 14, 0, 0, 0, 0 },
            .drawer = { 0, 0, 0, 0, 0 },
            .cutPaper = { 0, 0, 0, 0, 0 },
            .formFeed = 0 },
    };
    // There is no range check: the value must lie between 0 and 4. A value of 2, for example,
    // takes the third row and puts "80" into the width box and "12" into the form feed box.
    const Preset& p = Presets[int(preset)];
    b.printerWidth = QString::number(p.width);
    b.init = codes(p.init);
    b.regular = codes(p.regular);
    b.doubleWidth = codes(p.doubleWidth);
    b.drawer = codes(p.drawer);
    b.cutPaper = codes(p.cutPaper);
    b.formFeed = QString::number(p.formFeed);
}

// Resets the print options, the look of the edit fields and the form and tab colours. Folders,
// printer codes, pole display and language keep their values, and the settings themselves change
// only through StorePreferences.
void RestorePreferences(PreferenceBoxes& b)
{
    b.printFrames = b.printShades = b.printLines = true;
    b.borderColor = 0xFF0000;
    b.editBackground = 0x84FFFF;
    b.editText = 0x000000;
    b.displayShadow = false;
    b.borderStyle = b.borderStyleFocused = 5;
    b.formColor = 0xF0CAA6;
    b.textColor = 0x000000;
    b.regularTab = 0xCAF3FF;
    b.activeTab = 0x91D0FF;
}

// The same wording as the range message in CheckPreferences, but without the caption of a box. The
// carriage return parts the heading from the explanation.
QString CodeOutOfBoundsMessage()
{
    return tr("Value out of bounds") + QLatin1Char('\r') + OutOfBoundsErrrorText(QString(), true, true, 0, 255, 0);
}

// Judges the range alone: "0" and "255" are accepted, "256" and "-1" refused. Empty text and text
// that is no number also pass, since CheckPreferences reports those with a message of their own.
bool CodeBoxAccepts(const QString& text)
{
    if (text.trimmed().isEmpty())
        return true;
    const std::optional<int> value = wholeNumber(text);
    // The test for a missing value has to come first, because reading an empty optional is
    // undefined.
    return !value || (*value >= 0 && *value <= 255);
}

// Stops at the first problem and returns the name of its box with the message to show; nullopt
// means that no box was objected to. The order is width, code rows, form feed, copies, display
// row, display column. Nothing is stored here, so a failed check leaves the settings as they were.
std::optional<BoxProblem> CheckPreferences(const PreferenceBoxes& b)
{
    // Asks only for a whole number and sets no range. The caption is passed untranslated and goes
    // through tr() only when there is a message to build.
    const auto whole = [](const QString& text, const char* name, const char* caption) -> std::optional<BoxProblem> {
        if (!wholeNumber(text))
            return BoxProblem { .box = QLatin1String(name), .message = notANumber(tr(caption), text) };
        return std::nullopt;
    };
    if (auto problem = whole(b.printerWidth, "PrnWidth", QT_TRANSLATE_NOOP("Kvel", "Printer Width in Characters")))
        return problem;
    for (const CodeRow& row : CodeRows) {
        const CodeBoxes& boxes = b.*row.boxes;
        for (size_t i = 0; i < boxes.size(); ++i) {
            // Box names and captions count from 1 while the array counts from 0: the third box of
            // the "RegC" row is named "RegC3" and captioned "Regular Character #3", translated
            // where a translation exists.
            const QString name = QLatin1String(row.name) + QString::number(i + 1);
            const QString caption = tr(row.caption) + QStringLiteral(" #%1").arg(i + 1);
            const std::optional<int> value = wholeNumber(boxes[i]);
            if (!value)
                return BoxProblem { .box = name, .message = notANumber(caption, boxes[i]) };
            // Reached only with a number present, so reading the value is valid. Both 0 and 255
            // are allowed.
            if (*value < 0 || *value > 255)
                return BoxProblem { .box = name,
                    .message = tr("Value out of bounds") + QLatin1Char('\r')
                        + OutOfBoundsErrrorText(caption, true, true, 0, 255, 0) };
        }
    }
    // Follows the same two steps as the code rows, but stands apart because it is a single box
    // whose name carries no number.
    const std::optional<int> formFeed = wholeNumber(b.formFeed);
    if (!formFeed)
        return BoxProblem { .box = QStringLiteral("FF"), .message = notANumber(tr("Form Feed:"), b.formFeed) };
    if (*formFeed < 0 || *formFeed > 255)
        return BoxProblem { .box = QStringLiteral("FF"),
            .message = tr("Value out of bounds") + QLatin1Char('\r')
                + OutOfBoundsErrrorText(tr("Form Feed:"), true, true, 0, 255, 0) };
    // Unlike the other number boxes this one is read as a floating-point number, so "2.5" passes
    // here and is rounded in StorePreferences. Only the success flag is used; the value itself is
    // dropped.
    bool copiesOk = false;
    b.numberOfCopies.trimmed().toDouble(&copiesOk);
    if (!copiesOk)
        return BoxProblem { .box = QStringLiteral("NoofCopies"),
            .message = notANumber(tr("No of copies:"), b.numberOfCopies) };
    if (auto problem = whole(b.displayRow, "DisplayRowEdit", QT_TRANSLATE_NOOP("Kvel", "Display Row:")))
        return problem;
    if (auto problem = whole(b.displayColumn, "DisplayColumnEdit", QT_TRANSLATE_NOOP("Kvel", "Display Column:")))
        return problem;
    return std::nullopt;
}

// Expects boxes for which CheckPreferences returned nullopt, as the conversions below report no
// failure and would store 0 for unreadable text. It changes the settings object and the live
// controller in memory.
void StorePreferences(const PreferenceBoxes& b, ProgramSettings& s, EditStyleController& edit)
{
    s.pictureDir = b.pictureDir;
    s.importDir = b.importDir;
    s.exportDir = b.exportDir;
    s.backupDir = b.backupDir;
    s.captureDriver = b.captureDriver;
    s.comPort = b.comPort;
    s.searchKeyDelay = b.searchKeyDelay;
    s.language = b.language;

    // The look of the edit fields is written twice, to the controller as colours and to the
    // settings in their own form. Both must be kept in step: LoadPreferences reads the controller,
    // so a value written only to the settings would not show up in the boxes.
    edit.borderColor = TDataStyle::colorFromSetting(b.borderColor);
    edit.borderStyle = b.borderStyle;
    edit.borderStyleFocused = b.borderStyleFocused;
    edit.shadow = b.displayShadow;
    edit.background = TDataStyle::colorFromSetting(b.editBackground);
    edit.textColor = TDataStyle::colorFromSetting(b.editText);
    s.editBorderColor = b.borderColor;
    s.editBorderStyle = b.borderStyle;
    s.editBorderStyleFocused = b.borderStyleFocused;
    s.editShadow = b.displayShadow;
    s.editBackgroundColor = b.editBackground;
    s.editTextColor = b.editText;

    s.formBackground = b.formColor;
    s.formText = b.textColor;
    s.activeTab = b.activeTab;
    s.regularTab = b.regularTab;
    s.windowsColours = b.windowsColours;
    s.gridStylesheetNo = b.gridStyle;

    s.printFrames = b.printFrames;
    s.printShades = b.printShades;
    s.printLines = b.printLines;
    s.reportPrinter = b.reportPrinter;
    s.labelPrinter = b.labelPrinter;
    s.remindItemsToOrder = b.remindItemsToOrder;
    s.remindRepairPromised = b.remindRepairPromised;

    s.printerWidth = b.printerWidth.trimmed().toInt();
    s.printerInit = storedCodes(b.init);
    s.printerRegular = storedCodes(b.regular);
    s.printerDouble = storedCodes(b.doubleWidth);
    s.printerDrawer = storedCodes(b.drawer);
    s.printerCutPaper = storedCodes(b.cutPaper);
    s.printerFormFeed = b.formFeed.trimmed().toInt();
    s.receiptPrinter = b.receiptPrinter;
    s.usbDrawer = b.usbDrawer;
    s.receiptForm = b.receiptForm;
    s.repairForm = b.repairForm;
    s.dayEndForm = b.dayEndForm;
    // In the default rounding mode nearbyint() rounds halves to the even neighbour: "2.5" is
    // stored as 2, "3.5" as 4 and "2.6" as 3.
    s.numberOfCopies = int(std::nearbyint(b.numberOfCopies.trimmed().toDouble()));

    s.poleEnabled = b.poleEnabled;
    s.poleDisplay = b.poleDisplay;
    s.displayRow = b.displayRow.trimmed().toInt();
    s.displayColumn = b.displayColumn.trimmed().toInt();
    s.clearCmd = b.clearCmd;
    s.start1 = b.start1;
    s.end1 = b.end1;
    s.start2 = b.start2;
    s.end2 = b.end2;
    s.start3 = b.start3;
    s.end3 = b.end3;
    s.start4 = b.start4;
    s.end4 = b.end4;
    s.scrollMsg1 = b.scrollMessage1;
    s.scrollMsg2 = b.scrollMessage2;
    s.scrollLine1 = b.scroll1;
    s.scrollLine2 = b.scroll2;
}

// Keeps a stored name selectable when the system no longer reports it, for example { "A", "B" }
// with "C" stored gives "A", "B", "C". The system's order is preserved and an empty stored name
// adds nothing. The comparison is case-sensitive, so "a" would be added beside "A".
QStringList ListKeeping(const QStringList& systemNames, const QString& stored)
{
    QStringList names = systemNames;
    if (!stored.isEmpty() && !names.contains(stored))
        names.append(stored);
    return names;
}

// Reads the stored settings and not the boxes, so edits reach the result only after
// StorePreferences has run. The designated initialisers must follow the order in which
// RawPrintSettings declares its members, or the code does not compile.
RawPrintSettings RawPrintSettingsFor(const ProgramSettings& s)
{
    return {
        .receiptPrinter = s.receiptPrinter,
        .printerWidth = s.printerWidth,
        .initChars = s.printerInit,
        .regularChars = s.printerRegular,
        .doubleChars = s.printerDouble,
        .drawerChars = s.printerDrawer,
        .cutPaperChars = s.printerCutPaper,
        .formFeed = s.printerFormFeed,
        .usbDrawer = s.usbDrawer,
        .poleEnabled = s.poleEnabled,
        .poleDisplay = s.poleDisplay,
        .displayColumn = s.displayColumn,
        .clearCmd = s.clearCmd,
        .start1 = s.start1,
        .end1 = s.end1,
        .start2 = s.start2,
        .end2 = s.end2,
        .start3 = s.start3,
        .end3 = s.end3,
        .start4 = s.start4,
        .end4 = s.end4,
        .scrollMsg1 = s.scrollMsg1,
        .scrollMsg2 = s.scrollMsg2,
        .scrollLine1 = s.scrollLine1,
        .scrollLine2 = s.scrollLine2,
    };
}
