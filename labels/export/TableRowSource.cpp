// The table cursor as an export source.
#include "TableRowSource.h"

#include "Collations.h"
#include "Database.h"
#include "SqlDialect.h"
#include "Table.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <algorithm>
#include <sqlite3.h>

namespace {

// The first column of the first row, or 0 when the statement fails or gives no row. Finalizing is
// right in every case, since SQLite accepts a null statement there.
qint64 pragmaValue(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    qint64 value = 0;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// PRAGMA cache_size of the connection: pages when positive, KiB when negative.
qint64 cacheSize(sqlite3* handle)
{
    return pragmaValue(handle, "PRAGMA cache_size");
}

qint64 pageSizeKb(sqlite3* handle)
{
    // A page of 4096 bytes gives 4. A page of 512 bytes, or a failed query, would give 0 and make
    // any cache look empty, so the result is at least 1.
    return std::max<qint64>(1, pragmaValue(handle, "PRAGMA page_size") / 1024);
}

void setCacheSize(sqlite3* handle, qint64 size)
{
    const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(size);
    sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr);
}

}  // namespace

TableRowSource::TableRowSource(Table& table)
    : m_table(table)
{
}

QList<FieldDef> TableRowSource::fields() const
{
    return m_table.dictionary().fields;
}

qint64 TableRowSource::recordCount()
{
    return m_table.recordCount();
}

void TableRowSource::start(const QStringList& fieldNames)
{
    // Nothing is read yet: the empty block makes the first nextRecord fetch from row 0.
    m_fieldNames = fieldNames;
    m_block.clear();
    m_inBlock = 0;
    m_nextRow = 0;
    m_atEnd = false;
}

bool TableRowSource::nextRecord(QVariantList& values)
{
    if (m_inBlock >= m_block.size()) {
        if (m_atEnd)
            return false;
        m_block = m_table.readRows(m_nextRow, BlockSize, m_fieldNames);
        m_inBlock = 0;
        m_nextRow += m_block.size();
        // A block that is not full is the last one. With blocks of 100, 250 rows take three reads;
        // 200 rows also take three, the last of them empty, which is why an empty block is checked
        // below.
        m_atEnd = m_block.size() < BlockSize;
        if (m_block.isEmpty())
            return false;
    }
    // Each row of the block is handed out once, so its values are moved, not copied.
    values = std::move(m_block[m_inBlock++]);
    return true;
}

SqliteTableScan::SqliteTableScan(Database& db, Table& table)
    : m_db(db)
    , m_table(table)
{
    // From the count on: counting reads a whole index.
    sqlite3* handle = Collations::sqliteHandle(m_db.connection());
    const qint64 cache = cacheSize(handle);
    // Both forms are brought to KiB before comparing: -2000 is 2000 KiB, and 2000 pages of 4 KiB
    // are 8000 KiB.
    const qint64 cacheKb = cache < 0 ? -cache : cache * pageSizeKb(handle);
    if (cacheKb > ScanCacheKb) {
        // The original number is kept with its sign, so that the destructor restores pages as
        // pages and KiB as KiB. When the cache is small enough already, nothing is saved or
        // changed.
        m_savedCacheSize = cache;
        setCacheSize(handle, -ScanCacheKb);
    }
}

SqliteTableScan::~SqliteTableScan()
{
    finish();
    // The cache belongs to the connection, not to this scan, so later users of the connection must
    // find the old size again. 0 means that it was not changed.
    if (m_savedCacheSize != 0)
        setCacheSize(Collations::sqliteHandle(m_db.connection()), m_savedCacheSize);
}

QList<FieldDef> SqliteTableScan::fields() const
{
    return m_table.dictionary().fields;
}

qint64 SqliteTableScan::recordCount()
{
    return m_table.recordCount();
}


