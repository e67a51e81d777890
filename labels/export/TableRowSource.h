// The table cursor as an export source, the one-pass reading of a whole SQLite table, and the export of a
// whole table of a database by its name.
#pragma once

#include "ExportRowSource.h"
#include "TExportDataSource.h"

#include <QDate>
#include <QList>

class Database;
class Table;
struct sqlite3_stmt;

// Reads an open cursor from its first record, in its order and within its range, filter and master
// link: blocks of rows with only the fields exported, each block going on from where the last ended.
class TableRowSource : public ExportRowSource {
public:
    explicit TableRowSource(Table& table);

    QList<FieldDef> fields() const override;
    qint64 recordCount() override;
    void start(const QStringList& fieldNames) override;
    bool nextRecord(QVariantList& values) override;

private:
    // Records read from the cursor at a time.
    static constexpr int BlockSize = 1000;

private:
    Table& m_table;
    QStringList m_fieldNames;
    QList<QVariantList> m_block;
    qsizetype m_inBlock = 0;
    qint64 m_nextRow = 0;
    bool m_atEnd = false;
};

// Reads a whole table of a SQLite database in row order, as a cursor opened on it without an index
// sees it (the connection's own uncommitted rows too), with one statement walked from the first row to
// the last; the text writers get the values as stored. The cursor table gives the layout and the count.
// While the source lives, the connection's page cache is held to ScanCacheKb: a walk through the
// whole file reads each page once, and would otherwise fill the cache the windows keep for their
// paging with pages nobody reads again.
class SqliteTableScan : public ExportRowSource {
public:
    SqliteTableScan(Database& db, Table& table);
    ~SqliteTableScan() override;

    QList<FieldDef> fields() const override;
    qint64 recordCount() override;
    void start(const QStringList& fieldNames) override;
    bool nextRecord(QVariantList& values) override;
    bool givesStoredValues() const override { return true; }
    bool nextStoredRecord(QList<StoredValue>& values) override;

    // The page cache of the connection during the scan, in KiB.
    static constexpr int ScanCacheKb = 2048;

private:
    void finish();
    [[noreturn]] void raiseReadError(const QString& detail);

    Database& m_db;
    Table& m_table;
    sqlite3_stmt* m_stmt = nullptr;
    // The connection's page cache (PRAGMA cache_size) before the scan shrank it; 0 when not shrunk.
    qint64 m_savedCacheSize = 0;
    QList<FieldDef> m_read;  // the fields read, in order
    QList<StoredValue> m_stored;
    bool m_atEnd = false;
};

// Exports the table tableName of db in its row order into exportFile. The summary says what was
// written; no records means nothing was written (recordCount 0). Raises Exception (the user's text)
// when the table cannot be read or the file cannot be written.
ExportSummary ExportTable(Database& db, const QString& tableName, ExportFormat format, const QString& exportFile,
                          const ExportProgressFn& progress = {}, QDate fileDate = {});

// The file an export writes: the export folder, the table's name and the format's extension.
QString ExportFileName(const QString& exportDir, const QString& tableName, ExportFormat format);
