// Locating a record by the beginning of a text field through the index that leads with that field,
// whatever order the cursor is in (the grid's type-ahead on its first column under a sort on another).
//
// Key-prefix rules:
//  (1) the answer is the plain search's: the first record of the order in force, among those the
//      cursor sees, whose field begins with the text (ASCII letters in either case when case is
//      ignored, as the engines' LIKE and lower() under a byte order fold them);
//  (2) under a byte-order index the spellings of the text that occur are found by following the
//      text a character at a time, each letter in both cases, one index probe per spelling kept;
//      under a collation that ignores case one range of the index holds them all;
//  (3) up to MaxCandidates records in those ranges are read through that index and the engine keeps
//      the first of them in the order in force; with more, or with no index to use, the order is
//      walked as before (so many matching records are met soon);
//  (4) nothing in the ranges answers "none" at once.
#include "TablePrivate.h"

#include <optional>

namespace {

// Spellings of the text followed at one time; a text whose letters occur in more spellings than
// this is left to the walk through the order.
constexpr int MaxSpellings = 32;
// Records that begin with the text and are compared in the order in force.
constexpr qint64 MaxCandidates = 5000;

bool isPrintableAscii(const QString& text)
{
    for (QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7e)
            return false;
    return !text.isEmpty();
}

// The texts that begin with prefix (printable ASCII) in byte order: [prefix, upper).
QString byteOrderUpper(const QString& prefix)
{
    // The last character raised by one ('~' gives DEL, 0x7f): every text that begins with the prefix
    // sorts below it.
    return prefix.chopped(1) + QChar(prefix.back().unicode() + 1);
}

} // namespace

std::optional<bool> Table::Private::seekKeyPrefix(int f, const QString& text, bool caseInsensitive,
                                                   const Clause& match)
{
    if (!isPrintableAscii(text))
        return std::nullopt;
    const FieldDef& def = dict.fields[f];
    const IndexDef* index = nullptr;
    for (const IndexDef& ix : dict.indexes)
        if (!ix.keys.isEmpty() && ix.keys.first().field.compare(def.name, Qt::CaseInsensitive) == 0) {
            index = &ix;
            break;
        }
    if (!index)
        return std::nullopt;
    const KeyCompare compare = index->keys.first().compare;
    const QString expr = columnExpr(f, compare);
    const QString range = expr + QStringLiteral(" >= ? AND ") + expr + QStringLiteral(" < ?");
    const bool pg = dialect().isPostgres();

    // The ranges of the index that hold the records beginning with the text.
    QList<QVariantList> bounds;
    if (compare != KeyCompare::Plain) {
        bounds << QVariantList{text, QString(text + QChar(0xFFFF))};
    } else {
        const QString probe = QStringLiteral("SELECT 1 FROM ") + quotedTable() + QStringLiteral(" WHERE ") + range
            + QStringLiteral(" LIMIT 1");
        QStringList spellings{QString()};
        for (QChar ch : text) {
            QList<QChar> forms{ch};
            if (caseInsensitive && ch.isLetter()) {
                forms = {ch.toUpper(), ch.toLower()};
            }
            QStringList next;
            for (const QString& s : std::as_const(spellings))
                for (QChar form : forms) {
                    const QString longer = s + form;
                    Statement query = run(probe, {longer, byteOrderUpper(longer)}, readFailText());
                    if (query.next())
                        next << longer;
                }
            if (next.isEmpty())
                return false;
            if (next.size() > MaxSpellings)
                return std::nullopt;
            spellings = next;
        }
        for (const QString& s : std::as_const(spellings))
            bounds << QVariantList{s, byteOrderUpper(s)};
    }

    // What the cursor sees, in one of the ranges, beginning with the text. A range of one spelling in
    // byte order holds nothing else, so the count leaves the test of the text out: an engine that
    // guessed from it that few rows match would read the whole range first.
    auto armWhere = [&](const QVariantList& b, bool sift) {
        Clause where = baseClause();
        where.add(range, b);
        if (sift)
            where.add(match);
        return where;
    };

    qint64 candidates = 0;
    for (const QVariantList& b : std::as_const(bounds)) {
        const Clause where = armWhere(b, compare != KeyCompare::Plain);
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM ") + quotedTable()
            + QStringLiteral(" WHERE ") + where.sql + QStringLiteral(" LIMIT ?) AS c");
        Statement query = run(sql, where.values + QVariantList{MaxCandidates + 1 - candidates}, readFailText());
        if (query.next())
            candidates += query.value(0).toLongLong();
        if (candidates > MaxCandidates)
            return std::nullopt;
    }
    if (candidates == 0)
        return false;

    // The first candidate in the order in force. Each arm reads its range through the field's index
    // (named on SQLite; on PostgreSQL the arms are planned apart from the order), so that no engine
    // walks the whole order to find a few records.
    QStringList columns{rid()};
    for (const OrderPart& p : order) {
        const QString column = SqlDialect::quote(dict.fields[p.field].name);
        if (!columns.contains(column))
            columns << column;
    }
    const QString from = pg ? QString() : QStringLiteral(" INDEXED BY ")
            + SqlDialect::quote(SqlDialect::physicalIndexName(tableName, index->name));
    QStringList arms;
    QVariantList values;
    for (const QVariantList& b : std::as_const(bounds)) {
        const Clause where = armWhere(b, true);
        arms << QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + quotedTable()
                + from + QStringLiteral(" WHERE ") + where.sql;
        values += where.values;
    }
    QString inner = arms.join(QStringLiteral(" UNION ALL "));
    if (pg)
        inner = QStringLiteral("SELECT * FROM (") + inner + QStringLiteral(") AS u OFFSET 0");
    const QString sql = QStringLiteral("SELECT ") + rid() + QStringLiteral(" FROM (") + inner + QStringLiteral(") AS c")
        + orderBy(false, false) + QStringLiteral(" LIMIT 1");
    qint64 first = -1;
    {
        Statement query = run(sql, values, readFailText());
        if (query.next())
            first = query.value(0).toLongLong();
    }
    Row row;
    if (first < 0 || !readByRowId(first, row, true))
        return false;
    dropBuffers();
    setCurrent(std::move(row));
    bof = eof = false;
    return true;
}
