// Values of new and predefined label formats.
#include "LabelFormatRecord.h"

#include "LabelFormatTables.h"
#include "Table.h"

namespace {

using namespace LabelFormat;

void add(FormatValues& values, const QString& field, const QVariant& value)
{
    values.append({.field = field, .value = value});
}

// Where the two narrow stocks put their lines, by rows choice: the top of lines (1, 2), (3, 4), (5, 6)
// and (7, 8), and the font size.
struct NarrowLayout {
    double lineTop[4];
    int fontSize;
};

// Indexed by the rows choice as a number, so the entries must stay in the order two, three, four
// rows. A top of 0 belongs to lines that choice does not print.
constexpr NarrowLayout NarrowLayouts[] = {
    {.lineTop = {3.0, 6.5, 0, 0}, .fontSize = 10},
    {.lineTop = {1.5, 4.5, 7.5, 0}, .fontSize = 8},
    {.lineTop = {1.5, 3.5, 5.5, 7.5}, .fontSize = 7},
};

constexpr double NarrowLeftColumn = 1;
constexpr double NarrowLineWidth = 20;

// Each text ends in a space, which PredefinedLabelFormat removes again when nothing is included.
const char* rowsText(LabelRowsChoice rows)
{
    switch (rows) {
    case LabelRowsChoice::TwoRows:
        return "Two Row ";
    case LabelRowsChoice::ThreeRows:
        return "Three Row ";
    case LabelRowsChoice::FourRows:
        return "Four Row ";
    }
    return "";
}

} // namespace

// Sets no name, description or paper measures; those come from the user or from a stock. The
// result is a plain list so that it can fill either a table record or a record editor.
FormatValues NewLabelFormatValues()
{
    FormatValues values;
    for (int n = 1; n <= LineCount; ++n) {
        add(values, PrintField(n), false);
        add(values, FieldX(n), 0.0);
        add(values, FieldY(n), 0.0);
        add(values, FieldW(n), 120.0);
        add(values, FieldAlign(n), 0);
        add(values, FieldSize(n), 8);
        add(values, FieldFont(n), QStringLiteral("Arial"));
        add(values, FieldBold(n), false);
        add(values, FieldItalic(n), false);
        add(values, FieldUnderline(n), false);
        add(values, FieldStrike(n), false);
    }
    add(values, QString::fromLatin1(PrintBarcode), false);
    add(values, QString::fromLatin1(BarcodeX), 0.0);
    add(values, QString::fromLatin1(BarcodeY), 0.0);
    add(values, QString::fromLatin1(BarcodeW), 80.0);
    add(values, QString::fromLatin1(BarcodeH), 40.0);
    add(values, QString::fromLatin1(BarcodeType), 1);
    add(values, QString::fromLatin1(BarcodeChecksum), false);
    add(values, QString::fromLatin1(BarcodeText), false);
    add(values, QString::fromLatin1(PrintImage), false);
    add(values, QString::fromLatin1(ImageX), 0.0);
    add(values, QString::fromLatin1(ImageY), 0.0);
    add(values, QString::fromLatin1(ImageW), 40.0);
    add(values, QString::fromLatin1(ImageH), 40.0);
    add(values, QString::fromLatin1(ImageAlign), 0);
    return values;
}

