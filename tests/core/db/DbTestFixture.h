// Shared set-up of the database tests: a fresh database on the engine the test executable was built
// for (SQLite in a temporary data folder, or a database of its own on the test command's PostgreSQL
// cluster), rows written with plain SQL, and the engines' own command-line clients as oracles.
#pragma once

#include "Database.h"
#include "SqlDialect.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace DbTest {

#ifdef KVEL_TEST_POSTGRES
constexpr DatabaseEngine Engine = DatabaseEngine::PostgreSQL;
#else
constexpr DatabaseEngine Engine = DatabaseEngine::SQLite;
#endif

inline const QString ServerPassword = QStringLiteral("47modrun");

// The per-executable PostgreSQL database, so that test executables running side by side never meet.
inline QString pgDatabaseName()
{
    return QStringLiteral("kvel_") + QCoreApplication::applicationName().toLower();
}

inline bool postgresAvailable()
{
    return !qEnvironmentVariableIsEmpty("KVEL_PG_PORT");
}

inline quint16 pgPort()
{
    return quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT"));
}

inline QString pgHost()
{
    return qEnvironmentVariable("KVEL_PG_HOST", QStringLiteral("127.0.0.1"));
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
        if (!postgresAvailable()) {
            *skip = true;
            return QStringLiteral("No PostgreSQL test cluster (KVEL_PG_PORT is not set); tools/test.sh starts one");
        }
        const QString name = QStringLiteral("kvel-fixture-admin");
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            admin.setHostName(pgHost());
            admin.setPort(pgPort());
            admin.setDatabaseName(QStringLiteral("KLBL"));
            admin.setUserName(QStringLiteral("admin"));
            admin.setPassword(ServerPassword);
            if (!admin.open())
                return admin.lastError().text();
            QSqlQuery q(admin);
            if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabaseName()))
                || !q.exec(QStringLiteral("CREATE DATABASE %1").arg(pgDatabaseName())))
                return q.lastError().text();
        }
        QSqlDatabase::removeDatabase(name);
        return {};
    }

    ConnectionSpec spec() const
    {
        if (Engine == DatabaseEngine::SQLite)
            return ConnectionSpec::embedded(dataFolder());
        return ConnectionSpec::server(pgHost(), pgPort(), pgDatabaseName());
    }

    std::unique_ptr<Database> open() const { return std::make_unique<Database>(spec()); }

    QString dataFolder() const { return m_dir->filePath(QStringLiteral("Dta")); }
    QString sqliteFile() const { return m_dir->filePath(QStringLiteral("Dta/Kvel.db")); }
    QString scratch(const QString& name) const { return m_dir->filePath(name); }

    // Rows of a query run by the engine's own client, one line per row, columns joined by '|'.
    QStringList client(const QString& sql) const
    {
        QProcess p;
        if (Engine == DatabaseEngine::SQLite) {
            p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), sqliteFile(), sql});
        } else {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PGPASSWORD"), ServerPassword);
            p.setProcessEnvironment(env);
            p.start(QStringLiteral("psql"), {QStringLiteral("-h"), pgHost(), QStringLiteral("-p"),
                                             QString::number(pgPort()), QStringLiteral("-U"), QStringLiteral("admin"),
                                             QStringLiteral("-d"), pgDatabaseName(), QStringLiteral("-X"),
                                             QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-q"),
                                             QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                             QStringLiteral("-c"), sql});
        }
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            qWarning() << "client failed:" << p.readAllStandardError();
            return {QStringLiteral("<client failed>")};
        }
        QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (out.endsWith(QLatin1Char('\n')))
            out.chop(1);
        return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A table in the FROM clause of a client query. The sqlite3 client does not know the program's
// collations, so it must read the table itself, not one of its indexes.
inline QString from(const QString& table)
{
    const QString quoted = SqlDialect::quote(table);
    return Engine == DatabaseEngine::SQLite ? quoted + QStringLiteral(" NOT INDEXED") : quoted;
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
