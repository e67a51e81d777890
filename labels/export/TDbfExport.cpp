// The dBase III writer.
//
// File layout:
//  (1) a 32-byte header: version 3, the date, the record count, the header and record lengths;
//  (2) a 32-byte descriptor per field, then 0x0D;
//  (3) per record a blank (not deleted) and every value in its column;
//  (4) 0x1A after the last record.
// The record count is put into the header when the file is finished, so that it counts the records
// written also when an export stops early. A table beyond the format's limits (fields, record length)
// is refused before the file is made: other readers reject such a file.
#include "TTableExport.h"

#include "CodePages.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <QSet>
#include <QtEndian>

namespace {

constexpr int HeaderSize = 32;
constexpr int DescriptorSize = 32;
constexpr int MaxNameLength = 10;
constexpr qint64 RecordCountOffset = 4;
constexpr int MaxFields = 128;
constexpr int MaxRecordLength = 4000;

char dbfType(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
        return 'L';
    case FieldType::Byte:
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::AutoInc:
    case FieldType::Double:
    case FieldType::Currency:
        return 'N';
    default:
        return 'C';
    }
}

int dbfDecimals(FieldType type)
{
    return type == FieldType::Double || type == FieldType::Currency ? 2 : 0;
}

int recordLength(const QList<FieldDef>& fields)
{
    int length = 1;  // the deletion mark
    for (const FieldDef& f : fields)
        length += DbfFieldWidth(f);
    return length;
}

QList<FieldDef> withinLimits(QList<FieldDef> fields)
{
    const auto refuse = [](const char* english, int limit, qsizetype needed) {
        throw Exception(QCoreApplication::translate("Kvel", english)
                            .arg(QString::number(limit), QString::number(needed)));
    };
    if (fields.size() > MaxFields)
        refuse("A dBase file holds at most %1 fields; this table has %2. Choose another export type.",
               MaxFields, fields.size());
    if (const int length = recordLength(fields); length > MaxRecordLength)
        refuse("A dBase record holds at most %1 characters; the records of this table need %2. "
               "Choose another export type.",
               MaxRecordLength, length);
    return fields;
}

}  // namespace

TDbfExport::TDbfExport(const QString& fileName, QList<FieldDef> fields, QDate fileDate)
    : TTableExport(fileName, withinLimits(std::move(fields)))
    , m_fileDate(fileDate.isValid() ? fileDate : QDate::currentDate())
{
}

QStringList TDbfExport::DbfFieldNames(const QList<FieldDef>& fields)
{
    QStringList names;
    QSet<QString> used;
    for (const FieldDef& f : fields) {
        QString name = f.name.toUpper();
        if (name.size() > MaxNameLength) {
            name.truncate(MaxNameLength);
            for (int n = 1; used.contains(name); ++n) {
                const QString counter = QString::number(n);
                name = f.name.toUpper().left(MaxNameLength - counter.size()) + counter;
            }
        }
        used.insert(name);
        names.append(name);
    }
    return names;
}

void TDbfExport::WriteHeader()
{
    const QList<FieldDef>& defs = fields();

    put(char(3));
    put(char(m_fileDate.year() - 1900));
    put(char(m_fileDate.month()));
    put(char(m_fileDate.day()));
    putLe32(0);
    putLe16(quint16(HeaderSize + 1 + DescriptorSize * defs.size()));
    putLe16(quint16(recordLength(defs)));
    put(QByteArray(HeaderSize - 12, '\0'));

    const QStringList names = DbfFieldNames(defs);
    for (qsizetype i = 0; i < defs.size(); ++i) {
        QByteArray descriptor(DescriptorSize, '\0');
        const QByteArray name = CodePage::toWindows1252(names[i]).left(MaxNameLength);
        std::copy(name.begin(), name.end(), descriptor.begin());
        descriptor[11] = dbfType(defs[i].type);
        descriptor[16] = char(DbfFieldWidth(defs[i]));
        descriptor[17] = char(dbfDecimals(defs[i].type));
        put(descriptor);
    }
    put(char(0x0D));
}

bool TDbfExport::WriteRecord(const QVariantList& values)
{
    const QList<FieldDef>& defs = fields();
    put(' ');
    for (qsizetype i = 0; i < defs.size(); ++i)
        putText(FormatDbfField(defs[i], valueAt(values, i)));
    ++m_recordCount;
    flushIfFull();
    return true;
}

void TDbfExport::WriteFooter()
{
    put(char(0x1A));
    char count[4];
    qToLittleEndian(m_recordCount, count);
    overwrite(RecordCountOffset, QByteArrayView(count, 4));
}