// The list is meant to be applied in order on top of the new-format values. A field may occur
// twice, as the barcode type does for a narrow stock with a barcode, and the later entry then
// wins.
FormatValues PredefinedLabelFormat(const LabelStock& stock, LabelRowsChoice rows, LabelIncludeChoice include)
{
    const QString name = stock.displayName();
    QString description = name + QLatin1Char(' ') + QLatin1String(rowsText(rows));
    switch (include) {
    case LabelIncludeChoice::Nothing:
        description.chop(1);
        break;
    case LabelIncludeChoice::Barcode:
        description += QLatin1String(" with Barcode");
        break;
    case LabelIncludeChoice::Image:
        description += QLatin1String(" with Image");
        break;
    }

    FormatValues values;
    add(values, QString::fromLatin1(Name), name);
    add(values, QString::fromLatin1(Description), description);
    add(values, QString::fromLatin1(PaperWidth), stock.paperWidth.millimetres());
    add(values, QString::fromLatin1(PaperHeight), stock.paperHeight.millimetres());
    add(values, QString::fromLatin1(MarginLeft), stock.leftMargin.millimetres());
    add(values, QString::fromLatin1(MarginTop), stock.topMargin.millimetres());
    add(values, QString::fromLatin1(Width), stock.labelWidth.millimetres());
    add(values, QString::fromLatin1(Height), stock.labelHeight.millimetres());
    add(values, QString::fromLatin1(HorizontalPitch), stock.horizontalPitch.millimetres());
    add(values, QString::fromLatin1(VerticalPitch), stock.verticalPitch.millimetres());
    add(values, QString::fromLatin1(NoofColumns), stock.columns);
    add(values, QString::fromLatin1(NoofRows), stock.rows);

    const int r = int(rows);
    const bool nothingIncluded = include == LabelIncludeChoice::Nothing;
    const bool printed[LineCount] = {
        true, nothingIncluded, true, nothingIncluded, r >= 1, r >= 1 && nothingIncluded, r == 2, r == 2 && nothingIncluded,
    };
    for (int n = 1; n <= LineCount; ++n)
        add(values, PrintField(n), printed[n - 1]);

    add(values, QString::fromLatin1(PrintBarcode), include == LabelIncludeChoice::Barcode);
    // Without a barcode the type is not touched here, so the new-format value 1 stays unless the
    // narrow layout below replaces it.
    if (include == LabelIncludeChoice::Barcode)
        add(values, QString::fromLatin1(BarcodeType), 0);
    add(values, QString::fromLatin1(PrintImage), include == LabelIncludeChoice::Image);

    // The stock is recognised by its exact name, so renaming it in the catalogue would lose this
    // layout. Other stocks return here, and their lines keep the positions and widths of a new
    // format.
    const bool bow = stock.name == "Bow Label";
    if (!bow && stock.name != "Tail Label")
        return values;
    // The left column starts at 1 and is 20 wide, so it ends at 21, exactly where the right column
    // of the narrower layout begins.
    const double rightColumn = bow ? 34 : 21;
    const NarrowLayout& layout = NarrowLayouts[r];
    for (int n = 1; n <= LineCount; ++n) {
        add(values, FieldX(n), n % 2 == 1 ? NarrowLeftColumn : rightColumn);
        add(values, FieldY(n), layout.lineTop[(n - 1) / 2]);
        add(values, FieldW(n), NarrowLineWidth);
        add(values, FieldSize(n), layout.fontSize);
    }
    // Barcode and picture are placed whether or not they are included; the print flags above
    // decide what appears. Both use the right column, which is why they exclude the even lines.
    add(values, QString::fromLatin1(BarcodeX), rightColumn);
    add(values, QString::fromLatin1(BarcodeY), 1.0);
    add(values, QString::fromLatin1(BarcodeW), 21.0);
    add(values, QString::fromLatin1(BarcodeH), 10.0);
    add(values, QString::fromLatin1(BarcodeType), 0);
    add(values, QString::fromLatin1(ImageX), rightColumn);
    add(values, QString::fromLatin1(ImageY), 1.0);
    add(values, QString::fromLatin1(ImageW), 10.0);
    add(values, QString::fromLatin1(ImageH), 10.0);
    return values;
}

void SetFormatValues(Table& formats, const FormatValues& values)
{
    // Writes into the cursor's current record without posting it, so saving is left to the caller.
    for (const FormatFieldValue& v : values)
        formats.fieldByName(v.field).setValue(v.value);
}

QStringList LabelSourceFields(const TableDictionary& source)
{
    QStringList names;
    for (const FieldDef& field : source.fields) {
        // Counter, memo and graphic fields are not offered; the remaining names keep the order of
        // the dictionary.
        if (field.type == FieldType::AutoInc || field.type == FieldType::BlobMemo
            || field.type == FieldType::BlobGraphic)
            continue;
        names << field.name;
    }
    return names;
}
