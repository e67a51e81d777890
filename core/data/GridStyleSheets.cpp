// The grid style sheets: 25 table-view sheets and 25 banded sheets, numbered as the preferences offer
// them, each after the colour scheme of its caption. A banded sheet has its table-view twin's colours and
// darker band headers. Colours are 0xRRGGBB; NoColour leaves the system's colour in place.
#include "TDataStyle.h"

#include <QCoreApplication>

namespace {

// The top byte is set, which no 0xRRGGBB value has, so the marker cannot be mistaken for a real
// colour: white is 0xFFFFFF and stays distinct from it.
constexpr quint32 NoColour = 0xFFFFFFFFu;

// One row of the table, from which makeSheet builds both the table-view sheet and its banded twin.
// A designated initialiser may leave members out, and those keep the defaults below, but the ones
// it names must follow the order of declaration, so moving a member here breaks the rows that use
// it.
struct Scheme {
    // Goes into the sheet's name when makeSheet is called with banded false; bandedName takes its
    // place when it is true.
    const char* styleName;
    const char* bandedName;
    // Source text in the "Kvel" translation context. QT_TRANSLATE_NOOP merely marks it for
    // extraction; the lookup is made in gridStyleCaption.
    const char* caption;
    quint32 content = NoColour;
    quint32 contentText = NoColour;
    // Also the base of the sheet's background, which makeSheet darkens slightly. A scheme that
    // wants no alternation repeats its content colour here, as "Windows Classic" does with
    // 0xFFFFFF twice.
    quint32 contentOdd = NoColour;
    // Feeds four or five members of a sheet: the header, the footer, the grid lines and, when
    // banded, the band header, so changing it shifts them together.
    quint32 header = NoColour;
    quint32 headerText = NoColour;
    // Also the source of the inactive selection colour, which is a lighter shade of it.
    quint32 selection = NoColour;
    quint32 selectionText = NoColour;
    quint32 group = NoColour;
    // In points; 0 means that the scheme sets no size, and it is copied to the sheet as it is.
    int fontPointSize = 0;
};

// clang-format off
constexpr Scheme Schemes[TDataStyle::GridStyleSheetCount] = {
    {.styleName = "StyleDalvenorDefault", .bandedName = "BandedStyleDalvenor",
     .caption = QT_TRANSLATE_NOOP("Kvel", "DevExpress"),
     .content = 0xFFFFFF, .contentText = 0x000000, .contentOdd = 0xEEF3FA, .header = 0xC9D8EC,
     .headerText = 0x000000, .selection = 0x316AC5, .selectionText = 0xFFFFFF, .group = 0xDDE6F3},
    {.styleName = "StyleBrick", .bandedName = "BandedBrick", .caption = QT_TRANSLATE_NOOP("Kvel", "Brick"),
     .content = 0xF5E6DC, .contentText = 0x3C1E14, .contentOdd = 0xE8CFC0, .header = 0x8B3A2B,
     .headerText = 0xFFFFFF, .selection = 0xB0503C, .selectionText = 0xFFFFFF, .group = 0xC28A7A},
    {.styleName = "StyleDesert", .bandedName = "BandedDesert", .caption = QT_TRANSLATE_NOOP("Kvel", "Desert"),
     .content = 0xFAF0DC, .contentText = 0x3C2D14, .contentOdd = 0xF0E0C0, .header = 0xC8A064,
     .headerText = 0x000000, .selection = 0xA0522D, .selectionText = 0xFFFFFF, .group = 0xDCC39B},
    {.styleName = "StyleEggplant", .bandedName = "BandedEggplant",
     .caption = QT_TRANSLATE_NOOP("Kvel", "Eggplant"),
     .content = 0xF0E6F0, .contentText = 0x2D142D, .contentOdd = 0xE0CCE0, .header = 0x5A2A5A,
     .headerText = 0xFFFFFF, .selection = 0x7B3F7B, .selectionText = 0xFFFFFF, .group = 0xB496B4},
    {.styleName = "StyleLilac", .bandedName = "BandedLilac", .caption = QT_TRANSLATE_NOOP("Kvel", "Lilac"),
     .content = 0xF5F0FA, .contentText = 0x28193C, .contentOdd = 0xE6DCF5, .header = 0xB4A0D2,
     .headerText = 0x000000, .selection = 0x8C64BE, .selectionText = 0xFFFFFF, .group = 0xD2C3E6},
    {.styleName = "StyleMaple", .bandedName = "BandedMaple", .caption = QT_TRANSLATE_NOOP("Kvel", "Maple"),
     .content = 0xFFF5E6, .contentText = 0x3C1E0A, .contentOdd = 0xFAE6C8, .header = 0xC86428,
     .headerText = 0xFFFFFF, .selection = 0xA0461E, .selectionText = 0xFFFFFF, .group = 0xE6AA78},
    {.styleName = "StyleMarinehighcolor", .bandedName = "BandedMarinehighcolor",
     .caption = QT_TRANSLATE_NOOP("Kvel", "Marine (high color)"),
     .content = 0xE6F5FA, .contentText = 0x0A2D41, .contentOdd = 0xC8E6F0, .header = 0x1E648C,
     .headerText = 0xFFFFFF, .selection = 0x0A4664, .selectionText = 0xFFFFFF, .group = 0x8CBED7},
    {.styleName = "StylePlumhighcolor", .bandedName = "BandedPlumhighcolor",
     .caption = QT_TRANSLATE_NOOP("Kvel", "Plum (high color)"),
     .content = 0xF5E6EB, .contentText = 0x3C1428, .contentOdd = 0xE6C8D2, .header = 0x6E2846,
     .headerText = 0xFFFFFF, .selection = 0x8C325A, .selectionText = 0xFFFFFF, .group = 0xC391A5},
    {.styleName = "StylePumpkinlarge", .bandedName = "BandedPumpkinlarge",
     .caption = QT_TRANSLATE_NOOP("Kvel", "Pumpkin (large)"),
     .content = 0xFFF0DC, .contentText = 0x3C1E00, .contentOdd = 0xFFDCB4, .header = 0xE67814,
     .headerText = 0x000000, .selection = 0xB45000, .selectionText = 0xFFFFFF, .group = 0xFFBE78,
     .fontPointSize = 12},
    {.styleName = "StyleRainyDay", .bandedName = "BandedRainyDay",
     .caption = QT_TRANSLATE_NOOP("Kvel", "Rainy Day"),
     .content = 0xEBEFF2, .contentText = 0x1E2832, .contentOdd = 0xD7DEE4, .header = 0x788C9B,
     .headerText = 0xFFFFFF, .selection = 0x465A6E, .selectionText = 0xFFFFFF, .group = 0xAFBECB},
    {.styleName = "StyleRedWhiteandBlueVGA", .bandedName = "BandedRedWhiteandBlueVGA",
     .caption = QT_TRANSLATE_NOOP("Kvel", "Red, White, and Blue (VGA)"),
     .content = 0xFFFFFF, .contentText = 0x000080, .contentOdd = 0xFFFFFF, .header = 0x000080,
     .headerText = 0xFFFFFF, .selection = 0xFF0000, .selectionText = 0xFFFFFF, .group = 0xC0C0C0},
    {.styleName = "StyleRose", .bandedName = "BandedRose", .caption = QT_TRANSLATE_NOOP("Kvel", "Rose"),
     .content = 0xFFF0F3, .contentText = 0x3C0F19, .contentOdd = 0xFADCE1, .header = 0xD28C9B,
     .headerText = 0x000000, .selection = 0xB4465F, .selectionText = 0xFFFFFF, .group = 0xEBB9C3},
    {.styleName = "StyleRoselarge", .bandedName = "BandedRoselarge",
     .caption = QT_TRANSLATE_NOOP("Kvel", "Rose (large)"),
     .content = 0xFFF0F3, .contentText = 0x3C0F19, .contentOdd = 0xFADCE1, .header = 0xD28C9B,
     .headerText = 0x000000, .selection = 0xB4465F, .selectionText = 0xFFFFFF, .group = 0xEBB9C3,
     .fontPointSize = 12},
    {.styleName = "StyleStormVGA", .bandedName = "BandedStormVGA",
     .caption = QT_TRANSLATE_NOOP("Kvel", "Storm (VGA)"),
     .content = 0xC0C0C0, .contentText = 0x000000, .contentOdd = 0xC0C0C0, .header = 0x808080,
     .headerText = 0xFFFFFF, .selection = 0x000080, .selectionText = 0xFFFFFF, .group = 0x808080},
    {.styleName = "StyleSlate", .bandedName = "BandedSlate", .caption = QT_TRANSLATE_NOOP("Kvel", "Slate"),
     .content = 0xE6EBEB, .contentText = 0x1E2828, .contentOdd = 0xD2DADA, .header = 0x5A6E73,
     .headerText = 0xFFFFFF, .selection = 0x3C4B50, .selectionText = 0xFFFFFF, .group = 0xA5B4B9},
    {.styleName = "StyleSpruce", .bandedName = "BandedSpruce", .caption = QT_TRANSLATE_NOOP("Kvel", "Spruce"),
     .content = 0xE6F0E6, .contentText = 0x0F2819, .contentOdd = 0xCDE1CD, .header = 0x326446,
     .headerText = 0xFFFFFF, .selection = 0x1E4B32, .selectionText = 0xFFFFFF, .group = 0x96BEA5},
    {.styleName = "StyleTealVGA", .bandedName = "BandedTealVGA", .caption = QT_TRANSLATE_NOOP("Kvel", "Teal (VGA)"),
     .content = 0xFFFFFF, .contentText = 0x000000, .contentOdd = 0xC0C0C0, .header = 0x008080,
     .headerText = 0xFFFFFF, .selection = 0x000080, .selectionText = 0xFFFFFF, .group = 0x00FFFF},
    {.styleName = "StyleWheat", .bandedName = "BandedWheat", .caption = QT_TRANSLATE_NOOP("Kvel", "Wheat"),
     .content = 0xFAF5E6, .contentText = 0x32280A, .contentOdd = 0xF0E6C8, .header = 0xD2BE8C,
     .headerText = 0x000000, .selection = 0xA08C50, .selectionText = 0xFFFFFF, .group = 0xE6D7AF},
    {.styleName = "StyleWindowsClassic", .bandedName = "BandedWindowsClassic",
     .caption = QT_TRANSLATE_NOOP("Kvel", "Windows Classic"),
     .content = 0xFFFFFF, .contentText = 0x000000, .contentOdd = 0xFFFFFF, .header = 0xD4D0C8,
     .headerText = 0x000000, .selection = 0x0A246A, .selectionText = 0xFFFFFF, .group = 0xD4D0C8},
    {.styleName = "StyleWindowsStandard", .bandedName = "BandedWindowsStandard",
     .caption = QT_TRANSLATE_NOOP("Kvel", "Windows Standard"),
     .content = 0xFFFFFF, .contentText = 0x000000, .contentOdd = 0xF5F5F5, .header = 0xECE9D8,
     .headerText = 0x000000, .selection = 0x316AC5, .selectionText = 0xFFFFFF, .group = 0xECE9D8},
    // The system's own palette.
    {.styleName = "StyleWindowsDefaults", .bandedName = "BandedWindowsDefaults",
     .caption = QT_TRANSLATE_NOOP("Kvel", "Windows (Default)")},
    // Four neutral sheets for the shop to adapt.
    {.styleName = "StyleUserFormat1", .bandedName = "BandedUserFormat1", .caption = "UserFormat1",
     .content = 0xFFFFFF, .contentText = 0x000000, .contentOdd = 0xF0F0F0, .header = 0xDCDCDC,
     .headerText = 0x000000, .selection = 0x505050, .selectionText = 0xFFFFFF, .group = 0xE6E6E6},
    {.styleName = "StyleUserFormat2", .bandedName = "BandedUserFormat2", .caption = "UserFormat2",
     .content = 0xFFFFF0, .contentText = 0x000000, .contentOdd = 0xF5F5DC, .header = 0xDCDCB4,
     .headerText = 0x000000, .selection = 0x646432, .selectionText = 0xFFFFFF, .group = 0xEBEBC8},
    {.styleName = "StyleUserFormat3", .bandedName = "BandedUserFormat3", .caption = "UserFormat3",
     .content = 0xF0FFF0, .contentText = 0x000000, .contentOdd = 0xDCF5DC, .header = 0xB4DCB4,
     .headerText = 0x000000, .selection = 0x326432, .selectionText = 0xFFFFFF, .group = 0xC8EBC8},
    {.styleName = "StyleUserFormat4", .bandedName = "BandedUserFormat4", .caption = "UserFormat4",
     .content = 0xF0F8FF, .contentText = 0x000000, .contentOdd = 0xDCE6F5, .header = 0xB4C8E6,
     .headerText = 0x000000, .selection = 0x32508C, .selectionText = 0xFFFFFF, .group = 0xC8D7EB},
};
// clang-format on

QColor colour(quint32 rgb)
{
    // The marker becomes an invalid QColor, which shade can recognise. QColor::fromRgb ignores the
    // alpha byte and gives an opaque colour; that matters because the table's values have 0 there,
    // which fromRgba would turn into full transparency.
    return rgb == NoColour ? QColor() : QColor::fromRgb(QRgb(rgb));
}

// A shade of c: darker above 100, lighter below; the system colour stays the system colour.
QColor shade(const QColor& c, int factor)
{
    // An unset colour is handed back before any arithmetic, so the shades derived from it in
    // makeSheet are unset too and a scheme without colours yields a sheet without colours.
    if (!c.isValid())
        return {};
    // The factor mirrors around 100 because QColor::lighter also wants a number above 100: 60
    // becomes lighter(140). Both calls scale the HSV value, so 0x808080 at 120 goes from 128 to
    // about 107. When lightening passes the maximum, Qt takes the excess off the saturation:
    // 0xFF0000 at 60 gives 0xFF6666, not the same red again.
    return factor >= 100 ? c.darker(factor) : c.lighter(200 - factor);
}

// Turns a scheme into a full sheet: some colours are copied and the rest derived by shade, so the
// table need not list them. The flag changes just the name and the two band colours; everything
// else is equal in both twins.
GridStyleSheet makeSheet(const Scheme& s, bool banded)
{
    // Converted once, since several members below share it. For "Storm (VGA)" the header 0x808080
    // is also the footer, the grid lines drop from 128 to about 111 and the band header to about
    // 107, while the background comes from contentOdd, 192 down to about 183.
    const QColor header = colour(s.header);
    // Kept for the inactive shade as well. That lighter shade is paired with the content's text
    // colour instead of selectionText, which is white in the schemes that set it.
    const QColor selection = colour(s.selection);
    return GridStyleSheet {
        .name = QLatin1String(banded ? s.bandedName : s.styleName),
        .caption = QLatin1String(s.caption),
        .banded = banded,
        .background = shade(colour(s.contentOdd), 105),
        .content = colour(s.content),
        .contentText = colour(s.contentText),
        .contentOdd = colour(s.contentOdd),
        .header = header,
        .headerText = colour(s.headerText),
        .bandHeader = banded ? shade(header, 120) : QColor(),
        .bandHeaderText = banded ? colour(s.headerText) : QColor(),
        .selection = selection,
        .selectionText = colour(s.selectionText),
        .inactive = shade(selection, 60),
        .inactiveText = colour(s.contentText),
        .group = colour(s.group),
        .footer = header,
        .gridLines = shade(header, 115),
        .fontPointSize = s.fontPointSize,
    };
}

// Builds the whole set for one value of the flag. It builds afresh on each call, so the callers
// below keep the result in a static.
template <bool Banded> std::array<GridStyleSheet, TDataStyle::GridStyleSheetCount> makeSheets()
{
    std::array<GridStyleSheet, TDataStyle::GridStyleSheetCount> sheets;
    // Sheet i comes from row i of Schemes, so one number selects the same scheme in both sets and
    // in gridStyleCaption. Reordering the rows would change what a stored number means.
    for (int i = 0; i < TDataStyle::GridStyleSheetCount; ++i)
        sheets[i] = makeSheet(Schemes[i], Banded);
    return sheets;
}

} // namespace

