// A fresh database for the tests of the master-file windows of the inventory, on the engine the test is
// built for (SQLite, or the PostgreSQL test cluster for the _pg executables), with the defaults record,
// the active user and the tracker those windows write to, and the engine's own client to read rows back.
#pragma once

#include "../core/login/LoginTestDatabase.h"
#include "Tracker.h"

#include <QTest>

inline std::unique_ptr<Table> OpenTestTable(Database& db, const char* table, const char* index = SequentialAccessIndex)
{
    return OpenTable(db, QString::fromLatin1(table), QString::fromLatin1(index), true);
}

inline void AddTestRow(Table& t, const QVariantMap& values)
{
    t.append();
    for (auto it = values.begin(); it != values.end(); ++it)
        t.setValue(it.key(), it.value());
    t.post();
}

class InventoryTestDatabase {
public:
    // Creates the tables given besides the defaults, users and tracker tables; one defaults record with
    // "UpdateTracker" as tracking says and the values given, and the user "ADMIN".
    InventoryTestDatabase(const QList<TableDictionary>& tables, bool tracking, const QVariantMap& defaultsValues = {})
    {
        Database& db = *base.db;
        for (const TableDictionary& dict : tables)
            db.createTable(dict);
        for (const auto& dict : {KvelDef::dictionary(), KvelUsr::dictionary(), KvelTrk::dictionary()})
            db.createTable(dict);
        defaults = OpenTestTable(db, KvelDef::TableName);
        QVariantMap values = defaultsValues;
        values.insert(KvelDef::UpdateTracker, tracking);
        AddTestRow(*defaults, values);
        users = OpenTestTable(db, KvelUsr::TableName);
        AddTestRow(*users, {{KvelUsr::UserName, "ADMIN"}});
        tracker = OpenTestTable(db, KvelTrk::TableName);
    }

    TrackerTables trackerTables() const { return {.defaults = defaults.get(), .users = users.get(), .tracker = tracker.get()}; }
    QStringList trackerRows() const
    {
        return base.query(QStringLiteral("SELECT \"Code\", \"Reference\", \"Description\" FROM \"KvelTrk\" ORDER BY \"TransNo\""));
    }

    LoginTestDatabase base;
    std::unique_ptr<Table> defaults, users, tracker;
};

// Skips a test whose engine is not there (the _pg executables without a cluster).
#define SKIP_WITHOUT_TEST_ENGINE()                                                                  \
    do {                                                                                           \
        if (const QString why = LoginTestDatabase::unavailable(); !why.isEmpty())                  \
            QSKIP(qPrintable(why));                                                                \
    } while (false)
