// Turns a barcode text into its element string, the form in which TBarcode measures and draws it.
//
// Element string alphabet (one character per bar or space, left to right):
//   '0'..'3'  a space of width class 0..3
//   '5'..'8'  a full-height bar of width class 0..3
//   'A'..'D'  a short bar (two fifths of the height, standing on the common baseline) of class 0..3
// Width classes: 0 = narrow, 1 = wide; module-based symbologies use classes 0..3 as 1..4 modules.
#pragma once

#include "BarcodeCheckSum.h"
#include "BarcodeTypes.h"

#include <QString>
#include <string>

struct BarcodeEncodeOptions {
    bool checksum = false;
    TCheckSumMethod checkSumMethod = TCheckSumMethod::csmModulo10;
    // EAN128 with checksum: the text already ends with the check digit added by an earlier encoding,
    // so that encoding the same text again gives the same bars.
    bool checkDigitPresent = false;
};

// The outcome of one encoding. On failure `error` holds the user's text, `elements` is empty and
// `text` is the trimmed text of a digits-only type (null otherwise).
struct BarcodeEncoding {
    std::string elements;
    QString text;  // the text after encoding (trimmed, padded, with an added check digit as the type says)
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};

// Widths in drawing units of the four element classes.
struct ElementWidths {
    int w[4] = {1, 2, 3, 4};
};

namespace BarcodeEncoder {

// Encodes `text` as `type`. Digits-only types are trimmed first; every character is checked against the
// symbology, so a character it cannot hold fails instead of being dropped.
BarcodeEncoding encode(TBarcodeType type, const QString& text, const BarcodeEncodeOptions& options);

// The four element widths for a narrow width `modul` and a wide-to-narrow `ratio`.
ElementWidths elementWidths(int modul, double ratio, bool moduleBased);

// Sum of the widths of an element string.
int elementsWidth(const std::string& elements, const ElementWidths& widths);

} // namespace BarcodeEncoder
