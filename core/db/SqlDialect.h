// Everything that differs between the two engines, in one place: column types, identifier quoting,
// collation clauses, the hidden row id, the text of statements that only one engine spells its way,
// and the conversion of field values to their stored form and back.
//
// Stored forms (the same meaning on both engines; see Database.h, storage rules):
//  (1) Boolean: SQLite 0/1, PostgreSQL BOOLEAN;
//  (2) the integer types: 64-bit integers; Double: a double;
//  (3) Currency: the 64-bit count of ten-thousandths;
//  (4) Date, Time, DateTime: SQLite ISO texts "yyyy-MM-dd", "HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss.zzz"
//      (they sort as the values do); PostgreSQL DATE, TIME(3), TIMESTAMP(3) without time zone;
//  (5) ShortString: cut to its size in characters; BlobMemo text; BlobGraphic bytes.
#pragma once

#include "Database.h"
#include "Dictionary.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include "Currency.h"

Q_DECLARE_METATYPE(Currency)

class QSqlError;

class SqlDialect {
public:
    explicit SqlDialect(DatabaseEngine engine) : m_engine(engine) {}

    DatabaseEngine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == DatabaseEngine::PostgreSQL; }

    // The hidden row id column of every table.
    static QString rowIdColumn() { return QStringLiteral("_rid"); }

    // An identifier in double quotes, inner quotes doubled.
    static QString quote(const QString& identifier);

    // The column type of a field ("VARCHAR(20)", "BIGINT", ...), without collation or constraints.
    QString columnType(const FieldDef& field) const;
    // The whole column definition: quoted name, type, collation, NOT NULL for a required field and the
    // constant default.
    QString columnDefinition(const FieldDef& field) const;
    // The row id column definition that starts every table.
    QString rowIdDefinition() const;
    // The DEFAULT literal of a field's constant default; empty when it has none.
    QString defaultLiteral(const FieldDef& field) const;

    // The collation names under which both engines know the compare kinds; empty for Plain.
    static QString collationName(KeyCompare compare);
    // " COLLATE kvel_nocase" for the text compare kinds, "" for Plain (texts are stored byte-ordered).
    static QString collate(KeyCompare compare);
    // What makes an ascending key put nulls first as SQLite does: " NULLS FIRST" on PostgreSQL.
    QString nullsFirst() const;
    // One key column of an index or ORDER BY: quoted field, the collation when the field is text, and
    // the null order.
    QString keyColumn(const FieldDef& field, KeyCompare compare) const;
    // A field in a SELECT list, read so that fromStorage() gets it exactly (PostgreSQL time stamps as
    // text: the driver would read them in the local zone).
    QString selectColumn(const FieldDef& field) const;
    // The stored name of an index of a table: "Table$Index name" (index names are only unique within
    // their table), or a digest of it where that would pass the engines' identifier length.
    static QString physicalIndexName(const QString& tableName, const QString& indexName);

    // SELECT ... FOR UPDATE locks rows on PostgreSQL; SQLite has no row locks (a writer holds the file).
    bool supportsForUpdate() const { return isPostgres(); }
    QString forUpdate() const { return isPostgres() ? QStringLiteral(" FOR UPDATE") : QString(); }
    // Both engines give the new row id back with this suffix on INSERT.
    static QString returningRowId() { return QStringLiteral(" RETURNING \"_rid\""); }

    // A unique key refused the row (SQLite constraint codes, PostgreSQL SQLSTATE 23505).
    bool isUniqueViolation(const QSqlError& error) const;

    // A field value (typed as Field::value documents; null is an invalid QVariant) in the form bound
    // for the column, and a column value read back in the field's type. Both are cheap per value.
    // DateTime values are wall-clock times without a zone: their date and time are stored, and read
    // back in local time, or on the UTC clock for a time that does not exist locally (the hour skipped
    // when the clocks go forward), so that every stored value comes back with its date and time.
    QVariant toStorage(const FieldDef& field, const QVariant& value) const;
    QVariant fromStorage(const FieldDef& field, const QVariant& stored) const;

    // A text cut to at most size characters (code points, as both engines count them).
    static QString cutText(const QString& text, int size);

    static bool isText(FieldType type) { return type == FieldType::ShortString || type == FieldType::BlobMemo; }
    static bool isInteger(FieldType type);

private:
    DatabaseEngine m_engine;
};
