// A data folder for the exchange tests: a fresh database (SQLite in a temporary folder, or a database on
// the PostgreSQL test cluster) with the company, defaults, stores and items tables, a TData connected to
// it with those cursors open, an export folder, and the engine's own client to read back what is stored.
#pragma once

#include "../login/LoginTestDatabase.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TData.h"
#include "dUtils06.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

class ExchangeFixture {
public:
    explicit ExchangeFixture(const QString& location = QStringLiteral("Main Street"))
    {
        data = std::make_unique<TData>();
        data->connect(m_db.spec());
        for (const TableDictionary& d :
             {KvelCmp::dictionary(), KvelDef::dictionary(), KvelStr::dictionary(), KvelItm::dictionary()})
            data->dbKvel->createTable(d);
        for (Table* t : {data->CmpFile, data->DefFile, data->StrFile, data->ItmFile})
            t->open();
        data->CmpFile->insert();
        data->CmpFile->setValue(KvelCmp::CompanyName, QStringLiteral("Shop"));
        data->CmpFile->setValue(KvelCmp::Location, location);
        data->CmpFile->post();
        data->DefFile->insert();
        data->DefFile->post();
    }

    ~ExchangeFixture() { data.reset(); }

    // Rows of a query through the engine's client (sqlite3 or psql), columns joined by '|'.
    QStringList query(const QString& sql) const { return m_db.query(sql); }
    QString value(const QString& sql) const { return m_db.value(sql); }
    bool postgres() const { return LoginTestDatabase::postgres(); }

    QString exportDir() const { return m_folder.path(); }
    QString file(const QString& name) const { return m_folder.filePath(name); }

    void addStore(int storeNo, const QString& name, const QString& password = {}, const QString& notes = {})
    {
        Table& s = *data->StrFile;
        s.append();
        s.setValue(KvelStr::StoreNo, storeNo);
        s.setValue(KvelStr::StoreName, name);
        s.setValue(KvelStr::StoreIP, QStringLiteral("10.0.0.%1").arg(storeNo));
        s.setValue(KvelStr::Telephone, QStringLiteral("514555%1").arg(storeNo, 4, 10, QLatin1Char('0')));
        s.setValue(KvelStr::PriceCode, storeNo % 4);
        s.setValue(KvelStr::Password, password);
        s.setValue(KvelStr::StoreNotes, notes);
        s.setValue(KvelStr::RemItems, true);
        s.post();
    }

    std::unique_ptr<TData> data;

private:
    LoginTestDatabase m_db;
    QTemporaryDir m_folder;
};

inline QByteArray fileBytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}
