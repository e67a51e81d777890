// The shared layout of the four label-format tables. The tables differ only in how the text keys
// of their two indexes compare: without regard to case or accents in the item, client and repair
// formats, by the engine's own case-insensitive rule in the supplier formats. No field is required.
#include "LabelFormatTables.h"

#include <array>

namespace LabelFormat {

namespace {

// Text line n: whether it prints, its box, alignment, font and the four style flags.
constexpr FieldRow LineRows[] = {
    {.numbered = PrintField, .type = FieldType::Boolean},
    {.numbered = FieldX, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.numbered = FieldY, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.numbered = FieldW, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.numbered = FieldAlign, .type = FieldType::Int8, .size = 3},
    {.numbered = FieldFont, .type = FieldType::ShortString, .size = 40},
    {.numbered = FieldSize, .type = FieldType::Int32, .size = 10},
    {.numbered = FieldBold, .type = FieldType::Boolean, .defaultValue = false},
    {.numbered = FieldItalic, .type = FieldType::Boolean, .defaultValue = false},
    {.numbered = FieldUnderline, .type = FieldType::Boolean, .defaultValue = false},
    {.numbered = FieldStrike, .type = FieldType::Boolean, .defaultValue = false},
};
// The rows in LineRows give no range. The range stands in the row of Fields that points here, so a
// change of LineCount reaches all eleven kinds of line field at once. The group has to stay a
// namespace constant declared before Fields, because Fields takes its address in a constant
// expression.
constexpr FieldGroup LineGroup{.rows = LineRows};

// HorizontalPitch has the size 0 where the other measures have 10; the size is compared at log-in.
constexpr FieldRow Fields[] = {
    {.name = RecID, .type = FieldType::AutoInc, .size = 10},
    {.name = Name, .type = FieldType::ShortString, .size = 10},
    {.name = Description, .type = FieldType::ShortString, .size = 40},
    {.numbered = Field, .from = 1, .to = LineCount, .type = FieldType::ShortString, .size = 40},
    {.name = Barcode, .type = FieldType::ShortString, .size = 40},
    {.name = ImageF, .type = FieldType::ShortString, .size = 40},
    {.name = Image, .type = FieldType::ShortString, .size = 80},
    {.name = Width, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = Height, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = MarginLeft, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = MarginTop, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = VerticalPitch, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = HorizontalPitch, .type = FieldType::Double, .size = 0, .decimals = 2},
    {.name = PaperWidth, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = PaperHeight, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = NoofColumns, .type = FieldType::Int32, .size = 10},
    {.name = NoofRows, .type = FieldType::Int32, .size = 10},
    {.group = &LineGroup, .from = 1, .to = LineCount},
    {.name = PrintBarcode, .type = FieldType::Boolean},
    {.name = BarcodeX, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = BarcodeY, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = BarcodeW, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = BarcodeH, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = BarcodeType, .type = FieldType::Int8, .size = 3},
    {.name = BarcodeAngle, .type = FieldType::Double, .size = 0, .decimals = 0},
    {.name = BarcodeChecksum, .type = FieldType::Boolean},
    {.name = BarcodeText, .type = FieldType::Boolean},
    {.name = BarcodeTextSize, .type = FieldType::Int32, .size = 10},
    {.name = BarcodeTextFont, .type = FieldType::ShortString, .size = 40},
    {.name = PrintImage, .type = FieldType::Boolean},
    {.name = ImageX, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = ImageY, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = ImageW, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = ImageH, .type = FieldType::Double, .size = 10, .decimals = 2},
    {.name = ImageAlign, .type = FieldType::Int8, .size = 3},
    {.numbered = FieldFormat, .from = 1, .to = LineCount, .type = FieldType::ShortString, .size = 40},
};

// Gives both text keys the same comparison rule, which is the one part of the layout that differs
// between tables. Neither row sets unique, so neither index is declared to refuse two formats with
// the same name or description.
constexpr std::array<IndexRow, 2> indexes(KeyCompare textKeys)
{
    // The outer braces are for std::array and the inner ones for the array inside it. With a
    // single pair, the first row would be taken as the initializer of that inner array, and its
    // field names would not compile.
    return {{
        {.name = ByName, .keys = {{.field = Name, .compare = textKeys}}},
        {.name = ByDescription, .keys = {{.field = Description, .compare = textKeys}}},
    }};
}

}  // namespace

// Joins the shared Fields with index rows made for this call. The table name and the key rule are
// the only inputs, so an edit of Fields changes all four label tables together.
TableDictionary dictionary(std::string_view tableName, KeyCompare textKeys)
{
    // The rule arrives as an argument, so these rows cannot be a constant beside Fields. The local
    // variable keeps them alive while buildDictionary reads them.
    const auto indexRows = indexes(textKeys);
    return buildDictionary({.tableName = tableName, .fields = Fields, .indexes = indexRows});
}

}  // namespace LabelFormat

TableDictionary KvelIlb::dictionary()
{
    // LabelFormat:: is needed here: the dictionary() of this namespace hides the one brought in by
    // the using directive, and it takes no arguments. TableName is found in KvelIlb itself. Under
    // this rule "Été" and "ete" are equal keys.
    return LabelFormat::dictionary(TableName, KeyCompare::NoCaseNoAccent);
}

TableDictionary KvelClb::dictionary()
{
    // Same rule as for the item formats; only the TableName, found in KvelClb, differs.
    return LabelFormat::dictionary(TableName, KeyCompare::NoCaseNoAccent);
}

TableDictionary KvelSlb::dictionary()
{
    // The one call with another rule. A search that counts on accents being ignored, as in the
    // other three tables, cannot count on it here.
    return LabelFormat::dictionary(TableName, KeyCompare::NoCaseEngineDefault);
}

TableDictionary KvelRlb::dictionary()
{
    return LabelFormat::dictionary(TableName, KeyCompare::NoCaseNoAccent);
}
