// A fresh database for each log-in test, on the engine the test executable was built for (SQLite in a
// temporary data folder, or a new database on the PostgreSQL test cluster), and the engine's own
// command-line client (sqlite3 or psql) to read back what was stored; and a company record with the
// version stamps a test needs.
#pragma once

#include "Database.h"
#include "Schema.h"
#include "Table.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class LoginTestDatabase {
public:
    static bool postgres()
    {
#ifdef KVEL_TEST_PG
        return true;
#else
        return false;
#endif
    }
    // Why the engine cannot be used here; empty when it can.
    static QString unavailable()
    {
        if (postgres() && qEnvironmentVariableIsEmpty("KVEL_PG_PORT"))
            return QStringLiteral("No PostgreSQL test cluster (KVEL_PG_PORT is not set); tools/test.sh starts one");
        return {};
    }

    LoginTestDatabase()
    {
        static int serial = 0;
        if (postgres()) {
            m_name = QStringLiteral("kvel_login_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
            psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(m_name));
            m_spec = ConnectionSpec::server(QString::fromLocal8Bit(qgetenv("KVEL_PG_HOST")),
                quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), m_name);
        } else {
            m_spec = ConnectionSpec::embedded(m_dir.path() + QStringLiteral("/Dta"));
        }
        db = std::make_unique<Database>(m_spec);
    }

    ~LoginTestDatabase()
    {
        db.reset();
        if (postgres())
            psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE)").arg(m_name));
    }

    const ConnectionSpec& spec() const
    {
        return m_spec;
    }

    // Rows of a query run by the engine's client, the columns of a row joined by '|'. Booleans should be
    // selected as numbers (CASE WHEN f THEN 1 ELSE 0 END) so that both clients print them alike; a whole
    // floating-point number is shown without its ".0", as psql shows it.
    QStringList query(const QString& sql) const
    {
        static const QRegularExpression wholeFloat(QStringLiteral("(^|\\|)(-?\\d+)\\.0(?=\\||$)"));
        const QString out = postgres()
            ? psql(m_name, sql)
            : run(QStringLiteral("sqlite3"),
                { QStringLiteral("-batch"), QStringLiteral("-separator"), QStringLiteral("|"),
                    m_dir.path() + QStringLiteral("/Dta/Kvel.db"), sql },
                {});
        QStringList rows = out.split(u'\n', Qt::SkipEmptyParts);
        for (QString& row : rows) {
            while (row.contains(wholeFloat))
                row.replace(wholeFloat, QStringLiteral("\\1\\2"));
        }
        return rows;
    }

    // The one value of a one-row, one-column query.
    QString value(const QString& sql) const
    {
        const QStringList rows = query(sql);
        return rows.size() == 1 ? rows.first() : QStringLiteral("<%1 rows>").arg(rows.size());
    }

    std::unique_ptr<Database> db;

private:
    static QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env)
    {
        QProcess p;
        if (!env.isEmpty())
            p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qWarning() << program << args << "failed:" << p.readAllStandardError();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString psql(const QString& database, const QString& sql) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("47modrun"));
        return run(QStringLiteral("psql"),
            { QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-q"),
                QStringLiteral("-F"), QStringLiteral("|"), QStringLiteral("-h"),
                QString::fromLocal8Bit(qgetenv("KVEL_PG_HOST")), QStringLiteral("-p"),
                QString::fromLocal8Bit(qgetenv("KVEL_PG_PORT")), QStringLiteral("-U"), QStringLiteral("admin"),
                QStringLiteral("-d"), database, QStringLiteral("-c"), sql },
            env);
    }

    QTemporaryDir m_dir;
    QString m_name;
    ConnectionSpec m_spec;
};

// Stores the company record "Shop" with the given data version and, when given, program version (else
// the field's default), making the company table first where the database has none.
inline void storeCompany(Database& db, double dataVersion, std::optional<double> progVersion = std::nullopt)
{
    if (!db.tableExists(KvelCmp::TableName))
        db.createTable(KvelCmp::dictionary());
    Table company(&db);
    company.setTableName(KvelCmp::TableName);
    company.open();
    company.insert();
    company.setValue(KvelCmp::CompanyName, QStringLiteral("Shop"));
    company.setValue(KvelCmp::DataVersion, dataVersion);
    if (progVersion)
        company.setValue(KvelCmp::ProgVersion, *progVersion);
    company.post();
}
