// The cursor's rows by number, for the grid model: blocks of rows in the cursor's order, the number of
// the current record and a move to a number. Blocks read one after another continue from the last
// row read (its key and row id), so that scrolling costs the rows shown, not the rows above them.
#include "TablePrivate.h"

QList<QVariantList> Table::readRows(qint64 firstRow, int count, const QStringList& fieldNames) const
{
    d->requireOpen();
    if (count <= 0 || firstRow < 0)
        return {};
    if (d->anchorsInTransaction && !d->db->inTransaction())
        d->dropAnchors();
    // Row id, the order's key fields (for the anchor) and the fields asked for.
    QStringList cols{Private::rid()};
    for (const OrderPart& p : d->order)
        cols << d->dialect().selectColumn(d->dict.fields[p.field]);
    const int keyCount = int(d->order.size());
    QList<int> fields;
    for (const QString& n : fieldNames) {
        const int f = d->fieldIndexOrThrow(n);
        fields << f;
        cols << d->dialect().selectColumn(d->dict.fields[f]);
    }
    const QString select = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + d->quotedTable();
    const Clause base = d->baseClause();
    QList<QVariantList> rows;
    Private::Anchor last;
    auto read = [&](const Clause& segment, qint64 limit, qint64 offset) {
        Clause where = base;
        where.add(segment);
        Statement query = d->run(select + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql)
                                     + d->orderBy(false) + QStringLiteral(" LIMIT ? OFFSET ?"),
                                 where.values + QVariantList{limit, offset}, d->readFailText());
        int got = 0;
        while (query.next()) {
            ++got;
            QVariantList row;
            row.reserve(fields.size());
            for (int i = 0; i < fields.size(); ++i)
                row << d->dialect().fromStorage(d->dict.fields[fields[i]], query.value(1 + keyCount + i));
            rows.append(std::move(row));
            last.rid = query.value(0).toLongLong();
            last.key.clear();
            for (int k = 0; k < keyCount; ++k)
                last.key << query.value(1 + k);
        }
        return got;
    };
    // Onwards from the nearest row met before, when that is nearer than the start.
    auto after = d->anchors.lowerBound(firstRow);
    if (after != d->anchors.begin() && firstRow - std::prev(after).key() - 1 < firstRow) {
        const auto anchor = std::prev(after);
        qint64 skip = firstRow - anchor.key() - 1;
        for (const Clause& segment : d->segments(anchor->key, anchor->rid, false, false)) {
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
            Statement counted = d->run(QStringLiteral("SELECT COUNT(*) FROM ") + d->quotedTable()
                                           + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql),
                                       where.values, d->readFailText());
            skip -= counted.next() ? counted.value(0).toLongLong() : 0;
        }
    } else {
        read(Clause(), count, firstRow);
    }
    if (!rows.isEmpty()) {
        if (d->anchors.size() >= 1024)
            d->anchors.clear();
        d->anchors.insert(firstRow + rows.size() - 1, last);
        if (d->db->inTransaction())
            d->anchorsInTransaction = true;
    }
    return rows;
}

qint64 Table::currentRow() const
{
    d->requireOpen();
    if (!d->hasRecord)
        return -1;
    // The rows before the current one, counted segment by segment so that each count is a seek.
    const Clause base = d->baseClause();
    qint64 n = 0;
    for (const Clause& seg : d->beyondRow(d->current, true)) {
        Clause where = base;
        where.add(seg);
        Statement query = d->run(QStringLiteral("SELECT COUNT(*) FROM ") + d->quotedTable()
                                     + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql),
                                 where.values, d->readFailText());
        if (query.next())
            n += query.value(0).toLongLong();
    }
    return n;
}

bool Table::moveToRow(qint64 row)
{
    d->requireOpen();
    checkBrowseMode();
    if (row < 0)
        return false;
    const Clause base = d->baseClause();
    Statement query = d->run(QStringLiteral("SELECT ") + Private::rid() + QStringLiteral(" FROM ") + d->quotedTable()
                                 + (base.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base.sql)
                                 + d->orderBy(false) + QStringLiteral(" LIMIT 1 OFFSET ?"),
                             base.values + QVariantList{row}, d->readFailText());
    if (!query.next())
        return false;
    const qint64 rowId = query.value(0).toLongLong();
    query.finish();
    if (beforeScroll)
        beforeScroll(*this);
    Row r;
    if (!d->readByRowId(rowId, r, false))
        return false;
    d->dropBuffers();
    d->setCurrent(r);
    d->bof = d->eof = false;
    Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
    return true;
}
