// The shared benchmark item file.
#include "BenchItemFile.h"

#include "Database.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The stored value of field f in item number i (an SQL expression over i), as the cursor stores it.
QString generated(const FieldDef& f, bool postgres)
{
    // Each expression depends on i alone, so two tables of the same size hold the same values. The
    // moduli keep small types in range: i % 100 stops at 99, which fits a signed byte, and i %
    // 5000 at 4999, which fits 16 bits.
    switch (f.type) {
    case FieldType::Boolean:
        return postgres ? QStringLiteral("(i % 2) = 1") : QStringLiteral("i % 2");
    case FieldType::Byte:
    case FieldType::Int8:
        return QStringLiteral("i % 100");
    case FieldType::Int16:
    case FieldType::Int32:
        return QStringLiteral("i % 5000");
    case FieldType::AutoInc:
        return QStringLiteral("i");
    case FieldType::Double:
        // The 8.0 makes the division fractional: item 3 gives 0.375, where 3 / 8 in integers would
        // give 0.
        return QStringLiteral("(i % 100000) / 8.0");
    case FieldType::Currency:
        return QStringLiteral("(i % 100000) * 2500");
    case FieldType::Date:
        // PostgreSQL has no operator for date plus bigint, hence the cast. The dates span 2000
        // days, up to 2025-06-22.
        return postgres ? QStringLiteral("DATE '2020-01-01' + (i % 2000)::integer")
                        : QStringLiteral("date('2020-01-01', '+' || (i % 2000) || ' days')");
    case FieldType::Time:
        return postgres ? QStringLiteral("TIME '13:45:30'") : QStringLiteral("'13:45:30.000'");
    case FieldType::DateTime:
        return postgres ? QStringLiteral("TIMESTAMP '2024-05-06 07:08:09'") : QStringLiteral("'2024-05-06 07:08:09.000'");
    case FieldType::ShortString:
        if (f.name.compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0)
            return postgres ? QStringLiteral("'I' || lpad(i::text, 8, '0')") : QStringLiteral("printf('I%08d', i)");
        return QStringLiteral("substr('Item ' || i || ' \"quoted\", with a comma and more words', 1, %1)").arg(f.size);
    case FieldType::BlobMemo:
        return QStringLiteral("'Notes of item ' || i");
    case FieldType::BlobGraphic:
        return QStringLiteral("NULL");
    }
    return QStringLiteral("NULL");
}

} // namespace

void MakeBenchItemFile(Database& db, qint64 rows)
{
    const bool postgres = db.engine() == DatabaseEngine::PostgreSQL;
    const TableDictionary items = KvelItm::dictionary();
    if (db.tableExists(QString::fromLatin1(KvelItm::TableName)))
        db.dropTable(QString::fromLatin1(KvelItm::TableName));
    // Drop and create come before the transaction below, so a failed fill rolls back the insert
    // but does not bring the earlier table back.
    db.createTable(items);
    QStringList names, values;
    for (const FieldDef& f : items.fields) {
        // Both lists grow in dictionary order; the insert pairs the n-th name with the n-th
        // expression.
        names << SqlDialect::quote(f.name);
        values << generated(f, postgres);
    }
    const QString sql = postgres
        ? QStringLiteral("INSERT INTO \"KvelItm\" (%2) SELECT %3 FROM generate_series(1, %1::bigint) AS n(i)")
        : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                         "INSERT INTO \"KvelItm\" (%2) SELECT %3 FROM n");
    QSqlQuery q(db.connection());
    db.startTransaction();
    // Names and values go in by one arg call, which does not scan inserted text for markers again,
    // so the %08 in the SQLite code expression survives.
    if (!q.exec(sql.arg(rows).arg(names.join(u','), values.join(u',')))) {
        db.rollback();
        throw EDatabaseError(QStringLiteral("cannot fill the item table: ") + q.lastError().text());
    }
    db.commit();
}
