// Reading a label format record.
#include "LabelFormatData.h"

#include "LabelFormatTables.h"
#include "Table.h"

// Copies one label format record into a plain structure, field by field, through small lambdas
// that fetch a value by field name and convert it. It does not move the table, so the caller must
// have it on the wanted record. Nothing is range-checked or rescaled: sizes, counts and alignment
// codes arrive as stored, and code that divides by columns or pitches must check them itself.
LabelFormatData ReadLabelFormat(const Table& formats)
{
    using namespace LabelFormat;
    auto text = [&](const QString& f) { return formats.value(f).toString(); };
    auto number = [&](const QString& f) { return formats.value(f).toDouble(); };
    auto whole = [&](const QString& f) { return int(formats.value(f).toLongLong()); };
    auto flag = [&](const QString& f) { return formats.value(f).toBool(); };
    auto name = [](const char* n) { return QString::fromLatin1(n); };

    LabelFormatData d;
    // Read directly because `whole` would narrow the 64-bit id to int.
    d.recId = formats.value(name(RecID)).toLongLong();
    d.name = text(name(Name));
    d.description = text(name(Description));
    d.paperWidthMm = number(name(PaperWidth));
    d.paperHeightMm = number(name(PaperHeight));
    d.marginLeftMm = number(name(MarginLeft));
    d.marginTopMm = number(name(MarginTop));
    d.labelWidthMm = number(name(Width));
    d.labelHeightMm = number(name(Height));
    d.horizontalPitchMm = number(name(HorizontalPitch));
    d.verticalPitchMm = number(name(VerticalPitch));
    d.columns = whole(name(NoofColumns));
    d.rows = whole(name(NoofRows));
    for (int n = 1; n <= LineCount; ++n) {
        LabelLineSpec& line = d.lines[n - 1];
        line.print = flag(PrintField(n));
        line.field = text(LabelFormat::Field(n));
        line.format = text(FieldFormat(n));
        line.xMm = number(FieldX(n));
        line.yMm = number(FieldY(n));
        line.widthMm = number(FieldW(n));
        line.align = whole(FieldAlign(n));
        line.fontName = text(FieldFont(n));
        line.sizePt = whole(FieldSize(n));
        line.bold = flag(FieldBold(n));
        line.italic = flag(FieldItalic(n));
        line.underline = flag(FieldUnderline(n));
        line.strike = flag(FieldStrike(n));
    }
    // The print flags are only copied; the barcode and image settings are read even when their
    // flag is off.
    d.printBarcode = flag(name(PrintBarcode));
    d.barcodeField = text(name(Barcode));
    d.barcodeXMm = number(name(BarcodeX));
    d.barcodeYMm = number(name(BarcodeY));
    d.barcodeWidthMm = number(name(BarcodeW));
    d.barcodeHeightMm = number(name(BarcodeH));
    d.barcodeType = whole(name(BarcodeType));
    d.barcodeAngle = number(name(BarcodeAngle));
    d.barcodeChecksum = flag(name(BarcodeChecksum));
    d.barcodeText = flag(name(BarcodeText));
    d.barcodeTextFont = text(name(BarcodeTextFont));
    d.barcodeTextSize = whole(name(BarcodeTextSize));
    d.printImage = flag(name(PrintImage));
    // ImageF goes to imageField and Image to imageFile. Both are read, and no choice between them
    // is made here.
    d.imageField = text(name(ImageF));
    d.imageFile = text(name(Image));
    d.imageXMm = number(name(ImageX));
    d.imageYMm = number(name(ImageY));
    d.imageWidthMm = number(name(ImageW));
    d.imageHeightMm = number(name(ImageH));
    d.imageAlign = whole(name(ImageAlign));
    return d;
}
