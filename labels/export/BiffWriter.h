// Excel worksheets in BIFF records, as the table export and the grid write them: a BOF record, LABEL
// cells for texts, NUMBER cells for numbers, an EOF record; 16-bit values little-endian, texts in
// Windows-1252.
//
// Sheet rules:
//  (1) row 0 holds the column titles, records fill rows 1 to 65534; a record beyond that is left out;
//  (2) a text cell holds at most 255 characters;
//  (3) numbers (integers, floating point, Currency) are NUMBER cells, a null number is 0; every other
//      value is a text cell with the export's value text (ExportFields.h).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Biff {

inline constexpr int LastRecordRow = 65534;
inline constexpr int MaxLabelLength = 255;

void appendBof(QByteArray& out);
void appendEof(QByteArray& out);
void appendLabel(QByteArray& out, int row, int column, QStringView text);
void appendNumber(QByteArray& out, int row, int column, double value);

}  // namespace Biff

// What a worksheet file took in: the records written and the records left out past the last row.
struct BiffWorksheetResult {
    qint64 rowsWritten = 0;
    qint64 rowsLeftOut = 0;
};

// Writes the worksheet file fileName: titles on row 0, then rows, each a list of values in the order
// of the titles. A column is numeric when its values are numbers (rule 3). Raises Exception (the
// user's text) when the file cannot be written; an existing file is replaced only on success.
BiffWorksheetResult WriteBiffWorksheet(const QString& fileName, const QStringList& titles,
                                       const QList<QVariantList>& rows);
