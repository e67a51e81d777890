// Shared set-up of the cursor tests: a connection of each kind (SQLite file, SQLite in memory,
// PostgreSQL from the test cluster) and small tables made from dictionaries under unique names.
#pragma once

#include "Database.h"
#include "Table.h"
#include "TestCluster.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

enum class Backend { SqliteFile, SqliteMemory, Postgres };
Q_DECLARE_METATYPE(Backend)

inline ConnectionSpec postgresSpec()
{
    return ConnectionSpec::server(TestCluster::host(), TestCluster::port(), QStringLiteral("KLBL"));
}

// One connection for a test function, dropping the tables it made when it goes.
class TestDatabase {
public:
    explicit TestDatabase(Backend backend)
    {
        switch (backend) {
        case Backend::SqliteFile:
            m_db = std::make_unique<Database>(ConnectionSpec::embedded(m_dir.path()));
            break;
        case Backend::SqliteMemory:
            m_db = std::make_unique<Database>(ConnectionSpec::memory());
            break;
        case Backend::Postgres:
            m_db = std::make_unique<Database>(postgresSpec());
            break;
        }
    }
    ~TestDatabase()
    {
        if (m_db->inTransaction())
            m_db->rollback();
        for (const QString& t : m_made)
            if (m_db->tableExists(t))
                m_db->dropTable(t);
    }

    Database& db() { return *m_db; }

    // Creates the dictionary's table under a name no other test uses at the same time.
    QString create(const TableDictionary& dict)
    {
        static int serial = 0;
        const QString name = QStringLiteral("t%1_%2_%3")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++serial)
                                 .arg(dict.tableName.toLower());
        m_db->createTable(dict, name);
        m_made << name;
        return name;
    }

    std::unique_ptr<Table> open(const QString& name, const QString& index)
    {
        auto t = std::make_unique<Table>(m_db.get());
        t->setTableName(name);
        t->setIndexName(index);
        t->open();
        return t;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    QStringList m_made;
};

// Adds the backend column and one row per backend for each case the caller adds through addCase.
inline void addBackendColumn()
{
    QTest::addColumn<Backend>("backend");
}

inline QList<std::pair<const char*, Backend>> backends()
{
    return {{"sqlite file", Backend::SqliteFile},
            {"sqlite memory", Backend::SqliteMemory},
            {"postgres", Backend::Postgres}};
}

// Skips a PostgreSQL row when no cluster runs.
#define SKIP_WITHOUT_BACKEND(backend)                                                              \
    do {                                                                                           \
        if ((backend) == Backend::Postgres)                                                        \
            KVEL_REQUIRE_CLUSTER();                                                                \
    } while (false)
