// The cursor's rows by number, for the grid model: blocks of rows in the cursor's order, the number of
// the current record and a move to a number.
//
// Every row met by number is remembered with its key and row id, and a block is read onwards or
// backwards from the nearest remembered row, from the start, or back from the end, whichever is
// nearest, so that scrolling costs the rows shown, not the rows above them. Under an order that no
// index serves each statement has to look at the whole table and sort the rows it skips, so there a
// very far row with no remembered row near it is first brought near: a row of a thin sample of the
// table (every Nth row id) taken at the wanted share of the order, whose number one count gives.
// Under an index a far block is read from the row next to it, found first by a reading of the key and
// row id alone (the server keeps an index of both beside every unique one for this).
//
// The number of a row met by key (a search, a locate) is counted from the nearer end of the order once
// the rows seen are counted: a thin sample of row ids tells on which side of the middle the row lies,
// and the rows before it, or the rows after it taken from the count seen, give its number exactly.
// A sample that guesses wrong costs time only.
#include "TablePrivate.h"

#include <algorithm>
#include <optional>

namespace {

// Rows farther than this from every known row are looked for from the end too.
constexpr qint64 NearRows = 2048;
// Under an order no index serves, rows farther than this are reached through a sampled row: below it
// the engine's sort of the rows skipped costs less than the sample and its count.
constexpr qint64 SortedRows = 100000;
// About this many rows make the sample; a row read from the sampled one is then a few strides away
// at most, which one statement skips over.
constexpr qint64 SampleRows = 4096;
constexpr int MaxAnchors = 1024;
// Below this many rows seen a row's number is counted from the top without a sample first.
constexpr qint64 EndCountRows = 4096;
// The sample that tells which end of the order a row is nearer: this many windows of row ids spread
// over all of them, each of about SampleWidth ids. Each sampled row is a read of the whole record, so
// the sample stays a few hundred rows whatever the table's size: a share a few hundredths off only
// sends a count near the middle to the slightly farther side.
constexpr int SampleWindows = 64;
constexpr qint64 SampleWidth = 6;
// Between known rows at least this far apart the sample guesses which of them the row is nearer;
// between nearer ones the rows are counted from both sides in turn, this many first.
constexpr qint64 GuessedSpan = 16384;
constexpr qint64 NearCount = 1024;

}  // namespace

bool Table::Private::orderServed() const
{
    if (order.isEmpty())
        return true;
    const OrderPart& lead = order.first();
    for (const IndexDef& ix : dict.indexes) {
        if (ix.keys.isEmpty())
            continue;
        const int f = dict.fieldIndex(ix.keys.first().field);
        if (f == lead.field && columnExpr(f, ix.keys.first().compare) == lead.expr)
            return true;
    }
    return false;
}

qint64 Table::Private::countSeen() const
{
    if (seenCount >= 0)
        return seenCount;
    const Clause base = baseClause();
    Statement query = run(QStringLiteral("SELECT COUNT(*) FROM ") + quotedTable()
                              + (base.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base.sql),
                          base.values, readFailText());
    seenCount = query.next() ? query.value(0).toLongLong() : 0;
    learnedNow();
    return seenCount;
}

// The rows before a position, or after it. Under an index each segment's count is a seek; without one
// a single count over all of them looks at the table once.
qint64 Table::Private::countBeyond(const QVariantList& key, qint64 rowId, bool after) const
{
    const Clause base = baseClause();
    const QList<Clause> segs = segments(key, rowId, !after, false);
    QList<Clause> counted;
    if (orderServed()) {
        counted = segs;
    } else {
        Clause all;
        all.sql = orOf(segs, all.values);
        counted << all;
    }
    qint64 n = 0;
    for (const Clause& seg : counted) {
        Clause where = base;
        where.add(seg);
        Statement query = run(QStringLiteral("SELECT COUNT(*) FROM ") + quotedTable()
                                  + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql),
                              where.values, readFailText());
        if (query.next())
            n += query.value(0).toLongLong();
    }
    return n;
}

