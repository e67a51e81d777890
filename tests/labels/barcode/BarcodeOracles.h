// Independent readers the barcode tests compare against: zint's module dump (the command-line
// encoder) and zxing-cpp's ZXingReader (decodes rendered images). Both run once for many symbols.
#pragma once

#include "TBarcode.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace BarcodeOracles {

// The bars of an element string as modules, '1' bar and '0' space, for widths of Modul 1 and `ratio`.
// With `tallOnly` short bars count as spaces (the upper row of a two-height symbol).
QString modules(const std::string& elements, const ElementWidths& widths, bool tallOnly = false);

// zint's dump rows of each data line, encoded as `zintType` with `args`: one list per data line, holding
// `rowsPerSymbol` rows of '1'/'0' modules with the zero padding of the last byte removed. An empty
// result and zint's own error in `error` when zint is missing or fails.
QList<QStringList> zintDump(int zintType, const QStringList& args, const QStringList& data, int rowsPerSymbol,
                            QString* error);

// Decodes each image with ZXingReader; per image the format and text it read ("" when nothing). An
// empty result and the reader's error in `error` when it is missing or fails.
struct Decoded {
    QString format;
    QString text;
};
QList<Decoded> zxingRead(const QList<QImage>& images, QString* error);

// The barcode drawn on a white image with a quiet zone of `margin` units all round.
QImage render(TBarcode& barcode, int margin);

// Strips the zeros (spaces) at both ends of a module row.
QString trimmed(const QString& row);

} // namespace BarcodeOracles
