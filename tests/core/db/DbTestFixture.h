// Shared set-up of the database tests: a fresh database on the engine the test executable was built
// for (SQLite in a temporary data folder, or a database of its own on the test command's PostgreSQL
// cluster), rows written with plain SQL, and the engines' own command-line clients as oracles
// (tests/support: TestCluster, DatabaseClients).
#pragma once

#include "Database.h"
#include "DatabaseClients.h"
#include "SqlDialect.h"
#include "TestCluster.h"
#include "TestEngine.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace DbTest {

inline const DatabaseEngine Engine = TestOnPostgres() ? DatabaseEngine::PostgreSQL : DatabaseEngine::SQLite;

// The per-executable PostgreSQL database, so that test executables running side by side never meet.
inline QString pgDatabaseName()
{
    return QStringLiteral("kvel_") + QCoreApplication::applicationName().toLower();
}

// The test cluster's address (TestCluster), for tests that hand it to a process of their own.
inline QString pgHost()
{
    return TestCluster::host();
}

inline quint16 pgPort()
{
    return TestCluster::port();
}

// Where a test's database lives; made fresh by reset().
class Fixture {
public:
    // Drops the test database (PostgreSQL) or makes a new data folder (SQLite). Sets skip when the
    // engine is not there; answers what went wrong, empty when ready.
    QString reset(bool* skip)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        *skip = false;
        if (Engine == DatabaseEngine::SQLite)
            return {};
        if (const QString why = TestCluster::unavailable(); !why.isEmpty()) {
            *skip = true;
            return why;
        }
        return TestCluster::recreateDatabase(pgDatabaseName());
    }

    ConnectionSpec spec() const
    {
        if (Engine == DatabaseEngine::SQLite)
            return ConnectionSpec::embedded(dataFolder());
        return ConnectionSpec::server(TestCluster::host(), TestCluster::port(), pgDatabaseName());
    }

    std::unique_ptr<Database> open() const { return std::make_unique<Database>(spec()); }

    QString dataFolder() const { return m_dir->filePath(QStringLiteral("Dta")); }
    QString sqliteFile() const { return m_dir->filePath(QStringLiteral("Dta/Kvel.db")); }
    QString scratch(const QString& name) const { return m_dir->filePath(name); }

    // Rows of a query run by the engine's own client (DatabaseClients), one line per row, columns joined
    // by '|'; the sqlite3 client reads through the program's collations.
    QStringList client(const QString& sql) const
    {
        return Engine == DatabaseEngine::SQLite ? DatabaseClients::sqlite(sqliteFile(), sql)
                                                : DatabaseClients::psql(pgDatabaseName(), sql);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A table in the FROM clause of a client query (the clients read it through its indexes too).
inline QString from(const QString& table)
{
    return SqlDialect::quote(table);
}

// Runs SQL with bound values on a database; fails the test when the engine refuses.
inline bool run(Database& db, const QString& sql, const QVariantList& values = {}, QSqlError* error = nullptr)
{
    // PostgreSQL prepares only queries and changes of rows; DDL runs directly.
    QSqlQuery q(db.connection());
    bool ok = false;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok && error)
        *error = q.lastError();
    if (!ok && !error)
        qWarning() << sql << q.lastError().text();
    return ok;
}

// Inserts one row through the dialect's conversions, as the cursor does.
inline bool insertRow(Database& db, const TableDictionary& dictionary, const QString& table,
                      const QVariantMap& values, QSqlError* error = nullptr)
{
    QStringList names;
    QStringList marks;
    QVariantList bound;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const FieldDef* f = dictionary.field(it.key());
        if (!f)
            return false;
        names << SqlDialect::quote(f->name);
        marks << QStringLiteral("?");
        bound << db.dialect().toStorage(*f, it.value());
    }
    return run(db,
               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(SqlDialect::quote(table), names.join(u','), marks.join(u',')),
               bound, error);
}

}  // namespace DbTest

// Skips the test when its engine is not available; otherwise a fresh database in `fixture`.
#define KVEL_FRESH_DATABASE(fixture)                                                                    \
    do {                                                                                                \
        bool skip_ = false;                                                                             \
        const QString why_ = (fixture).reset(&skip_);                                                   \
        if (skip_)                                                                                      \
            QSKIP(qPrintable(why_));                                                                    \
        QVERIFY2(why_.isEmpty(), qPrintable(why_));                                                     \
    } while (false)