// The share of the rows seen that lie before a position, from the rows of a few windows of row ids
// spread over the table; nothing when the windows hold no row the cursor sees.
std::optional<double> Table::Private::shareBefore(const QVariantList& key, qint64 rowId) const
{
    qint64 low = 0, high = -1;
    {
        Statement span = run(QStringLiteral("SELECT MIN(") + rid() + QStringLiteral("), MAX(") + rid()
                                 + QStringLiteral(") FROM ") + quotedTable(),
                             {}, readFailText());
        if (!span.next() || span.value(0).isNull())
            return std::nullopt;
        low = span.value(0).toLongLong();
        high = span.value(1).toLongLong();
    }
    const qint64 ids = high - low + 1;
    const qint64 width = std::clamp<qint64>(ids / SampleWindows, 1, SampleWidth);
    QVariantList values;
    const QString before = orOf(segments(key, rowId, true, false), values);
    Clause where = baseClause();
    QStringList windows;
    QVariantList bounds;
    for (int i = 0; i < SampleWindows; ++i) {
        const qint64 start = low + ids * i / SampleWindows;
        windows << rid() + QStringLiteral(" BETWEEN ? AND ?");
        bounds << start << start + width - 1;
    }
    where.add(u'(' + windows.join(QStringLiteral(" OR ")) + u')', bounds);
    Statement query = run(QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN ") + before
                              + QStringLiteral(" THEN 1 ELSE 0 END) FROM ") + quotedTable()
                              + QStringLiteral(" WHERE ") + where.sql,
                          values + where.values, readFailText());
    if (!query.next())
        return std::nullopt;
    const qint64 seen = query.value(0).toLongLong();
    if (seen == 0)
        return std::nullopt;
    return double(query.value(1).toLongLong()) / double(seen);
}

