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
// over all of them, together about 1/SampleShare of the rows.
constexpr int SampleWindows = 64;
constexpr qint64 SampleShare = 256;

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
    const qint64 width = std::max<qint64>(1, ids / (SampleWindows * SampleShare));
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

// The number of the row at a position: the rows before it, or, when it lies nearer the end of the
// order and the rows seen are counted, those seen less the rows after it and the row itself. Exact
// either way; the sample only chooses the cheaper count.
qint64 Table::Private::rowNumberAt(const QVariantList& key, qint64 rowId) const
{
    if (seenCount >= EndCountRows && orderServed()) {
        const qint64 total = seenCount;
        const std::optional<double> share = shareBefore(key, rowId);
        if (share && *share > 0.5) {
            Clause self = baseClause();
            self.add(rid() + QStringLiteral(" = ?"), {rowId});
            Statement query = run(QStringLiteral("SELECT COUNT(*) FROM ") + quotedTable() + QStringLiteral(" WHERE ")
                                      + self.sql,
                                  self.values, readFailText());
            const qint64 itself = query.next() ? query.value(0).toLongLong() : 0;
            query.finish();
            return std::max<qint64>(0, total - itself - countBeyond(key, rowId, true));
        }
    }
    return countBeyond(key, rowId, false);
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

QList<QVariantList> Table::readRows(qint64 firstRow, int count, const QStringList& fieldNames) const
{
    d->requireOpen();
    QList<int> fields;
    for (const QString& n : fieldNames)
        fields << d->fieldIndexOrThrow(n);
    QList<QVariantList> out;
    for (const Private::NumberedRow& r : d->readNumbered(firstRow, count, fields)) {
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
