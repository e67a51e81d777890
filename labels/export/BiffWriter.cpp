// The worksheet writer of the table export, and the worksheet of a list of rows.
#include "BiffWriter.h"

#include "CodePages.h"
#include "Currency.h"
#include "SqlDialect.h"  // Currency as a QVariant type
#include "ExportFields.h"
#include "TTableExport.h"


namespace {

constexpr quint16 RecordBof = 0x0809;
constexpr quint16 RecordEof = 0x000A;
constexpr quint16 RecordLabel = 0x0204;
constexpr quint16 RecordNumber = 0x0203;
constexpr quint16 SheetStream = 0x0010;

double numberOf(const QVariant& value)
{
    if (value.isNull())
        return 0.0;
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>().toDouble();
    return value.toDouble();
}

bool isNumber(const QVariant& value)
{
    // Currency's type id is not one of QMetaType's constants, so it cannot be a case of the switch
    // and is compared first.
    if (value.metaType() == QMetaType::fromType<Currency>())
        return true;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

}  // namespace



// Must run before the first WriteRecord: it puts the BOF record ahead of all cells and sets m_row
// to 0, the title row from which WriteRecord counts on.
void TXlsExport::WriteHeader()
{
    Biff::appendBof(buffer());
    // The texts are Windows-1252 bytes: said so, so that readers do not take them for ASCII.
    Biff::appendCodePage(buffer(), 1252);
    m_row = 0;
    m_column = 0;
    for (const FieldDef& f : fields())
        Biff::appendLabel(buffer(), m_row, m_column++, f.name);
}

bool TXlsExport::WriteRecord(const QVariantList& values)
{
    // m_row is the last row written, so the test comes before the increment: a refused record
    // leaves row and buffer as they were, and WriteFooter can still follow.
    if (m_row >= Biff::LastRecordRow)
        return false;
    ++m_row;
    m_column = 0;
    for (const FieldDef& f : fields()) {
        const QVariant& value = valueAt(values, m_column);
        if (IsSheetNumber(f.type))
            Biff::appendNumber(buffer(), m_row, m_column, numberOf(value));
        else
            Biff::appendLabel(buffer(), m_row, m_column, GetFieldText(f, value));
        ++m_column;
    }
    flushIfFull();
    return true;
}

void TXlsExport::WriteFooter()
{
    Biff::appendEof(buffer());
}

BiffWorksheetResult WriteBiffWorksheet(const QString& fileName, const QStringList& titles,
                                       const QList<QVariantList>& rows)
{
    // A column is numeric when its first value that is not null is a number.
    QList<FieldDef> fields;
    for (qsizetype column = 0; column < titles.size(); ++column) {
        FieldDef f{.name = titles[column], .type = FieldType::ShortString, .size = Biff::MaxLabelLength};
        for (const QVariantList& row : rows) {
            const QVariant value = row.value(column);
            // A row shorter than titles gives an invalid value here, which counts as null. A
            // column with nothing but nulls stays ShortString.
            if (value.isNull())
                continue;
            if (value.metaType() == QMetaType::fromType<Currency>())
                f.type = FieldType::Currency;
            else if (isNumber(value))
                f.type = FieldType::Double;
            break;
        }
        fields.append(f);
    }

    BiffWorksheetResult result;
    TXlsExport sheet(fileName, fields);
    sheet.WriteHeader();
    for (const QVariantList& row : rows) {
        // Once the sheet is full every later row would be refused too. Of 70000 rows, 65534 are
        // written and 4466 are counted as left out.
        if (!sheet.WriteRecord(row))
            break;
        ++result.rowsWritten;
    }
    result.rowsLeftOut = rows.size() - result.rowsWritten;
    sheet.WriteFooter();
    sheet.Close();
    return result;
}
