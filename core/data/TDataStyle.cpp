// The shared look: edit styles, hint style, current grid sheets and the placement store.
#include "TDataStyle.h"

namespace {

// Set by the first TDataStyle constructed and cleared only by that object's destructor; a later
// instance leaves it alone.
TDataStyle* s_dataStyle = nullptr;

// The sheet pair a new module shows until the settings choose one: the system's own palette.
constexpr int ModuleSheet = 20;

} // namespace

TDataStyle* DataStyle()
{
    return s_dataStyle;
}

TDataStyle::TDataStyle(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DataStyle"));
    DefaultStyle = EditStyleController {
        .borderColor = {}, // the window-text colour
        .borderStyle = int(EditBorderStyle::Single),
        .borderStyleFocused = int(EditBorderStyle::Single),
        .disabledBackground = {}, // the button-face colour
        .disabledTextColor = QColor(Qt::black),
        .bold = true,
    };
    // The border colour comes from a default-constructed ProgramSettings, not from loaded
    // settings. applyEditSettings later replaces it with five other values, but leaves the font,
    // bold, popup and button choices made here.
    EditStyle = EditStyleController {
        .borderColor = colorFromSetting(ProgramSettings().editBorderColor),
        .borderStyle = int(EditBorderStyle::UltraFlat),
        .borderStyleFocused = int(EditBorderStyle::UltraFlat),
        .fontFamily = QStringLiteral("Tahoma"),
        .bold = true,
        .flatPopups = true,
        .buttonsHiddenUntilHot = true,
    };
    ChkStyle = EditStyleController { .bold = false };
    // Both current sheets are copies, so changing one leaves the numbered sheets as they are.
    StyleCurrent = tableViewSheets()[ModuleSheet];
    BandedStyleCurrent = bandedSheets()[ModuleSheet];
    if (!s_dataStyle)
        s_dataStyle = this;
}

TDataStyle::~TDataStyle()
{
    if (s_dataStyle == this)
        s_dataStyle = nullptr;
}

void TDataStyle::SelectGridStyleSheet(int no)
{
    // The arrays' operator[] does not check its index: 24 is the last number let through, 25 and
    // -1 change nothing.
    if (no < 0 || no >= GridStyleSheetCount)
        return;
    StyleCurrent = tableViewSheets()[no];
    BandedStyleCurrent = bandedSheets()[no];
    // Emitted after both sheets are replaced, so that a directly connected slot reads a matching
    // pair.
    Q_EMIT gridStyleChanged();
}

void TDataStyle::applyEditSettings(const ProgramSettings& settings)
{
    EditStyle.borderColor = colorFromSetting(settings.editBorderColor);
    EditStyle.borderStyle = settings.editBorderStyle;
    EditStyle.borderStyleFocused = settings.editBorderStyleFocused;
    EditStyle.background = colorFromSetting(settings.editBackgroundColor);
    EditStyle.textColor = colorFromSetting(settings.editTextColor);
    EditStyle.shadow = settings.editShadow;
    Q_EMIT editStyleChanged();
}

// Writes these six values only; the other members of settings keep what the caller had in them.
void TDataStyle::storeEditSettings(ProgramSettings& settings) const
{
    settings.editBorderColor = settingFromColor(EditStyle.borderColor);
    settings.editBorderStyle = EditStyle.borderStyle;
    settings.editBorderStyleFocused = EditStyle.borderStyleFocused;
    settings.editBackgroundColor = settingFromColor(EditStyle.background);
    settings.editTextColor = settingFromColor(EditStyle.textColor);
    settings.editShadow = EditStyle.shadow;
}

QColor TDataStyle::colorFromSetting(int value)
{
    // Besides -1, this catches values with the highest bit set, which are negative as an int.
    if (value < 0)
        return {};
    // 0x00BBGGRR; a value with the top byte set named a system colour, which the system supplies.
    if (quint32(value) & 0xFF000000u)
        return {};
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int TDataStyle::settingFromColor(const QColor& color)
{
    if (!color.isValid())
        return -1;
    // Alpha is dropped. Red 255, green 128, blue 0 gives 0x000080FF, or 33023.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
