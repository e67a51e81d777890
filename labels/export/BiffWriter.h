// Excel worksheets of the table export: a BOF record, LABEL cells for texts, NUMBER cells for numbers,
// an EOF record (BiffRecords.h).
//
// Sheet rules:
//  (1) row 0 holds the column titles, records fill rows 1 to 65534; a record beyond that is left out;
//  (2) a text cell holds at most 255 characters;
//  (3) numbers (integers, floating point, Currency) are NUMBER cells, a null number is 0; every other
//      value is a text cell with the export's value text (ExportFields.h).
#pragma once

#include "BiffRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>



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