// The number of the row at a position. With known rows about (the rows the grid has shown, where the
// cursor stood, the rows found before), the rows between the row and the nearest known row on either side
// are counted: each part of that span is a stretch of the order an index bounds at both ends, so the count
// looks at those rows and no others. Which side is nearer is first guessed over a long span by the
// sample; over a short one the rows are counted from both sides in turn, a few times further each time. Without a known row on a
// side the start or, once the rows seen are counted, the end of the order stands for it. Exact either way;
// a wrong guess costs time only.
qint64 Table::Private::rowNumberAt(const QVariantList& key, qint64 rowId) const
{
    checkAnchors();
    // Counted from the ends of the order: the rows before it, or, when it lies nearer the end and the
    // rows seen are counted, those seen less the rows after it and the row itself.
    // 1 when the cursor sees the row itself (a record changed out of the range or filter is not seen,
    // and its number is the place it would take), else 0.
    auto itself = [&]() -> qint64 {
        Clause self = baseClause();
        self.add(rid() + QStringLiteral(" = ?"), {rowId});
        Statement query = run(QStringLiteral("SELECT COUNT(*) FROM ") + quotedTable() + QStringLiteral(" WHERE ")
                                  + self.sql,
                              self.values, readFailText());
        return query.next() ? query.value(0).toLongLong() : 0;
    };
    auto fromEnds = [&]() -> qint64 {
        if (seenCount >= EndCountRows && orderServed()) {
            const qint64 total = seenCount;
            const std::optional<double> share = shareBefore(key, rowId);
            if (share && *share > 0.5)
                return std::max<qint64>(0, total - itself() - countBeyond(key, rowId, true));
        }
        return countBeyond(key, rowId, false);
    };
    const int parts = int(order.size());
    if (!orderServed() || key.size() != parts)
        return fromEnds();

    // What the row itself says of a known row: whether it lies before it, and on how many leading
    // parts of the order the two are equal (by the engine's own comparison).
    struct Against {
        bool before = false;
        int same = 0;
    };
    auto against = [&](const Anchor& known) -> std::optional<Against> {
        QVariantList values;
        QStringList cols{QStringLiteral("CASE WHEN ") + orOf(segments(known.key, known.rid, true, false), values)
                         + QStringLiteral(" THEN 1 ELSE 0 END")};
        for (int i = 0; i < parts; ++i)
            cols << QStringLiteral("CASE WHEN ") + eq(order[i], known.key[i], values) + QStringLiteral(" THEN 1 ELSE 0 END");
        values << rowId;
        Statement query = run(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                                  + quotedTable() + QStringLiteral(" WHERE ") + rid() + QStringLiteral(" = ?"),
                              values, readFailText());
        if (!query.next())
            return std::nullopt;
        Against out;
        out.before = query.value(0).toLongLong() != 0;
        while (out.same < parts && query.value(1 + out.same).toLongLong() != 0)
            ++out.same;
        return out;
    };

    // The nearest known rows before and after the row, by halving the known rows (they are in the
    // cursor's order as they are in number).
    const QList<qint64> numbers = anchors.keys();
    std::optional<qint64> below, above;  // their numbers
    Against belowSide, aboveSide;
    qsizetype from = 0, to = numbers.size();
    while (from < to) {
        const qsizetype mid = (from + to) / 2;
        const Anchor& known = anchors[numbers[mid]];
        if (known.rid == rowId)
            return numbers[mid];
        const std::optional<Against> side = against(known);
        if (!side)
            return fromEnds();
        if (side->before) {
            above = numbers[mid];
            aboveSide = *side;
            to = mid;
        } else {
            below = numbers[mid];
            belowSide = *side;
            from = mid + 1;
        }
    }
    if (!below && !above)
        return fromEnds();

    // The stretches of the order strictly between a row before (first) and a row after (second) that
    // agree on their first `same` parts: the rest of the first's run of equal leading parts, the values
    // of the first differing part between the two, and the start of the second's run.
    auto between = [&](const QVariantList& firstKey, qint64 firstRid, const QVariantList& secondKey, qint64 secondRid,
                       int same) {
        auto prefix = [&](const QVariantList& k, int count) {
            Clause c;
            for (int i = 0; i < count; ++i) {
                QVariantList v;
                c.add(eq(order[i], k[i], v), v);
            }
            return c;
        };
        QList<Clause> pieces;
        if (same >= parts) {
            Clause c = prefix(firstKey, parts);
            c.add(rid() + QStringLiteral(" > ? AND ") + rid() + QStringLiteral(" < ?"), {firstRid, secondRid});
            pieces << c;
            return pieces;
        }
        Clause tail = prefix(firstKey, parts);
        tail.add(rid() + QStringLiteral(" > ?"), {firstRid});
        pieces << tail;
        for (int i = parts - 1; i > same; --i)
            for (const auto& [sql, v] : beyond(order[i], firstKey[i], false)) {
                Clause c = prefix(firstKey, i);
                c.add(sql, v);
                pieces << c;
            }
        for (const auto& [afterSql, afterValues] : beyond(order[same], firstKey[same], false))
            for (const auto& [beforeSql, beforeValues] : beyond(order[same], secondKey[same], true)) {
                Clause c = prefix(firstKey, same);
                c.add(afterSql, afterValues);
                c.add(beforeSql, beforeValues);
                pieces << c;
            }
        for (int i = same + 1; i < parts; ++i)
            for (const auto& [sql, v] : beyond(order[i], secondKey[i], true)) {
                Clause c = prefix(secondKey, i);
                c.add(sql, v);
                pieces << c;
            }
        Clause head = prefix(secondKey, parts);
        head.add(rid() + QStringLiteral(" < ?"), {secondRid});
        pieces << head;
        return pieces;
    };
    // The rows seen in the stretches; with a limit, counting stops once it is reached.
    const Clause base = baseClause();
    auto count = [&](const QList<Clause>& pieces, qint64 limit) {
        qint64 n = 0;
        for (const Clause& piece : pieces) {
            Clause where = base;
            where.add(piece);
            const QString rows = QStringLiteral("FROM ") + quotedTable() + QStringLiteral(" WHERE ") + where.sql;
            Statement query = limit < 0
                ? run(QStringLiteral("SELECT COUNT(*) ") + rows, where.values, readFailText())
                : run(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 ") + rows + QStringLiteral(" LIMIT ?) AS span"),
                      where.values + QVariantList{limit - n}, readFailText());
            if (query.next())
                n += query.value(0).toLongLong();
            if (limit >= 0 && n >= limit)
                break;
        }
        return n;
    };
    auto fromBelow = [&](qint64 limit) {
        if (!below)
            return count(segments(key, rowId, true, false), limit);
        const Anchor& known = anchors[*below];
        return count(between(known.key, known.rid, key, rowId, belowSide.same), limit);
    };
    auto fromAbove = [&](qint64 limit) {
        if (!above)
            return count(segments(key, rowId, false, false), limit);
        const Anchor& known = anchors[*above];
        return count(between(key, rowId, known.key, known.rid, aboveSide.same), limit);
    };

    const qint64 low = below.value_or(-1);
    // Without a known row after it and with the rows seen not counted, only the rows before it tell.
    if (!above && seenCount < 0)
        return low + 1 + fromBelow(-1);
    const qint64 high = above ? *above : seenCount;
    const qint64 span = high - low - 1;
    bool upwards = false;
    if (span >= GuessedSpan && seenCount >= 0) {
        if (const std::optional<double> share = shareBefore(key, rowId))
            upwards = *share * double(seenCount) - double(low) > double(high) - *share * double(seenCount);
    } else {
        // From both sides in turn, each time a few times further, until one side reaches the row.
        for (qint64 limit = NearCount;; limit *= 4) {
            const qint64 counted = fromBelow(limit);
            if (counted < limit)
                return low + 1 + counted;
            const qint64 countedDown = fromAbove(limit);
            if (countedDown < limit)
                return std::max<qint64>(0, high - itself() - countedDown);
        }
    }
    if (!upwards)
        return low + 1 + fromBelow(-1);
    return std::max<qint64>(0, high - itself() - fromAbove(-1));
}

