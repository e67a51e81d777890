// Stores and settings exported on one data folder and imported on another, read back on both sides by the
// engine's own client (sqlite3 or psql); and the item file's records against the stored items.
#include "ExchangeFiles.h"
#include "ExchangeFixture.h"
#include "ExchangeLayouts.h"
#include "ItemFileReader.h"
#include "ScriptedDialogAnswerer.h"

#include <QTest>
#include <cmath>

using namespace Exchange;

namespace {

// The same SELECT text, built from the exchange layout by select() and column(), is run against
// two data folders, so a round trip is judged by the stored rows. storesAndSettings() gives
// folders A and B different contents, exports A, imports into B and compares the rows.
// itemFileAgainstStoredItems() fills items and transfer lines side by side, exports them, and
// works out the expected rounding from the stored columns itself. Both need the database checked
// for in initTestCase().
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A column as both clients print it alike: Booleans as 1 or 0, texts as the hexadecimal of their UTF-8.
QString column(const ExchangeFixture& f, const QString& name, FieldType type)
{
    // A NULL Boolean fails the WHEN and falls to ELSE, so it prints 0 like false.
    if (type == FieldType::Boolean)
        return QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(quoted(name));
    // Hexadecimal keeps line breaks, control characters and separators in a text from splitting
    // the client's output into extra rows or columns. SQLite's hex() gives capitals, hence
    // lower(): é is c3a9 on both engines.
    if (type == FieldType::ShortString || type == FieldType::BlobMemo)
        return f.postgres() ? QStringLiteral("encode(convert_to(COALESCE(%1, ''), 'UTF8'), 'hex')").arg(quoted(name))
                            : QStringLiteral("lower(hex(COALESCE(%1, '')))").arg(quoted(name));
    return QStringLiteral("COALESCE(%1, 0)").arg(quoted(name));
}

// Takes the fields of one source, in layout order. Each of them must exist in d, since the lookup
// result is used unchecked. The tail is appended as it stands, so it must be valid SQL with its
// own quoting.
QString select(const ExchangeFixture& f, const QList<ExchangeField>& fields, ValueSource source, const TableDictionary& d,
               const QString& tail = {})
{
    QStringList columns;
    for (const ExchangeField& field : fields)
        if (field.source == source)
            columns << column(f, field.field, d.field(field.field)->type);
    return QStringLiteral("SELECT %1 FROM %2 %3").arg(columns.join(u','), quoted(d.tableName), tail);
}

// Changes the current rows of the company and defaults tables, deriving most values from the seed
// so that two folders filled with different seeds differ before the import. With seed 3 the
// federal rate is 8.0 and GSTPSTTaxable false; with seed 8 they are 13.0 and true.
void fillSettings(TData& data, int seed)
{
    Table& company = *data.CmpFile;
    company.edit();
    company.setValue(KvelCmp::GSTNumber, QStringLiteral("GST%1").arg(seed));
    company.setValue(KvelCmp::PSTNumber, QString::fromUtf8("TVQ-é%1").arg(seed));
    company.setValue(KvelCmp::FedTaxRate, 5.0 + seed);
    company.setValue(KvelCmp::ProvTaxRate, 9.975);
    company.setValue(KvelCmp::GSTPSTTaxable, seed % 2 == 0);
    company.post();
    Table& defaults = *data.DefFile;
    defaults.edit();
    const TableDictionary d = KvelDef::dictionary();
    int n = seed;
    for (const ExchangeField& field : SettingsFileLayout()) {
        if (field.source != ValueSource::Defaults)
            continue;
        const FieldDef* def = d.field(field.field);
        // Counts only the Defaults fields, so neighbouring fields get different values and a swap
        // of two numbers shows. With seed 3 the first field sees n = 4.
        ++n;
        switch (def->type) {
        case FieldType::Boolean:
            defaults.setValue(field.field, n % 3 == 0);
            break;
        case FieldType::Double:
            // Both forms keep decimals that a rounding export would lose: n = 4 gives 5.6667 for
            // an AtLeastTwo field and 4.25 otherwise.
            defaults.setValue(field.field, field.form == ValueForm::AtLeastTwo ? 1.6667 + n : n + 0.25);
            break;
        case FieldType::ShortString:
            // Cut to the size in the dictionary so the value fits its column; a name that fills
            // the column loses the é.
            defaults.setValue(field.field, QString::fromUtf8("%1 é").arg(field.field).left(def->size));
            break;
        default:
            defaults.setValue(field.field, n % 100);
            break;
        }
    }
    defaults.post();
}

}  // namespace

class TstExchangeRoundTrip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void storesAndSettings();
    void itemFileAgainstStoredItems();
};

