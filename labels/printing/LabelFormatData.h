// One label format as the print run reads it from its format table: the sheet, up to eight text lines,
// the barcode and the picture. Lengths in millimetres from the page's top-left edge (sheet) or the
// label's top-left corner (everything on the label); font sizes in points.
#pragma once

#include <QString>
#include <array>

class Table;

struct LabelLineSpec {
    bool print = false;
    QString field;   // source field whose text the line prints; empty: none
    QString format;  // FormatLabelLine format
    double xMm = 0;
    double yMm = 0;
    double widthMm = 0;
    int align = 0;   // 0 left, 1 centre, 2 right
    QString fontName;
    int sizePt = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

struct LabelFormatData {
    qint64 recId = 0;
    QString name;
    QString description;
    // The sheet.
    double paperWidthMm = 0;   // 0: the printer's paper
    double paperHeightMm = 0;  // 0: continuous stock, one row of labels per page
    double marginLeftMm = 0;
    double marginTopMm = 0;
    double labelWidthMm = 0;
    double labelHeightMm = 0;
    double horizontalPitchMm = 0;
    double verticalPitchMm = 0;
    int columns = 0;
    int rows = 0;
    // On the label.
    std::array<LabelLineSpec, 8> lines;
    bool printBarcode = false;
    QString barcodeField;
    double barcodeXMm = 0;
    double barcodeYMm = 0;
    double barcodeWidthMm = 0;   // the widest the barcode may be
    double barcodeHeightMm = 0;
    int barcodeType = 0;
    double barcodeAngle = 0;     // degrees, counter-clockwise
    bool barcodeChecksum = false;
    bool barcodeText = false;
    QString barcodeTextFont;
    int barcodeTextSize = 0;
    bool printImage = false;
    QString imageField;          // item formats: use the item's own picture
    QString imageFile;           // a fixed picture, when imageField is empty
    double imageXMm = 0;
    double imageYMm = 0;
    double imageWidthMm = 0;
    double imageHeightMm = 0;
    int imageAlign = 0;          // 0 left, 1 centre, 2 right
};

// The current record of a format table (empty fields read as 0, false or "").
LabelFormatData ReadLabelFormat(const Table& formats);