void Table::Private::remember(qint64 row, const NumberedRow& r) const
{
    if (anchors.size() >= MaxAnchors)
        anchors.clear();
    anchors.insert(row, Anchor{.key = r.key, .rid = r.rid});
    learnedNow();
}

// Up to count rows beyond a known row (from the start, or back from the end, without one), after
// skipping skip of them; in the cursor's order whichever way they were read.
QList<Table::Private::NumberedRow> Table::Private::readBeyond(const Anchor* from, bool backwards, qint64 skip,
                                                              int count, const QList<int>& fields) const
{
    QStringList cols{rid()};
    for (const OrderPart& p : order)
        cols << dialect().selectColumn(dict.fields[p.field]);
    for (int f : fields)
        cols << dialect().selectColumn(dict.fields[f]);
    const int keyCount = int(order.size());
    const QString select = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + quotedTable();
    const Clause base = baseClause();
    QList<NumberedRow> rows;
    auto read = [&](const Clause& segment, qint64 limit, qint64 offset) {
        Clause where = base;
        where.add(segment);
        Statement query = run(select + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql)
                                  + orderBy(backwards) + QStringLiteral(" LIMIT ? OFFSET ?"),
                              where.values + QVariantList{limit, offset}, readFailText());
        int got = 0;
        while (query.next()) {
            ++got;
            NumberedRow r;
            r.rid = query.value(0).toLongLong();
            for (int k = 0; k < keyCount; ++k)
                r.key << query.value(1 + k);
            for (int i = 0; i < fields.size(); ++i)
                r.values << query.value(1 + keyCount + i);
            rows << std::move(r);
        }
        return got;
    };
    if (!from) {
        read(Clause(), count, skip);
    } else if (!orderServed()) {
        // One statement for all the segments: each would look at the whole table.
        Clause all;
        all.sql = orOf(segments(from->key, from->rid, backwards, false), all.values);
        read(all, count, skip);
    } else {
        for (const Clause& segment : segments(from->key, from->rid, backwards, false)) {
            const qint64 need = count - rows.size();
            if (need <= 0)
                break;
            if (read(segment, need, skip) > 0 || skip == 0) {
                skip = 0;
                continue;
            }
            // The whole segment lies before the row wanted.
            Clause where = base;
            where.add(segment);
            Statement counted = run(QStringLiteral("SELECT COUNT(*) FROM ") + quotedTable()
                                        + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql),
                                    where.values, readFailText());
            skip -= counted.next() ? counted.value(0).toLongLong() : 0;
        }
    }
    if (backwards)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// Takes the row of the sample at row's share of the order and learns its row number, so that row can
// be read from there. False when there is no such row, or the table is too small for a sample.
bool Table::Private::sampleNear(qint64 row) const
{
    const qint64 total = countSeen();
    const qint64 stride = total / SampleRows;
    if (stride < 2 || row >= total)
        return false;
    // Aimed a little before the row, so that the row is read onwards from it.
    const qint64 sample = std::max<qint64>(0, row / stride - 2);
    QStringList cols{rid()};
    for (const OrderPart& p : order)
        cols << dialect().selectColumn(dict.fields[p.field]);
    Clause where = baseClause();
    where.add(rid() + QStringLiteral(" % ? = 0"), {stride});
    Statement query = run(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                              + quotedTable() + QStringLiteral(" WHERE ") + where.sql + orderBy(false)
                              + QStringLiteral(" LIMIT 1 OFFSET ?"),
                          where.values + QVariantList{sample}, readFailText());
    if (!query.next())
        return false;
    NumberedRow pivot;
    pivot.rid = query.value(0).toLongLong();
    for (int k = 0; k < order.size(); ++k)
        pivot.key << query.value(1 + k);
    query.finish();
    const qint64 at = countBeyond(pivot.key, pivot.rid, false);
    remember(at, pivot);
    return true;
}

