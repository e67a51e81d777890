// Which fields of a table take part in an export, how wide they are in the fixed-width text and dBase
// files, and the text every value is written as. The writers share these rules, so that one field reads
// the same in every format.
//
// Field rules:
//  (1) every field type takes part but pictures; memos only in the dBase file;
//  (2) fields keep the table's order;
//  (3) a value's text is locale-free: numbers with '.', Booleans "True"/"False", times on the 24-hour
//      clock, dates in the program's short date format; null is the empty text; at most 1022 characters;
//  (4) the numeric fields (small integers, integers, auto-increment numbers, floats, money) are
//      right-aligned in the fixed-width and dBase files, everything else left-aligned.
#pragma once

#include "Dictionary.h"
#include "ExportRowSource.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <cstring>

// The file formats, numbered as the export window lists them.
enum class ExportFormat {
    Csv = 0,        // comma-separated text with a header line
    FixedText = 1,  // fixed field length text
    TabText = 2,    // TAB-delimited text
    Dbase = 3,      // dBase III table
    Excel = 4,      // worksheet in BIFF records
};

// The file extension of a format, with its dot: ".csv", ".txt", ".txt", ".dbf", ".xls".
QString ExportFileExtension(ExportFormat format);

// The longest text written for one value.
inline constexpr int MaxFieldTextLength = 1022;

bool IsExportedField(FieldType type, ExportFormat format);
// The fields of fields that a format writes, in their order.
QList<FieldDef> ExportedFields(const QList<FieldDef>& fields, ExportFormat format);

int ExportFieldWidth(const FieldDef& field);  // fixed-width text
int DbfFieldWidth(const FieldDef& field);     // dBase
bool IsRightAligned(FieldType type);
// Written as numbers: NUMBER cells in the worksheet, 'N' fields in dBase.
bool IsSheetNumber(FieldType type);

// The value as text (rule 3). Values come as the cursor gives them: bool, integers, double, Currency,
// QDate, QTime, QDateTime, QString; anything else by its own text.
QString GetFieldText(const FieldDef& field, const QVariant& value);

// GetFieldText's text in Windows-1252, appended to out; the same bytes, made without a QString for the
// common values (numbers, money, Booleans, texts), since every value of a large export passes here.
void AppendFieldText(QByteArray& out, const FieldDef& field, const QVariant& value);

// The typed value of a stored one, as the table cursor reads it (SqlDialect::fromStorage).
QVariant StoredFieldValue(const FieldDef& field, const StoredValue& value);
// AppendFieldText of StoredFieldValue(field, value), the same bytes; the values as the cursor stores
// them are written straight from their stored form.
void AppendStoredFieldText(QByteArray& out, const FieldDef& field, const StoredValue& value);

// size bytes onto out: for the short pieces of a record, cheaper than QByteArray::append once the
// buffer has room.
inline void AppendBytes(QByteArray& out, const char* bytes, qsizetype size)
{
    const qsizetype at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, bytes, size_t(size));
}

// Pads text with pad up to width, then cuts it to width: on the right (text left-aligned) or on the
// left (text right-aligned).
QString PadToWidthRight(const QString& text, int width, QChar pad = QLatin1Char(' '));
QString PadToWidthLeft(const QString& text, int width, QChar pad = QLatin1Char(' '));

// The value laid out in its column of the fixed-width text or the dBase file. A number that is wider
// than its column loses decimals first; when even its whole part does not fit, the column is filled
// with '*', so that a cut number is never read as another number.
QString FormatFixedField(const FieldDef& field, const QVariant& value);
QString FormatDbfField(const FieldDef& field, const QVariant& value);
