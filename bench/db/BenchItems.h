// The items table the benchmarks run on: the program's own layout (KvelItm, 146 fields) with values of
// every field as a shop would have them (distinct texts in the fields that are sorted and searched on),
// codes stored in a scattered order so that row order is not key order.
//
// OpenBenchItems(rows, server) opens the table of exactly that many rows: on SQLite in
// /tmp/kvel-bench-<rows>, on the server (KVEL_PG_HOST, KVEL_PG_PORT) in the database kvel_bench_<rows>.
// A table of another size is never used: it is dropped and built again. Building loads the rows in bulk
// (SQLite's C API in one transaction; COPY on the server). What was done is printed with the size.
#pragma once

#include "Database.h"

#include <QString>
#include <memory>

QString BenchItemCode(qint64 n);

struct BenchItems {
    std::unique_ptr<Database> db;
    QString sqliteFile;    // SQLite: the database file
    QString serverDbName;  // server: the database's name
};

BenchItems OpenBenchItems(qint64 rows, bool server);

// The same table of exactly rows items in another place: on SQLite the database file Kvel.db of the data
// folder place, on the server (KVEL_PG_HOST, KVEL_PG_PORT) the database named place (made when missing).
// For benchmarks whose peers are handed a data folder or that copy the database.
BenchItems OpenBenchItemsAt(qint64 rows, bool server, const QString& place);

// The libpq connection string of the bench database on the server.
QByteArray BenchConnInfo(const QString& databaseName);