// Qt Test calls this before the other slots, and a skip here skips them too, so a machine without
// the test database reports a reason instead of failures.
void TstExchangeRoundTrip::initTestCase()
{
    if (const QString why = LoginTestDatabase::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QCoreApplication::setApplicationName(QStringLiteral("KvelLbl"));
}

void TstExchangeRoundTrip::storesAndSettings()
{
    ExchangeFixture a(QStringLiteral("Store A"));
    ExchangeFixture b(QStringLiteral("Store B"));
    a.addStore(0, QStringLiteral("Head Office"), QString::fromUtf8("café!"), QStringLiteral("Two\r\nlines"));
    // The escape \x01 ends before the w because w is no hexadecimal digit; a letter from a to f
    // there would become part of the escape.
    a.addStore(7, QString::fromUtf8("Succursale é"), QStringLiteral("p\x01w"));
    a.addStore(99, QStringLiteral("Last"), QString::fromUtf8("ÿÿÿÿÿÿÿÿÿÿÿÿ"));
    // Store 7 exists on both sides and must be overwritten, stores 0 and 99 must be added, and
    // store 5 must survive.
    b.addStore(7, QStringLiteral("Old seventh"), QStringLiteral("old"));
    b.addStore(5, QStringLiteral("Only in B"));
    fillSettings(*a.data, 3);
    fillSettings(*b.data, 8);

    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QVERIFY(ExportStores(*a.data, a.exportDir()));
    QVERIFY(ExportSettings(*a.data, a.exportDir()));
    // Answers are queued before the imports run, because each call returns only after its
    // questions are answered.
    user.press('O').press('O');
    QVERIFY(ImportStores(*b.data, a.exportDir()));
    QVERIFY(ImportSettings(*b.data, a.exportDir()));
    QCOMPARE(user.unexpected(), 0);

    const TableDictionary stores = KvelStr::dictionary();
    // The text built for A is also run on B, which works because both folders use the same engine.
    // ORDER BY makes the row order comparable, and store 5 is left out because A lacks it.
    const QString carried = select(a, StoreFileLayout(), ValueSource::Store, stores,
                                   QStringLiteral("WHERE \"StoreNo\" IN (0, 7, 99) ORDER BY \"StoreNo\""));
    // Without this count, two empty results would compare equal below.
    QCOMPARE(a.query(carried).size(), 3);
    QCOMPARE(b.query(carried), a.query(carried));
    // The store only B had stays, and B's switches of store 7 are its own.
    QCOMPARE(b.value(QStringLiteral("SELECT \"StoreName\" FROM \"KvelStr\" WHERE \"StoreNo\" = 5")), QStringLiteral("Only in B"));
    QCOMPARE(b.value(QStringLiteral("SELECT COUNT(*) FROM \"KvelStr\"")), QStringLiteral("4"));

    const QString company = select(a, SettingsFileLayout(), ValueSource::Company, KvelCmp::dictionary());
    const QString defaults = select(a, SettingsFileLayout(), ValueSource::Defaults, KvelDef::dictionary());
    QCOMPARE(b.query(company), a.query(company));
    QCOMPARE(b.query(defaults), a.query(defaults));
    // The rate must come back with its third decimal; the bars are the client's column separators,
    // so 19.975 or 9.9750 would not match.
    QVERIFY(a.value(company).contains(QStringLiteral("|9.975|")));
}

void TstExchangeRoundTrip::itemFileAgainstStoredItems()
{
    ExchangeFixture a;
    Table& items = *a.data->ItmFile;
    TableDictionary lineDictionary;
    lineDictionary.tableName = QStringLiteral("Lines");
    lineDictionary.fields = {
        FieldDef {.name = QStringLiteral("ItemCode"), .type = FieldType::ShortString, .size = 15},
        FieldDef {.name = QStringLiteral("Cost"), .type = FieldType::Currency, .size = 16},
        FieldDef {.name = QStringLiteral("Quantity"), .type = FieldType::Int32, .size = 10},
    };
    // The lines live in the temporary database. Name and field definitions must be set before
    // createTable(), and the table must exist before open().
    Table lines(a.data->dbTmp.get());
    lines.setTableName(QStringLiteral("Lines"));
    lines.setFieldDefs(lineDictionary);
    lines.createTable();
    lines.open();
    for (int i = 0; i < 300; ++i) {
        // i = 17 gives C0-0017, which sorts before C1-0001, so the codes are not in the order of
        // appending. The stored rows are therefore read by RecID.
        const QString code = QStringLiteral("C%1-%2").arg(i % 17).arg(i, 4, 10, QLatin1Char('0'));
        items.append();
        items.setValue(KvelItm::Code, code);
        items.setValue(KvelItm::Description1, QString::fromUtf8("Article %1 à").arg(i));
        // Raw units are ten-thousandths, so i = 1 is 1.2345. Multiples of ten end in 50 and so hit
        // the exact half that the rounding below has to settle.
        items.setValue(KvelItm::RegularPrice, QVariant::fromValue(Currency::fromRaw(i * 12345)));
        items.setValue(KvelItm::MinimumQty, i * 0.75);
        items.setValue(KvelItm::Weight, i / 7.0);
        // Every third item has no date, which covers NULL in the database and an empty date in the
        // file.
        items.setValue(KvelItm::SaleStart, i % 3 ? QVariant(QDate(2020, 1, 1).addDays(i)) : QVariant());
        items.setValue(KvelItm::GSTTaxable, i % 2 == 0);
        items.setValue(KvelItm::AddDescription(12), QStringLiteral("D%1").arg(i));
        items.post();
        lines.append();
        lines.setValue(QStringLiteral("ItemCode"), code);
        lines.setValue(QStringLiteral("Cost"), QVariant::fromValue(Currency::fromRaw(i * 111)));
        // Quantities run from -100 to 199, so negative and zero lines must also produce a record.
        lines.setValue(QStringLiteral("Quantity"), i - 100);
        lines.post();
    }
    ScriptedDialogAnswerer user;
    QVERIFY(ExportTransferItems(*a.data, lines, 12, a.exportDir()));
    const ItemFile file = ReadItemFile(a.file(QStringLiteral("ItemExp.d12")));
    QCOMPARE(file.records.size(), 300);

    // The stored rows, as the engine's client prints them, in the lines' order (the codes sort alike).
    const QStringList stored = a.query(QStringLiteral(
        "SELECT \"Code\", \"RegularPrice\", \"MinimumQty\", \"Weight\", COALESCE(CAST(\"SaleStart\" AS TEXT), ''), "
        "CASE WHEN \"GSTTaxable\" THEN 1 ELSE 0 END, \"AddDescription12\" FROM \"KvelItm\" ORDER BY \"RecID\""));
    QCOMPARE(stored.size(), 300);
    const QList<ExchangeField>& layout = ItemFileLayout();
    // A record's values stand at the same positions as the layout's fields. The source is checked
    // as well as the name, so a field of another source is not taken for the item's. A name that
    // is not found gives an invalid QVariant, which converts to an empty text, 0 or false.
    const auto at = [&](const QVariantList& record, const char* name) {
        for (int i = 0; i < layout.size(); ++i)
            if (layout.at(i).field == QLatin1String(name) && layout.at(i).source == ValueSource::Item)
                return record.at(i);
        return QVariant();
    };
    for (int i = 0; i < 300; ++i) {
        // Splitting on the bar is sound because none of the selected values contains one. Empty
        // parts are kept, so a missing date does not shift the columns after it.
        const QStringList row = stored.at(i).split(u'|');
        const QVariantList& record = file.records.at(i);
        QCOMPARE(record.at(0).toInt(), i - 100);
        QCOMPARE(at(record, KvelItm::Code).toString(), row.at(0));
        // Money at two decimals (stored in ten-thousandths), halves to even.
        const qint64 raw = row.at(1).toLongLong();
        qint64 cents = raw / 100;
        const qint64 rest = raw % 100;
        // For i = 10 the raw value 123450 gives 1234 cents and rest 50; 1234 is even and stays,
        // 12.34. For i = 30, 370350 gives 3703 and rest 50; 3703 is odd and becomes 3704.
        if (rest > 50 || (rest == 50 && cents % 2 != 0))
            ++cents;
        QCOMPARE(at(record, KvelItm::RegularPrice).value<Currency>(), Currency::fromCents(cents));
        // nearbyint() rounds halves to even in the default mode: 1.5 becomes 2 and 4.5 becomes 4.
        QCOMPARE(at(record, KvelItm::MinimumQty).toDouble(), std::nearbyint(row.at(2).toDouble()));
        QCOMPARE(at(record, KvelItm::Weight).toDouble(), QString::number(row.at(3).toDouble(), 'f', 2).toDouble());
        // A missing date is an empty text here and parses to an invalid QDate, which equals the
        // invalid date read from the file.
        QCOMPARE(at(record, KvelItm::SaleStart).toDate(), QDate::fromString(row.at(4), Qt::ISODate));
        QCOMPARE(at(record, KvelItm::GSTTaxable).toBool(), row.at(5) == QLatin1String("1"));
        QCOMPARE(at(record, KvelItm::AddDescription(12).toLatin1().constData()).toString(), row.at(6));
    }
}

QTEST_GUILESS_MAIN(TstExchangeRoundTrip)
#include "tst_exchange_roundtrip.moc"