void SqliteTableScan::finish()
{
    // Finalizing null does nothing and the pointer is cleared, so finish may be called any number
    // of times: by start, at the end, on an error and by the destructor.
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

void SqliteTableScan::raiseReadError(const QString& detail)
{
    // detail is a text of its own by now, so the statement can go before it is used. With m_atEnd
    // set, a further read answers false.
    finish();
    m_atEnd = true;
    throw EDatabaseError(QCoreApplication::translate("Kvel", "Table '%1' cannot be read.").arg(m_table.tableName())
                         + QStringLiteral(": ") + detail);
}

void SqliteTableScan::start(const QStringList& fieldNames)
{
    // A statement left from an earlier walk must go first, or preparing the new one would
    // overwrite its only pointer.
    finish();
    const TableDictionary& dictionary = m_table.dictionary();
    m_read.clear();
    QStringList columns;
    for (const QString& name : fieldNames) {
        const FieldDef* field = dictionary.field(name);
        if (!field) {
            throw EDatabaseError(QCoreApplication::translate("Kvel", "Field '%1' not found").arg(name));
        }
        // The field and its column expression are added together, so that column i of the result
        // belongs to m_read[i]. With no fields at all the query selects the constant 1, and each
        // row still counts as a record, an empty one.
        m_read.append(*field);
        columns << m_db.dialect().selectColumn(*field);
    }
    // Row id order: the cursor's order without an index.
    const QString sql = QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("1") : columns.join(u','))
        + QStringLiteral(" FROM ") + SqlDialect::quote(m_table.tableName()) + QStringLiteral(" ORDER BY ")
        + SqlDialect::quote(SqlDialect::rowIdColumn());
    sqlite3* handle = Collations::sqliteHandle(m_db.connection());
    // Held in a variable because the pointer passed to SQLite must stay valid through the call.
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
        raiseReadError(QString::fromUtf8(sqlite3_errmsg(handle)));
    m_stored.resize(m_read.size());
    m_atEnd = false;
}

bool SqliteTableScan::nextStoredRecord(QList<StoredValue>& values)
{
    if (m_atEnd || !m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW) {
        // Anything but a row or the regular end is an error; taking it for the end would pass off
        // a partial table as whole.
        if (rc != SQLITE_DONE)
            raiseReadError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt))));
        // Done: the statement goes, so that it holds no read lock while the file is finished.
        finish();
        m_atEnd = true;
        return false;
    }
    values.resize(m_read.size());
    for (int i = 0; i < int(m_read.size()); ++i) {
        // The list is reused, and only the members belonging to the new kind are set. The others
        // may hold an earlier record's values, so kind must be looked at first.
        StoredValue& v = values[i];
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            v.kind = StoredValue::Kind::Integer;
            v.integer = sqlite3_column_int64(m_stmt, i);
            break;
        case SQLITE_FLOAT:
            v.kind = StoredValue::Kind::Real;
            v.real = sqlite3_column_double(m_stmt, i);
            break;
        case SQLITE_TEXT:
            v.kind = StoredValue::Kind::Text;
            v.bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            // Asked for after sqlite3_column_text, so that it is the length of the UTF-8 form. The
            // pointer holds only until the next step or finalize.
            v.size = sqlite3_column_bytes(m_stmt, i);
            break;
        case SQLITE_BLOB:
            v.kind = StoredValue::Kind::Blob;
            // SQLite gives a null pointer for a blob of length zero, so bytes may be null here
            // with size 0.
            v.bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
            v.size = sqlite3_column_bytes(m_stmt, i);
            break;
        default:
            v.kind = StoredValue::Kind::Null;
            break;
        }
    }
    return true;
}

bool SqliteTableScan::nextRecord(QVariantList& values)
{
    if (!nextStoredRecord(m_stored))
        return false;
    values.resize(m_stored.size());
    for (qsizetype i = 0; i < m_stored.size(); ++i)
        values[i] = StoredFieldValue(m_read[i], m_stored[i]);
    return true;
}

ExportSummary ExportTable(Database& db, const QString& tableName, ExportFormat format, const QString& exportFile,
                          const ExportProgressFn& progress, QDate fileDate)
{
    // Declared before source, which keeps a reference to the table: locals are destroyed in
    // reverse order, so the source goes first, also when the export throws.
    std::unique_ptr<Table> table = OpenTable(db, tableName, QString(), true);
    // On SQLite the table is read in one pass with the values as stored: the same records in the same
    // order as through the cursor, written in a fraction of the time.
    std::unique_ptr<ExportRowSource> source;
    if (db.dialect().isPostgres())
        source = std::make_unique<TableRowSource>(*table);
    else
        source = std::make_unique<SqliteTableScan>(db, *table);
    TExportDataSource exporter;
    exporter.DataSet = source.get();
    exporter.ExportFile = exportFile;
    exporter.ExportType = format;
    exporter.OnExportProgress = progress;
    exporter.FileDate = fileDate;
    // The answer is not needed: for an empty table the summary shows no records counted and none
    // written.
    exporter.ExportExecute();
    return exporter.summary();
}

QString ExportFileName(const QString& exportDir, const QString& tableName, ExportFormat format)
{
    // Both text formats end in .txt, so exporting one table in each of them to the same directory
    // gives the same name.
    return DirStr(exportDir) + tableName + ExportFileExtension(format);
}
