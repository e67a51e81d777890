// A fresh database for each log-in test, on the engine the test executable was built for (SQLite in a
// temporary data folder, or a new database on the PostgreSQL test cluster), and the engine's own
// command-line client (sqlite3 or psql) to read back what was stored; and a company record with the
// version stamps a test needs.
#pragma once

#include "Database.h"
#include "DatabaseClients.h"
#include "Schema.h"
#include "Table.h"
#include "TestCluster.h"
#include "TestEngine.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

class LoginTestDatabase {
public:
    static bool postgres()
    {
        return TestOnPostgres();
    }
    // Why the engine cannot be used here; empty when it can.
    static QString unavailable()
    {
        return postgres() ? TestCluster::unavailable() : QString();
    }

    LoginTestDatabase()
    {
        static int serial = 0;
        if (postgres()) {
            m_name = QStringLiteral("kvel_login_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
            if (const QString failure = TestCluster::recreateDatabase(m_name); !failure.isEmpty())
                QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
            m_spec = ConnectionSpec::server(TestCluster::host(), TestCluster::port(), m_name);
        } else {
            m_spec = ConnectionSpec::embedded(m_dir.path() + QStringLiteral("/Dta"));
        }
        db = std::make_unique<Database>(m_spec);
    }

    ~LoginTestDatabase()
    {
        db.reset();
        if (postgres())
            TestCluster::dropDatabase(m_name);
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
        QStringList rows = postgres() ? DatabaseClients::psql(m_name, sql)
                                      : DatabaseClients::sqlite(m_dir.path() + QStringLiteral("/Dta/Kvel.db"), sql);
        for (QString& row : rows) {
            while (row.contains(wholeFloat))
                row.replace(wholeFloat, QStringLiteral("\\1\\2"));
        }
        return rows;
    }

    // The one value of a one-row, one-column query.
    QString value(const QString& sql) const
    {
        return DatabaseClients::single(query(sql));
    }

    std::unique_ptr<Database> db;

private:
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
