// The kinds of barcode a label or report can carry, and the options of the human-readable line.
// The type numbers are stored in label formats (field BarcodeType) and must keep their values.
#pragma once

#include <QString>

enum class TBarcodeType : int {
    bcCode_2_5_interleaved = 0,
    bcCode_2_5_industrial = 1,
    bcCode_2_5_matrix = 2,
    bcCode39 = 3,
    bcCode39Extended = 4,
    bcCode128A = 5,
    bcCode128B = 6,
    bcCode128C = 7,
    bcCode93 = 8,
    bcCode93Extended = 9,
    bcCodeMSI = 10,
    bcCodePostNet = 11,
    bcCodeCodabar = 12,
    bcCodeEAN8 = 13,
    bcCodeEAN13 = 14,
    bcCodeUPC_A = 15,
    bcCodeUPC_E0 = 16,
    bcCodeUPC_E1 = 17,
    bcCodeUPC_Supp2 = 18,
    bcCodeUPC_Supp5 = 19,
    bcCodeEAN128A = 20,
    bcCodeEAN128B = 21,
    bcCodeEAN128C = 22,
};

// How the check digit of the EAN/UPC and EAN128 types is formed.
enum class TCheckSumMethod : int { csmNone = 0, csmModulo10 = 1 };

// What the human-readable line shows: nothing, the text, the type name, or both.
enum class TBarcodeOption : int { bcoNone = 0, bcoCode = 1, bcoTyp = 2, bcoBoth = 3 };

enum class TShowTextPosition : int {
    stpTopLeft = 0,
    stpTopRight = 1,
    stpTopCenter = 2,
    stpBottomLeft = 3,
    stpBottomRight = 4,
    stpBottomCenter = 5,
};

// One row of the symbology list. Rules:
//  (1) digitsOnly types are trimmed of blanks and must then hold only '0'..'9';
//  (2) ratioMin/ratioMax bound the wide-to-narrow ratio (0 = not bounded);
//  (3) moduleBased types are drawn in whole modules (1 to 4 narrow widths), so their ratio never
//      changes the bars: a wider ratio would give a symbol that no scanner reads.
struct SymbologyInfo {
    const char* name;
    bool digitsOnly;
    double ratioMin;
    double ratioMax;
    bool moduleBased;
};

constexpr int BarcodeTypeCount = 23;

// The row of a type number, or nullptr for a number outside 0..22.
const SymbologyInfo* symbologyInfo(TBarcodeType type);
