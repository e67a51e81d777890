// A fresh program database for each item test: the data module connected to SQLite in a temporary
// folder or to a database of its own on the test cluster (run as its _pg twin), every table of
// the variant made by the log-in's verification, and the engine's own client to read back what the item
// file stored.
#pragma once

#include "../../core/db/DbTestFixture.h"

#include "DatabaseVerifier.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "ScriptedDialogAnswerer.h"
#include "TData.h"
#include "Table.h"

#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace ItemTest {

// The data module's cursors by component name, as the log-in knows them.
inline TableComponents components(TData& d)
{
    return [&d](std::string_view name) -> Table* {
        const struct {
            std::string_view name;
            Table* TData::*member;
        } tables[] = {
            { "VYRTrk", &TData::VYRTrk }, { "CmpFile", &TData::CmpFile }, { "DefFile", &TData::DefFile },
            { "UsrFile", &TData::UsrFile }, { "TimFile", &TData::TimFile }, { "StrFile", &TData::StrFile },
            { "CusFile", &TData::CusFile }, { "ClbFile", &TData::ClbFile }, { "VenFile", &TData::VenFile },
            { "SlbFile", &TData::SlbFile }, { "ItmFile", &TData::ItmFile }, { "IcTrn", &TData::IcTrn },
            { "IlbFile", &TData::IlbFile }, { "CatFile", &TData::CatFile }, { "DesFile", &TData::DesFile },
            { "LayFile", &TData::LayFile }, { "LydFile", &TData::LydFile }, { "CdtFile", &TData::CdtFile },
            { "RepFile", &TData::RepFile }, { "RlbFile", &TData::RlbFile }, { "SalFile", &TData::SalFile },
            { "SldFile", &TData::SldFile }, { "PosFile", &TData::PosFile }, { "PodFile", &TData::PodFile },
            { "InvFile", &TData::InvFile }, { "IndFile", &TData::IndFile },
        };
        for (const auto& t : tables)
            if (t.name == name)
                return d.*t.member;
        return nullptr;
    };
}

// The program's data on a fresh database, verified for a variant as the log-in does it.
class ItemDatabase {
public:
    // Empty when ready; sets skip when the engine is not there.
    QString create(int variant, bool* skip)
    {
        const QString why = m_fixture.reset(skip);
        if (*skip || !why.isEmpty())
            return why;
        data = std::make_unique<TData>();
        data->connect(m_fixture.spec());
        ScriptedDialogAnswerer user;
        user.press(u'A');
        VerificationFlags flags;
        DatabaseVerifier verifier(*data->dbKvel, components(*data), variant, flags);
        if (!verifier.Verify())
            return QStringLiteral("the verification refused the new database");
        // Tables the variant does not check are made all the same, so every variant's cursors open.
        for (const char* table : { KvelCat::TableName, KvelDes::TableName, KvelLyd::TableName, KvelPod::TableName,
                 KvelTrk::TableName, KvelSup::TableName })
            if (!data->dbKvel->tableExists(QLatin1String(table)))
                data->dbKvel->createTable(*GetTableDictionary(QLatin1String(table)));
        for (Table* t : { data->DefFile, data->UsrFile })
            if (!t->active())
                t->open();
        data->UsrFile->first();
        data->DefFile->first();
        for (const FieldDef& field : data->DefFile->dictionary().fields)
            m_defaults.insert(field.name, data->DefFile->value(field.name));
        return {};
    }