// The set is built on the first call and the reference stays good until the program's statics are
// destroyed. Schemes is constexpr, so its data is ready even if the first call comes during static
// initialisation.
const std::array<GridStyleSheet, TDataStyle::GridStyleSheetCount>& TDataStyle::tableViewSheets()
{
    // The language guarantees that a local static is initialised once, even when several threads
    // make the first call together.
    static const auto sheets = makeSheets<false>();
    return sheets;
}

// Works as tableViewSheets does, with a static of its own, so asking for one set does not build
// the other.
const std::array<GridStyleSheet, TDataStyle::GridStyleSheetCount>& TDataStyle::bandedSheets()
{
    static const auto sheets = makeSheets<true>();
    return sheets;
}

// Two extra banded sheets that stand outside the numbered set, so their captions cannot be had
// from gridStyleCaption and are read from the sheets, untranslated.
const std::array<GridStyleSheet, 2>& TDataStyle::largeBandedSheets()
{
    static const std::array<GridStyleSheet, 2> sheets = [] {
        // Carries just a name and a caption. Its colours are left unset and are not used, as the
        // sheet takes them from the table.
        const Scheme classic = { .styleName = "",
            .bandedName = "BandedWindowsClassiclarge",
            .caption = QT_TRANSLATE_NOOP("Kvel", "Windows Classic (large)") };
        const Scheme standard = { .styleName = "",
            .bandedName = "BandedWindowsStandardlarge",
            .caption = QT_TRANSLATE_NOOP("Kvel", "Windows Standard (large)") };
        // Rows 18 and 19, counted from 0, are "Windows Classic" and "Windows Standard". The
        // positions are fixed here, so a row added or removed before them must be matched by new
        // numbers, or the large sheets take another scheme's colours without any error.
        std::array<GridStyleSheet, 2> out = { makeSheet(Schemes[18], true), makeSheet(Schemes[19], true) };
        // The order must match the line above: 0 is classic, 1 is standard. The names, captions
        // and font size that makeSheet took from the rows are replaced, and the colours stay.
        for (int i = 0; i < 2; ++i) {
            const Scheme& s = i == 0 ? classic : standard;
            out[i].name = QLatin1String(s.bandedName);
            out[i].caption = QLatin1String(s.caption);
            out[i].fontPointSize = 12;
        }
        return out;
    }();
    return sheets;
}

// Translates on each call instead of storing the result, so the answer follows the translators
// installed at that moment. Without a translation the source text itself comes back.
QString TDataStyle::gridStyleCaption(int no)
{
    // Valid numbers run from 0 to GridStyleSheetCount - 1; others give a null string. The test
    // must precede the lookup because a plain array does not check its index.
    if (no < 0 || no >= GridStyleSheetCount)
        return {};
    return QCoreApplication::translate("Kvel", Schemes[no].caption);
}