QList<Table::Private::NumberedRow> Table::Private::readNumbered(qint64 firstRow, int count,
                                                                const QList<int>& fields) const
{
    checkAnchors();
    if (count <= 0 || firstRow < 0)
        return {};
    for (bool sampled = false;; sampled = true) {
        // The nearest start: the top, a known row before or after the block, or the end.
        qint64 skip = firstRow;
        std::optional<Anchor> from;
        bool backwards = false;
        int want = count;
        auto after = anchors.lowerBound(firstRow);
        if (after != anchors.begin() && firstRow - std::prev(after).key() - 1 < skip) {
            skip = firstRow - std::prev(after).key() - 1;
            from = std::prev(after).value();
        }
        // A known row inside the block splits it: the rows before it are read back from it.
        auto beyond = anchors.upperBound(firstRow);
        if (beyond != anchors.end() && std::max<qint64>(0, beyond.key() - (firstRow + count)) < skip) {
            skip = std::max<qint64>(0, beyond.key() - (firstRow + count));
            from = beyond.value();
            backwards = true;
            want = int(std::min<qint64>(count, beyond.key() - firstRow));
        }
        if (skip > NearRows) {
            const qint64 total = countSeen();
            if (firstRow >= total)
                return {};
            const qint64 fromEnd = std::max<qint64>(0, total - (firstRow + count));
            if (fromEnd < skip) {
                skip = fromEnd;
                from.reset();
                backwards = true;
                want = int(std::min<qint64>(count, total - firstRow));
            }
        }
        if (skip > SortedRows && !sampled && !orderServed() && sampleNear(firstRow))
            continue;
        // A far block under an index: the row next to it (before it, or after it when read back from
        // the end) is found first by a reading of the key and row id alone, which the index answers
        // without touching the rows; the block is then read from that row, which skips nothing.
        if (skip > NearRows && !fields.isEmpty() && !sampled && orderServed()) {
            const QList<NumberedRow> next = readBeyond(from ? &*from : nullptr, backwards, skip - 1, 1, {});
            if (!next.isEmpty()) {
                remember(backwards ? firstRow + count : firstRow - 1, next.first());
                continue;
            }
        }
        QList<NumberedRow> rows = readBeyond(from ? &*from : nullptr, backwards, skip, want, fields);
        if (!rows.isEmpty()) {
            remember(firstRow, rows.first());
            remember(firstRow + rows.size() - 1, rows.last());
        }
        if (want < count && rows.size() == want)
            rows += readNumbered(firstRow + want, count - want, fields);
        return rows;
    }
}

// A negative firstRow counts from the end of the order (-1 the last row): those rows are read back
// from the end without counting the rows before them, as a grid shows the last screen of a long list
// before it has counted it.
QList<QVariantList> Table::readRows(qint64 firstRow, int count, const QStringList& fieldNames) const
{
    d->requireOpen();
    QList<int> fields;
    for (const QString& n : fieldNames)
        fields << d->fieldIndexOrThrow(n);
    QList<QVariantList> out;
    QList<Private::NumberedRow> rows;
    if (firstRow >= 0) {
        rows = d->readNumbered(firstRow, count, fields);
    } else if (count > 0) {
        const qint64 want = std::min<qint64>(count, -firstRow);
        rows = d->readBeyond(nullptr, true, -firstRow - want, int(want), fields);
    }
    for (const Private::NumberedRow& r : std::as_const(rows)) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row << d->dialect().fromStorage(d->dict.fields[fields[i]], r.values[i]);
        out << row;
    }
    return out;
}

qint64 Table::currentRow() const
{
    d->requireOpen();
    if (!d->hasRecord)
        return -1;
    const qint64 known = d->knownRow(d->current.rid);
    if (known >= 0)
        return known;
    const Private::NumberedRow here{.rid = d->current.rid, .key = d->keyOf(d->current), .values = {}};
    const qint64 n = d->rowNumberAt(here.key, here.rid);
    d->remember(n, here);
    d->setCurrentNumber(n);
    return n;
}

bool Table::moveToRow(qint64 row)
{
    d->requireOpen();
    checkBrowseMode();
    if (row < 0)
        return false;
    const QList<Private::NumberedRow> found = d->readNumbered(row, 1, {});
    if (found.isEmpty())
        return false;
    if (beforeScroll)
        beforeScroll(*this);
    Row r;
    if (!d->readByRowId(found.first().rid, r, false))
        return false;
    d->dropBuffers();
    d->setCurrent(r);
    d->bof = d->eof = false;
    Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
    return true;
}
