// The rows of a whole table moved in bulk into a SQLite file through SQLite's C API: from the server
// through COPY ... TO STDOUT on a libpq connection that shares the caller's snapshot, from another
// SQLite database statement by statement. The backup copy uses it; the restructure keeps its chunks.
//
// Bulk copy rules:
//  (1) each value lands in the form SqlDialect stores on SQLite, exactly as the dialect's conversions
//      would carry it: integers, money and row ids as 64-bit integers, Booleans 0/1, doubles bit for bit,
//      dates and times as ISO texts with milliseconds, texts in UTF-8, pictures as bytes; a null stays
//      null and an empty text or picture stays empty. The server sends its rows in COPY's binary form
//      (no value printed as text and read back); a date, time or timestamp that those texts do not
//      hold as it is (outside the years 1 to 9999, finer than milliseconds, infinity) is converted from
//      the server's text of it, as the dialect reads it;
//  (2) the rows are read in the snapshot of the caller's transaction on the source connection, so that
//      a backup sees one snapshot; on the server a thread of the copy's own reads them while the file is
//      written, holding a bounded number of rows at a time; a failure or a stop half way ends the COPY
//      on the server and that thread before the copy returns;
//  (3) the server table is read by its columns' types: a table whose columns are not those its
//      dictionary makes (serverColumnsAsMade) is left to the program's own conversion, value by value.
#pragma once

#include "Dictionary.h"

#include <QString>
#include <functional>

class QSqlDatabase;
struct ConnectionSpec;
struct sqlite3;
struct pg_conn;

namespace DbInternal {

// Rows of the table copied so far, told every CopyChunkRows rows and at the end; false stops the copy
// (it then raises EAbort).
using RowsCopiedFn = std::function<bool(qint64 rows)>;

// True when every field of the dictionary is a column of the server's table of the type the dictionary
// makes it with, so that the bulk copy can read the column's binary form.
bool serverColumnsAsMade(const QSqlDatabase& db, const TableDictionary& dictionary, const QString& tableName);

// Where the rows are read: on the server a connection of its own that reads in the snapshot of the
// transaction db has open (pg_export_snapshot), so that db stays free for the windows' readings while
// the rows stream in; on SQLite db itself.
class BulkSource {
public:
    // Raises EDatabaseError with userText when the server's second connection cannot be made.
    BulkSource(const QSqlDatabase& db, const ConnectionSpec& spec, const QString& userText);
    ~BulkSource();
    BulkSource(const BulkSource&) = delete;
    BulkSource& operator=(const BulkSource&) = delete;

    // Copies the row id and the fields of every row of tableName into the table of the same name and
    // layout in target (SQLite), inside the transaction target already runs. Answers the number of
    // rows. Raises EDatabaseError with userText on failure, EAbort on a stop.
    qint64 copyTable(const TableDictionary& dictionary, const QString& tableName, const QSqlDatabase& target,
                     const RowsCopiedFn& rowsCopied, const QString& userText);

private:
    sqlite3* m_sqlite = nullptr;
    pg_conn* m_server = nullptr;
};

}  // namespace DbInternal
