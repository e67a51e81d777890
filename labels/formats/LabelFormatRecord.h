// The values that go into a label format record: those of a new format, those a format made from a
// catalogue stock gets, and the source fields a format's lines may name. All lengths are millimetres,
// font sizes points.
//
// Rules for a format made from a stock:
//  (1) Name is the stock's name and Description the name, the rows choice ("Two Row ", "Three Row ",
//      "Four Row ") and " with Barcode" or " with Image", so that an included barcode or picture leaves
//      two blanks before "with"; with nothing included the trailing blank is dropped ("5160=Address Two
//      Row"). The record cuts them to its field sizes (10 and 40 characters);
//  (2) the page comes from the stock in millimetres (its centimetres x 10, exactly as listed);
//  (3) lines 1 and 3 always print; 2 and 4 only without a barcode or picture; 5 from three rows, 6 from
//      three rows without a barcode or picture; 7 with four rows, 8 with four rows and nothing included;
//  (4) an included barcode prints (type 0, 2 of 5 interleaved) and an included picture prints, whatever
//      the stock;
//  (5) only the narrow one-label stocks "Bow Label" and "Tail Label" get positions: the text lines in two
//      columns, at x 1 and in the right column (x 34 on a bow label, 21 on a tail label), stepping down
//      by the rows choice, and the barcode (21 x 10) or picture (10 x 10) in the right column at y 1;
//      every other stock keeps the new-format positions, for the user to place.
#pragma once

#include "Dictionary.h"
#include "LabelStockCatalogue.h"

#include <QList>
#include <QString>
#include <QVariant>

class Table;

struct FormatFieldValue {
    QString field;
    QVariant value;

    bool operator==(const FormatFieldValue&) const = default;
};
using FormatValues = QList<FormatFieldValue>;

// The rows and include choices of the label set-up window.
enum class LabelRowsChoice { TwoRows = 0, ThreeRows = 1, FourRows = 2 };
enum class LabelIncludeChoice { Nothing = 0, Barcode = 1, Image = 2 };

// What a new format record holds before the user types: every line unprinted, 120 mm wide in 8 pt
// "Arial" at 0, 0, left-aligned, without styles; an unprinted 80 x 40 mm barcode of type 1 (2 of 5
// industrial) without check character or text; an unprinted 40 x 40 mm picture aligned left.
FormatValues NewLabelFormatValues();

// The values a format made from stock gets (rules 1 to 5), to be set on a new record over the
// new-format values.
FormatValues PredefinedLabelFormat(const LabelStock& stock, LabelRowsChoice rows, LabelIncludeChoice include);

// Sets the values on the table's current record, which must be in Edit or Insert.
void SetFormatValues(Table& formats, const FormatValues& values);

// The fields of a source table a format can name: every field in field order but the automatic key and
// the memo and picture fields, which one line of a label cannot show.
QStringList LabelSourceFields(const TableDictionary& source);
