// Names of the label-format tables. The four tables of label formats (items, clients, suppliers,
// repairs) share one layout; a record is one named format: the label stock's measures, up to eight
// text lines with their position and font, a barcode and a picture. The fields of text line n are
// named by calling a stem with n (LabelFormat::FieldX(3) is "Field3X").
#pragma once

#include "TableLayout.h"

namespace LabelFormat {
inline constexpr char RecID[] = "RecID";
inline constexpr char Name[] = "Name";
inline constexpr char Description[] = "Description";
inline constexpr NumberedField Field{.stem = "Field"};
inline constexpr char Barcode[] = "Barcode";
inline constexpr char ImageF[] = "ImageF";
inline constexpr char Image[] = "Image";
inline constexpr char Width[] = "Width";
inline constexpr char Height[] = "Height";
inline constexpr char MarginLeft[] = "MarginLeft";
inline constexpr char MarginTop[] = "MarginTop";
inline constexpr char VerticalPitch[] = "VerticalPitch";
inline constexpr char HorizontalPitch[] = "HorizontalPitch";
inline constexpr char PaperWidth[] = "PaperWidth";
inline constexpr char PaperHeight[] = "PaperHeight";
inline constexpr char NoofColumns[] = "NoofColumns";
inline constexpr char NoofRows[] = "NoofRows";
// The group of text line n, n from 1 to 8.
inline constexpr NumberedField PrintField{.stem = "PrintField"};
inline constexpr NumberedField FieldX{.stem = "Field", .suffix = "X"};
inline constexpr NumberedField FieldY{.stem = "Field", .suffix = "Y"};
inline constexpr NumberedField FieldW{.stem = "Field", .suffix = "W"};
inline constexpr NumberedField FieldAlign{.stem = "Field", .suffix = "Align"};
inline constexpr NumberedField FieldFont{.stem = "Field", .suffix = "Font"};
inline constexpr NumberedField FieldSize{.stem = "Field", .suffix = "Size"};
inline constexpr NumberedField FieldBold{.stem = "Field", .suffix = "Bold"};
inline constexpr NumberedField FieldItalic{.stem = "Field", .suffix = "Italic"};
inline constexpr NumberedField FieldUnderline{.stem = "Field", .suffix = "Underline"};
inline constexpr NumberedField FieldStrike{.stem = "Field", .suffix = "Strike"};
inline constexpr char PrintBarcode[] = "PrintBarcode";
inline constexpr char BarcodeX[] = "BarcodeX";
inline constexpr char BarcodeY[] = "BarcodeY";
inline constexpr char BarcodeW[] = "BarcodeW";
inline constexpr char BarcodeH[] = "BarcodeH";
inline constexpr char BarcodeType[] = "BarcodeType";
inline constexpr char BarcodeAngle[] = "BarcodeAngle";
inline constexpr char BarcodeChecksum[] = "BarcodeChecksum";
inline constexpr char BarcodeText[] = "BarcodeText";
inline constexpr char BarcodeTextSize[] = "BarcodeTextSize";
inline constexpr char BarcodeTextFont[] = "BarcodeTextFont";
inline constexpr char PrintImage[] = "PrintImage";
inline constexpr char ImageX[] = "ImageX";
inline constexpr char ImageY[] = "ImageY";
inline constexpr char ImageW[] = "ImageW";
inline constexpr char ImageH[] = "ImageH";
inline constexpr char ImageAlign[] = "ImageAlign";
inline constexpr NumberedField FieldFormat{.stem = "Field", .suffix = "Format"};
inline constexpr int LineCount = 8;
// Indexes
inline constexpr char ByName[] = "By Name";
inline constexpr char ByDescription[] = "By Description";

// The layout under the given table name, its text keys comparing as textKeys.
TableDictionary dictionary(std::string_view tableName, KeyCompare textKeys);
}  // namespace LabelFormat

// Item label formats.
namespace KvelIlb {
using namespace LabelFormat;
inline constexpr char TableName[] = "KvelIlb";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelIlb

// Client label formats.
namespace KvelClb {
using namespace LabelFormat;
inline constexpr char TableName[] = "KvelClb";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelClb

// Supplier label formats: the same layout, but its text keys compare by the engine's own rule.
namespace KvelSlb {
using namespace LabelFormat;
inline constexpr char TableName[] = "KvelSlb";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelSlb

// Repair label formats.
namespace KvelRlb {
using namespace LabelFormat;
inline constexpr char TableName[] = "KvelRlb";
// A new dictionary of the table, for the caller to keep.
TableDictionary dictionary();
}  // namespace KvelRlb