    // Back to the database as created, for the next case: the item tables emptied, the defaults
    // record as the log-in wrote it, no failure injected.
    void clean()
    {
        Database& db = *data->dbKvel;
        for (const char* table : { KvelItm::TableName, KvelItr::TableName, KvelCat::TableName, KvelDes::TableName,
                 KvelTrk::TableName, KvelLyd::TableName, KvelPod::TableName, KvelSup::TableName }) {
            const QString name = QLatin1String(table);
            DbTest::run(db, QStringLiteral("DROP TRIGGER IF EXISTS fail_%1%2").arg(name,
                DbTest::Engine == DatabaseEngine::SQLite ? QString() : QStringLiteral(" ON \"%1\"").arg(name)));
            db.emptyTable(name);
        }
        QVariantMap defaults = m_defaults;
        defaults.remove(QStringLiteral("RecID"));
        setDefaults(defaults);
        data->UsrFile->first();
        data->UsrFile->edit();
        for (const FieldDef& field : data->UsrFile->dictionary().fields)
            if (field.type == FieldType::Boolean)
                data->UsrFile->setValue(field.name, true);
        data->UsrFile->post();
        SaveConfirmed = false;
        AutoPosting = false;
    }

    // Rows of a query run by the engine's own client, columns joined by '|'; a whole floating-point
    // number without its ".0", as psql shows it.
    QStringList client(const QString& sql) const
    {
        static const QRegularExpression wholeFloat(QStringLiteral("(^|\\|)(-?\\d+)\\.0(?=\\||$)"));
        QStringList rows = m_fixture.client(sql);
        for (QString& row : rows)
            while (row.contains(wholeFloat))
                row.replace(wholeFloat, QStringLiteral("\\1\\2"));
        return rows;
    }
    QString one(const QString& sql) const
    {
        const QStringList rows = client(sql);
        return rows.size() == 1 ? rows.first() : QStringLiteral("<%1 rows>").arg(rows.size());
    }
    QString from(const char* table) const { return DbTest::from(QLatin1String(table)); }
    const DbTest::Fixture& fixture() const { return m_fixture; }

    // Sets fields of the defaults record.
    void setDefaults(const QVariantMap& values)
    {
        Table& d = *data->DefFile;
        d.first();
        d.edit();
        for (auto it = values.begin(); it != values.end(); ++it)
            d.setValue(it.key(), it.value());
        d.post();
    }

    // Adds a record to a table of the program's database.
    void add(const char* table, const QVariantMap& values)
    {
        auto t = OpenTable(*data->dbKvel, QLatin1String(table), QLatin1String(SequentialAccessIndex), true);
        t->append();
        for (auto it = values.begin(); it != values.end(); ++it)
            t->setValue(it.key(), it.value());
        t->post();
    }

    // Makes every insert into table fail, as a full disc or a refused write would.
    void failInserts(const char* table)
    {
        const QString name = QLatin1String(table);
        if (DbTest::Engine == DatabaseEngine::SQLite) {
            QVERIFY(DbTest::run(*data->dbKvel,
                QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT ON \"%1\" BEGIN SELECT RAISE(ABORT, 'disc full'); END")
                    .arg(name)));
        } else {
            QVERIFY(DbTest::run(*data->dbKvel,
                QStringLiteral("CREATE OR REPLACE FUNCTION fail_%1() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'disc full'; "
                               "END $$ LANGUAGE plpgsql")
                    .arg(name)));
            QVERIFY(DbTest::run(*data->dbKvel,
                QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT ON \"%1\" FOR EACH ROW EXECUTE FUNCTION fail_%1()")
                    .arg(name)));
        }
    }

    void stopFailing(const char* table)
    {
        const QString name = QLatin1String(table);
        QVERIFY(DbTest::run(*data->dbKvel, QStringLiteral("DROP TRIGGER fail_%1%2").arg(name,
            DbTest::Engine == DatabaseEngine::SQLite ? QString() : QStringLiteral(" ON \"%1\"").arg(name))));
    }

    std::unique_ptr<TData> data;

private:
    DbTest::Fixture m_fixture;
    QVariantMap m_defaults;
};

} // namespace ItemTest

#define ITEM_TEST_DATABASE(db, variant)                                                                 \
    do {                                                                                                \
        bool skip_ = false;                                                                             \
        const QString why_ = (db).create((variant), &skip_);                                            \
        if (skip_)                                                                                      \
            QSKIP(qPrintable(why_));                                                                    \
        QVERIFY2(why_.isEmpty(), qPrintable(why_));                                                     \
    } while (false)
