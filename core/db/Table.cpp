// The table cursor: moves, key search, ranges, filters, the master link and the edit cycle, over the
// keyset paging of TablePrivate.h. SQL text is built from the dictionary's (quoted) names only; every
// value is bound.
#include "TablePrivate.h"

#include "dUtils06.h"

Q_LOGGING_CATEGORY(lcTable, "kvel.db.table")
Q_LOGGING_CATEGORY(lcTableSql, "kvel.db.table.sql", QtWarningMsg)

// --- Table ---

Table::Table(Database* db, QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    d->db = db;
    // First of all the slots, so that a grid reading again on this signal finds no stale row numbers.
    connect(this, &Table::dataChanged, this, [this] { d->dropAnchors(); });
}

Table::~Table()
{
    if (d->master)
        QObject::disconnect(d->masterConn);
    if (d->db)
        d->dropStatements();
}

Database* Table::database() const
{
    return d->db;
}

void Table::setTableName(const QString& name)
{
    if (d->open)
        d->error(tr("Table '%1' must be closed to change its name.").arg(d->tableName));
    d->tableName = name;
    if (!d->haveDefs)
        d->setDictionary(TableDictionary());
}

const QString& Table::tableName() const
{
    return d->tableName;
}

void Table::setFieldDefs(const TableDictionary& defs)
{
    if (d->open)
        d->error(tr("Table '%1' must be closed to change its fields.").arg(d->tableName));
    d->setDictionary(defs);
    d->haveDefs = true;
}

const TableDictionary& Table::dictionary() const
{
    return d->dict;
}

void Table::setIndexName(const QString& indexName)
{
    d->indexName = indexName;
    d->indexFieldNames.clear();
    orderChanged();
}

// The index in force changed: an open cursor takes the new order and keeps its current record (an ad-hoc
// sort stays in force and nothing moves).
void Table::orderChanged()
{
    if (!d->open)
        return;
    d->buildOrder();
    if (!d->sortOrder.isEmpty())
        return;
    // Numbers of the old order: gone before the record is found again (that already tells the grid).
    d->dropAnchors();
    const Bookmark mark = bookmark();
    d->dropBuffers();
    if (!mark.isValid() || !gotoBookmark(mark))
        d->reposition();
    Q_EMIT dataChanged();
}

const QString& Table::indexName() const
{
    return d->indexName;
}

void Table::setIndexFieldNames(const QString& fieldNames)
{
    d->indexFieldNames = fieldNames;
    d->indexName.clear();
    orderChanged();
}

QStringList Table::indexFields() const
{
    QStringList out;
    // A closed cursor that knows its fields (a memory table) answers from its definitions.
    if (!d->open && !d->dict.fields.isEmpty())
        d->buildOrder();
    for (const OrderPart& p : d->order)
        out << d->dict.fields[p.field].name;
    return out;
}

bool Table::exists() const
{
    return d->db && d->db->tableExists(d->tableName);
}

void Table::createTable()
{
    d->db->createTable(d->dict, d->tableName);
}

void Table::emptyTable()
{
    d->db->emptyTable(d->tableName);
    if (d->open)
        d->clearPosition();
    d->notifyTableChanged();
    if (d->open) {
        Q_EMIT dataChanged();
        Q_EMIT recordChanged();
    }
}

void Table::deleteTable()
{
    if (d->open)
        close();
    d->db->dropTable(d->tableName);
}

void Table::open()
{
    if (d->open)
        return;
    if (beforeOpen)
        beforeOpen(*this);
    if (!d->db || !d->db->tableExists(d->tableName))
        d->error(tr("Table %1 does not exist.").arg(d->tableName));
    if (!d->haveDefs) {
        const auto stored = d->db->storedDictionary(d->tableName);
        if (!stored)
            d->error(tr("Table %1 does not exist.").arg(d->tableName));
        d->setDictionary(*stored);
    }
    d->prepareColumns();
    d->buildOrder();
    d->rebuildFilter();
    d->open = true;
    d->state = TableState::Browse;
    d->changeConn = connect(d->db, &Database::tableChanged, this, [this](const QString& name) {
        if (name.compare(d->tableName, Qt::CaseInsensitive) == 0) {
            d->dropBuffers();
            d->dropAnchors();
        }
    });
    try {
        if (d->master)
            d->readMaster();
        d->firstRow();
    } catch (...) {
        d->open = false;
        d->state = TableState::Inactive;
        disconnect(d->changeConn);
        throw;
    }
    Q_EMIT stateChanged();
    Q_EMIT dataChanged();
    Q_EMIT recordChanged();
    if (afterOpen)
        afterOpen(*this);
}

void Table::close()
{
    if (!d->open)
        return;
    if (beforeClose)
        beforeClose(*this);
    if (d->state == TableState::Edit || d->state == TableState::Insert)
        cancel();
    disconnect(d->changeConn);
    d->open = false;
    d->state = TableState::Inactive;
    d->clearPosition();
    d->dropAnchors();
    d->dropStatements();
    Q_EMIT stateChanged();
    if (afterClose)
        afterClose(*this);
}

bool Table::active() const
{
    return d->open;
}

void Table::setActive(bool on)
{
    on ? open() : close();
}

TableState Table::state() const
{
    return d->state;
}

void Table::first()
{
    d->requireOpen();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    d->firstRow();
    Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
}

void Table::last()
{
    d->requireOpen();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    d->dropBuffers();
    const QList<Row> rows = d->fetch({Clause()}, true, d->pageSize);
    if (rows.isEmpty()) {
        d->clearPosition();
    } else {
        d->setCurrent(rows.first());
        for (int i = 1; i < rows.size(); ++i)
            d->behind.push_back(rows[i]);
        d->behindComplete = rows.size() < d->pageSize;
        d->aheadComplete = true;
        d->bof = false;
        d->eof = true;
    }
    Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
}

// One record on or back, with the scroll events; at the end Eof (going back: Bof) is set instead.
void Table::stepOnce(bool backwards)
{
    d->requireOpen();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    if (d->step(backwards)) {
        d->bof = d->eof = false;
        Q_EMIT recordChanged();
    } else {
        (backwards ? d->bof : d->eof) = true;
    }
    if (afterScroll)
        afterScroll(*this);
}

void Table::next()
{
    stepOnce(false);
}

void Table::prior()
{
    stepOnce(true);
}

qint64 Table::moveBy(qint64 distance)
{
    d->requireOpen();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    const bool backwards = distance < 0;
    qint64 moved = 0;
    const qint64 want = backwards ? -distance : distance;
    while (moved < want && d->step(backwards))
        ++moved;
    if (moved < want)
        (backwards ? d->bof : d->eof) = true;
    else if (moved > 0)
        d->bof = d->eof = false;
    if (moved > 0)
        Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
    return backwards ? -moved : moved;
}

bool Table::bof() const
{
    return d->bof;
}

bool Table::eof() const
{
    return d->eof;
}

bool Table::isEmpty() const
{
    return !d->hasRecord && d->state != TableState::Insert;
}

qint64 Table::recordCount() const
{
    d->requireOpen();
    const Clause base = d->baseClause();
    Statement query = d->run(QStringLiteral("SELECT COUNT(*) FROM ") + d->quotedTable()
                                 + (base.isEmpty() ? QString() : QStringLiteral(" WHERE ") + base.sql),
                             base.values, d->readFailText());
    const qint64 n = query.next() ? query.value(0).toLongLong() : 0;
    // The rows by number go on from this count instead of taking another; a count that moved since
    // (another workstation's change) makes the rows they met unsure.
    d->checkAnchors();
    if (d->seenCount >= 0 && d->seenCount != n)
        d->dropAnchors();
    d->seenCount = n;
    d->learnedNow();
    return n;
}

void Table::refresh()
{
    d->requireOpen();
    checkBrowseMode();
    const Row old = d->current;
    const bool had = d->hasRecord;
    d->dropBuffers();
    if (!had) {
        d->firstRow();
    } else {
        Row fresh;
        if (d->readByRowId(old.rid, fresh, true)) {
            d->setCurrent(fresh);
        } else if (!d->seek(d->beyondRow(old, false))) {
            // Gone, and nothing after it: the row before, or nothing at all.
            const QList<Row> rows = d->fetch(d->beyondRow(old, true), true, 1);
            if (rows.isEmpty())
                d->clearPosition();
            else {
                d->setCurrent(rows.first());
                d->eof = true;
            }
        }
    }
    Q_EMIT dataChanged();
    Q_EMIT recordChanged();
}

bool Table::findKey(const QVariantList& key)
{
    return findKeyLocking(key, false);
}

bool Table::findKeyToEdit(const QVariantList& key)
{
    return findKeyLocking(key, d->dialect().supportsForUpdate() && d->db->undoneWhole());
}

bool Table::findKeyLocking(const QVariantList& key, bool lock)
{
    d->requireOpen();
    checkBrowseMode();
    if (key.size() > d->order.size() || key.isEmpty())
        d->error(tr("Table '%1' has no key of %2 fields in its order.").arg(d->tableName).arg(key.size()));
    QVariantList stored;
    for (int i = 0; i < key.size(); ++i)
        stored << d->stored(d->order[i].field, key[i]);
    Clause c;
    for (int i = 0; i < key.size(); ++i) {
        QVariantList v;
        c.add(Private::eq(d->order[i], stored[i], v), v);
    }
    if (beforeScroll)
        beforeScroll(*this);
    // A cursor whose changes wait in the connection's queue finds a row by a key that none of them
    // sets without sending them: the row found takes the changes queued for it.
    bool keep = d->queuedUpdates && d->db->hasQueuedWrites() && d->baseClause().isEmpty();
    if (keep) {
        QList<int> keyColumns;
        for (int i = 0; i < key.size(); ++i)
            keyColumns << d->order[i].field;
        keep = !d->db->queuedUpdateSets(d->tableName, keyColumns);
    }
    d->keepUpdates = keep;
    bool found = false;
    try {
        found = d->seek({c}, lock);
    } catch (...) {
        d->keepUpdates = false;
        throw;
    }
    d->keepUpdates = false;
    if (found)
        Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
    return found;
}

QList<HeldRecord> Table::findKeysToEdit(const QList<QVariantList>& keys)
{
    d->requireOpen();
    checkBrowseMode();
    QList<HeldRecord> found(keys.size());
    const bool batch = d->dialect().isPostgres() && d->dialect().supportsForUpdate() && d->db->undoneWhole()
        && d->baseClause().isEmpty();
    // The keys a statement of many can look for: of one length, without nulls (IS NULL joins nothing).
    qsizetype width = -1;
    QList<qsizetype> many, alone;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QVariantList& key = keys[k];
        bool fits = batch && !key.isEmpty() && key.size() <= d->order.size() && (width < 0 || key.size() == width);
        for (const QVariant& value : key)
            fits = fits && !value.isNull();
        if (fits) {
            width = key.size();
            many << k;
        } else {
            alone << k;
        }
    }
    if (!many.isEmpty()) {
        // SELECT the rows joined to a list of the keys, numbered: each row comes with the number of the
        // key that found it, the rows of one key in the cursor's order (its first is the one taken).
        const int rowsPerStatement = 256;
        QString valueNames = QStringLiteral("_kvel_n"), join;
        QStringList casts{QStringLiteral("CAST(? AS INTEGER)")};
        for (qsizetype i = 0; i < width; ++i) {
            const OrderPart& part = d->order[i];
            const QString name = QStringLiteral("_kvel_k%1").arg(i);
            valueNames += QStringLiteral(", ") + name;
            casts << QStringLiteral("CAST(? AS %1)").arg(d->queuedTable.columnTypes[part.field]);
            if (!join.isEmpty())
                join += QStringLiteral(" AND ");
            join += d->quotedTable() + u'.' + part.expr + QStringLiteral(" = v.") + name;
        }
        const QString oneKey = u'(' + casts.join(QStringLiteral(", ")) + u')';
        QString order = d->orderBy(false);
        order.replace(0, int(sizeof(" ORDER BY ") - 1), QStringLiteral(" ORDER BY v._kvel_n, "));
        for (qsizetype from = 0; from < many.size();) {
            qsizetype n = rowsPerStatement;
            while (n > many.size() - from)
                n /= 2;
            QStringList list;
            QVariantList values;
            for (qsizetype j = from; j < from + n; ++j) {
                list << oneKey;
                values << qint64(many[j]);
                const QVariantList& key = keys[many[j]];
                for (qsizetype i = 0; i < width; ++i)
                    values << d->stored(d->order[i].field, key[i]);
            }
            const QString sql = QStringLiteral("SELECT v._kvel_n, ") + d->selectList() + QStringLiteral(" FROM (VALUES ")
                + list.join(QStringLiteral(", ")) + QStringLiteral(") AS v(") + valueNames + QStringLiteral(") JOIN ")
                + d->quotedTable() + QStringLiteral(" ON ") + join + order + d->dialect().forUpdate()
                + QStringLiteral(" OF ") + d->quotedTable();
            QList<std::pair<qsizetype, HeldRecord>> read;
            {
                Statement query = d->run(sql, values, d->readFailText());
                while (query.next()) {
                    const qsizetype k = qsizetype(query.value(0).toLongLong());
                    if (!read.isEmpty() && read.last().first == k)
                        continue;
                    HeldRecord record;
                    record.m_rowId = query.value(1).toLongLong();
                    record.m_stored.reserve(d->dict.fields.size());
                    for (int i = 0; i < d->dict.fields.size(); ++i)
                        record.m_stored.append(query.value(i + 2));
                    read.append({k, std::move(record)});
                }
            }
            for (const auto& [k, record] : std::as_const(read))
                d->db->noteRowLocked(d->tableName, record.m_rowId);
            const quint64 at = d->db->readMoment();
            for (auto& [k, record] : read) {
                record.m_readAt = at;
                found[k] = std::move(record);
            }
            from += n;
        }
        if (beforeScroll)
            beforeScroll(*this);
        d->clearPosition();
        Q_EMIT recordChanged();
        if (afterScroll)
            afterScroll(*this);
    }
    for (const qsizetype k : std::as_const(alone))
        if (findKeyToEdit(keys[k]))
            found[k] = heldRecord();
    return found;
}

void Table::findNearest(const QVariantList& key)
{
    d->requireOpen();
    checkBrowseMode();
    if (key.size() > d->order.size() || key.isEmpty())
        d->error(tr("Table '%1' has no key of %2 fields in its order.").arg(d->tableName).arg(key.size()));
    QVariantList stored;
    for (int i = 0; i < key.size(); ++i)
        stored << d->stored(d->order[i].field, key[i]);
    if (beforeScroll)
        beforeScroll(*this);
    if (!d->seek(d->segments(stored, -1, false, true))) {
        // Nothing at or after the key: the last record, at the end.
        const QList<Row> rows = d->fetch({Clause()}, true, 1);
        d->dropBuffers();
        if (rows.isEmpty()) {
            d->clearPosition();
        } else {
            d->setCurrent(rows.first());
            d->aheadComplete = true;
            d->bof = false;
            d->eof = true;
        }
    }
    Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
}

bool Table::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options)
{
    d->requireOpen();
    checkBrowseMode();
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        d->error(tr("Table '%1': %2 fields and %3 values to locate.").arg(d->tableName).arg(names.size()).arg(values.size()));
    const bool pg = d->dialect().isPostgres();
    const QString binary = pg ? QStringLiteral(" COLLATE \"C\"") : QStringLiteral(" COLLATE BINARY");
    Clause c;
    // The beginning of one text field that the order's own compare cannot bound: searched through
    // the index leading with that field instead (TableLocate.cpp).
    int prefixField = -1;
    QString prefixText;
    for (int i = 0; i < names.size(); ++i) {
        const int f = d->fieldIndexOrThrow(names[i].trimmed());
        const FieldDef& def = d->dict.fields[f];
        const QString col = SqlDialect::quote(def.name);
        const QVariant typed = ConvertToFieldType(def, values[i], ConversionUse::Compared);
        if (!typed.isValid()) {
            c.add(col + QStringLiteral(" IS NULL"));
            continue;
        }
        if (!SqlDialect::isText(def.type)) {
            c.add(col + QStringLiteral(" = ?"), {d->dialect().toStorage(def, typed)});
            continue;
        }
        const QString text = typed.toString();
        if (!pg && options.caseInsensitive) {
            // SQLite's LIKE folds the case of ASCII letters only, as its lower() does, at a fraction
            // of the cost of lower() on every row.
            QString pattern = text;
            pattern.replace(u'\\', QStringLiteral("\\\\"))
                .replace(u'%', QStringLiteral("\\%"))
                .replace(u'_', QStringLiteral("\\_"));
            if (options.partialKey)
                pattern += u'%';
            c.add(col + QStringLiteral(" LIKE ? ESCAPE '\\'"), {pattern});
        } else {
            QString lhs = col;
            if (options.partialKey)
                lhs = QStringLiteral("substr(") + col + QStringLiteral(", 1, ") + QString::number(text.size()) + u')';
            QString rhs = QStringLiteral("?");
            if (options.caseInsensitive) {
                lhs = QStringLiteral("lower(") + lhs + u')';
                rhs = QStringLiteral("lower(?)");
            }
            c.add(lhs + binary + QStringLiteral(" = ") + rhs, {text});
        }
        // On a field of the order in force the same match also bounds the field in the order's own
        // compare, which the index seeks on; the exact test above then only sifts within the bounds.
        const Clause bounds = d->seekBounds(f, text, options);
        c.add(bounds);
        if (names.size() == 1 && options.partialKey && (bounds.isEmpty() || d->order.value(0).field != f)) {
            prefixField = f;
            prefixText = text;
        }
    }
    if (beforeScroll)
        beforeScroll(*this);
    std::optional<bool> keyed;
    if (prefixField >= 0)
        keyed = d->seekKeyPrefix(prefixField, prefixText, options.caseInsensitive, c);
    const bool found = keyed ? *keyed : d->seek({c});
    if (found)
        Q_EMIT recordChanged();
    if (afterScroll)
        afterScroll(*this);
    return found;
}

// Conditions that a located text implies on field f in the compare of the order part on f. They add
// nothing to what matches, but give the engine bounds to seek on. Empty where the compare cannot bound
// the match (case ignored under a binary order, texts beyond printable ASCII, fields not in the order).
Clause Table::Private::seekBounds(int f, const QString& text, LocateOptions options) const
{
    const OrderPart* part = nullptr;
    for (const OrderPart& p : order)
        if (p.field == f) {
            part = &p;
            break;
        }
    if (!part)
        return {};
    // A value equal byte for byte is equal in every compare.
    if (!options.caseInsensitive && !options.partialKey)
        return {part->expr + QStringLiteral(" = ?"), {text}};
    if (text.isEmpty())
        return {};
    for (QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7e)
            return {};
    const std::optional<KeyCompare> compare = [&]() -> std::optional<KeyCompare> {
        for (KeyCompare k : {KeyCompare::Plain, KeyCompare::NoCaseStringSort, KeyCompare::NoCaseNoAccent,
                             KeyCompare::NoCaseEngineDefault})
            if (columnExpr(f, k) == part->expr)
                return k;
        return std::nullopt;
    }();
    if (!compare)
        return {};
    if (*compare != KeyCompare::Plain) {
        // These collations ignore case, and a text that begins with the located one (in any case)
        // sorts at or after it and before it followed by U+FFFF, which sorts above every character.
        return {part->expr + QStringLiteral(" >= ? AND ") + part->expr + QStringLiteral(" < ?"),
                {text, QString(text + QChar(0xFFFF))}};
    }
    if (dialect().isPostgres() || options.caseInsensitive)
        return {};
    // SQLite's byte order: the texts that begin with the located one run from it up to it with its
    // last character raised by one.
    const QChar lastChar = text.back();
    if (lastChar.unicode() == 0x7e)
        return {part->expr + QStringLiteral(" >= ?"), {text}};
    return {part->expr + QStringLiteral(" >= ? AND ") + part->expr + QStringLiteral(" < ?"),
            {text, QString(text.chopped(1) + QChar(lastChar.unicode() + 1))}};
}

void Table::setRange(const QVariantList& startKey, const QVariantList& endKey)
{
    d->requireOpen();
    checkBrowseMode();
    if (startKey.size() > d->order.size() || endKey.size() > d->order.size())
        d->error(tr("Table '%1' has no key of %2 fields in its order.")
                     .arg(d->tableName)
                     .arg(std::max(startKey.size(), endKey.size())));
    QVariantList lo, hi;
    for (int i = 0; i < startKey.size(); ++i)
        lo << d->stored(d->order[i].field, startKey[i]);
    for (int i = 0; i < endKey.size(); ++i)
        hi << d->stored(d->order[i].field, endKey[i]);
    Clause range;
    // Leading fields with one value at both ends are plain equalities, which every engine seeks on.
    int same = 0;
    while (same < lo.size() && same < hi.size() && lo[same] == hi[same]) {
        QVariantList v;
        range.add(Private::eq(d->order[same], lo[same], v), v);
        ++same;
    }
    // The first field after the equal part also gets plain bounds, which the engines seek on; the
    // exact ends below then only sift within them. Below a lower bound that is not null there are no
    // nulls, so the upper bound can leave them out too.
    if (same < d->order.size() && !d->order[same].descending && same < lo.size() && !lo[same].isNull()) {
        const OrderPart& p = d->order[same];
        range.add(p.expr + QStringLiteral(" >= ?"), {lo[same]});
        if (same < hi.size() && !hi[same].isNull())
            range.add(p.expr + QStringLiteral(" <= ?"), {hi[same]});
    }
    // The ends' remaining fields, each as "at or after" / "at or before" the partial key.
    auto rest = [&](const QVariantList& key, bool upper) {
        if (key.size() <= same)
            return;
        QList<Clause> segs = d->segments(key, -1, upper, true);
        QVariantList v;
        QString s = Private::orOf(segs, v);
        range.add(s, v);
    };
    rest(lo, false);
    rest(hi, true);
    d->range = range;
    d->reposition();
}

void Table::cancelRange()
{
    d->range = Clause();
    if (d->open) {
        checkBrowseMode();
        d->reposition();
    }
}

void Table::setFilter(const QString& expression)
{
    const QString old = d->filterText;
    d->filterText = expression;
    if (d->dict.fields.isEmpty() || !d->db)
        return;
    try {
        d->rebuildFilter();
    } catch (...) {
        d->filterText = old;
        d->rebuildFilter();
        throw;
    }
    if (d->open && d->filtered) {
        checkBrowseMode();
        d->reposition();
    }
}

const QString& Table::filter() const
{
    return d->filterText;
}

void Table::setFiltered(bool on)
{
    if (d->filtered == on)
        return;
    d->filtered = on;
    if (d->open) {
        checkBrowseMode();
        d->reposition();
    }
}

bool Table::filtered() const
{
    return d->filtered;
}

void Table::setSortOrder(const QList<SortField>& order)
{
    const QList<SortField> old = d->sortOrder;
    d->sortOrder = order;
    if (!d->open)
        return;
    try {
        d->buildOrder();
    } catch (...) {
        d->sortOrder = old;
        d->buildOrder();
        throw;
    }
    d->dropAnchors();
    const Bookmark mark = bookmark();
    d->dropBuffers();
    if (!mark.isValid() || !gotoBookmark(mark))
        d->reposition();
    Q_EMIT dataChanged();
}

void Table::setMasterSource(Table* master, const QString& masterFields)
{
    if (d->master)
        disconnect(d->masterConn);
    d->master = master;
    d->masterFields = masterFields.split(u';', Qt::SkipEmptyParts);
    for (QString& f : d->masterFields)
        f = f.trimmed();
    d->masterValues.clear();
    d->masterHasRecord = false;
    if (master) {
        d->masterConn = connect(master, &Table::recordChanged, this, [this] {
            if (d->open && d->state == TableState::Browse)
                d->followMaster();
        });
    }
    if (d->open) {
        d->readMaster();
        d->reposition();
    }
}

int Table::fieldCount() const
{
    return int(d->dict.fields.size());
}

Field Table::field(int index)
{
    if (index < 0 || index >= d->dict.fields.size())
        d->error(tr("Field index %1 out of range in table '%2'.").arg(index).arg(d->tableName));
    return Field(this, index);
}

Field Table::fieldByName(const QString& name)
{
    return Field(this, d->fieldIndexOrThrow(name));
}

Field Table::findField(const QString& name)
{
    return fieldByName(name);
}

bool Table::hasField(const QString& name) const
{
    return d->dict.fieldIndex(name) >= 0;
}

QVariant Table::value(const QString& name) const
{
    return d->typedValue(d->fieldIndexOrThrow(name));
}

void Table::setValue(const QString& name, const QVariant& value)
{
    Field(this, d->fieldIndexOrThrow(name)).setValue(value);
}

bool Table::modified() const
{
    return d->editModified.contains(true);
}

void Table::setGetTextHandler(const QString& fieldName, GetTextHandler handler)
{
    d->getText.insert(fieldName.toLower(), std::move(handler));
}

void Table::setSetTextHandler(const QString& fieldName, SetTextHandler handler)
{
    d->setText.insert(fieldName.toLower(), std::move(handler));
}

void Table::edit()
{
    d->requireOpen();
    if (d->state == TableState::Edit || d->state == TableState::Insert)
        return;
    if (!d->hasRecord) {
        insert();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    // Inside a transaction on the server the record is read again and locked until the commit, so
    // that what is edited is what the other workstations last posted.
    // A row this transaction already holds, read since it last changed, is that already.
    if (d->dialect().supportsForUpdate() && d->db->inTransaction() && !d->currentHeld()) {
        Row locked;
        if (!d->readByRowId(d->current.rid, locked, false, d->dialect().forUpdate()))
            d->error(tr("The record of table '%1' was deleted by another user.").arg(d->tableName));
        d->db->noteRowLocked(d->tableName, locked.rid);
        const quint64 at = d->db->readMoment();
        d->current = locked;
        d->markFresh(at);
        d->dropBuffers();
    }
    d->editValues.clear();
    for (int i = 0; i < d->dict.fields.size(); ++i)
        d->editValues << d->dialect().fromStorage(d->dict.fields[i], d->current.stored[i]);
    d->editModified = QList<bool>(d->dict.fields.size(), false);
    d->state = TableState::Edit;
    Q_EMIT stateChanged();
    if (afterEdit)
        afterEdit(*this);
}

void Table::insert()
{
    d->requireOpen();
    checkBrowseMode();
    if (beforeInsert)
        beforeInsert(*this);
    d->editValues.clear();
    for (const FieldDef& f : d->dict.fields)
        d->editValues << (f.defaultValue.isValid() ? ConvertToFieldType(f, f.defaultValue) : QVariant());
    d->editModified = QList<bool>(d->dict.fields.size(), false);
    // A detail record belongs to its master's current record.
    if (d->master && d->masterHasRecord) {
        for (int i = 0; i < d->masterValues.size() && i < d->order.size(); ++i) {
            d->editValues[d->order[i].field] = ConvertToFieldType(d->dict.fields[d->order[i].field], d->masterValues[i]);
            d->editModified[d->order[i].field] = true;
        }
    }
    d->state = TableState::Insert;
    Q_EMIT stateChanged();
    if (onNewRecord)
        onNewRecord(*this);
    Q_EMIT recordChanged();
    if (afterInsert)
        afterInsert(*this);
}

void Table::append()
{
    insert();
}

void Table::Private::writeRecord()
{
    const bool inserting = state == TableState::Insert;
    const QString writeFail = tr("Table '%1' cannot be written.").arg(tableName);
    // On the server the statement gives back the row as written, which spares a round trip to read it
    // again; on SQLite the row is read again through the engine's own API, which costs less.
    const bool pg = dialect().isPostgres();
    // Inside a transaction that any failure undoes whole, a row edited on the server that the
    // transaction holds locked and unchanged since it was read is, once written, that row with the
    // values changed: the update need not give it back.
    const bool lockedAsRead = pg && !inserting && db->undoneWhole() && currentHeld();
    QVariantList values;
    QString sql;
    if (inserting) {
        QStringList cols, marks;
        for (int i = 0; i < dict.fields.size(); ++i) {
            cols << SqlDialect::quote(dict.fields[i].name);
            marks << QStringLiteral("?");
            values << dialect().toStorage(dict.fields[i], editValues[i]);
        }
        sql = QStringLiteral("INSERT INTO ") + quotedTable() + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')'
            + (pg ? QStringLiteral(" RETURNING ") + selectList() : SqlDialect::returningRowId());
    } else {
        QStringList sets;
        for (int i = 0; i < dict.fields.size(); ++i) {
            if (!editModified[i])
                continue;
            sets << SqlDialect::quote(dict.fields[i].name) + QStringLiteral(" = ?");
            values << dialect().toStorage(dict.fields[i], editValues[i]);
        }
        if (sets.isEmpty())
            return;
        sql = QStringLiteral("UPDATE ") + quotedTable() + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE ") + rid() + QStringLiteral(" = ?")
            + (pg && !lockedAsRead ? QStringLiteral(" RETURNING ") + selectList() : QString());
        values << current.rid;
    }
    db->requireWritable();
    // A held row changed by a cursor that queues its updates: queued; the row is then as written.
    if (lockedAsRead && queuedUpdates && db->queuesUpdate()) {
        QList<int> columns;
        for (int i = 0; i < dict.fields.size(); ++i)
            if (editModified[i])
                columns << i;
        values.removeLast();  // the row id
        db->queueUpdate(queuedTable, current.rid, columns, values);
        Row fresh = current;
        for (qsizetype k = 0; k < columns.size(); ++k)
            fresh.stored[columns[k]] = values[k];
        dropBuffers();
        setCurrent(fresh);
        db->noteRowLocked(tableName, fresh.rid);
        markFresh(db->readMoment());
        bof = eof = false;
        return;
    }
    // A row only added, in a posting on the server: queued, and sent with the rows added after it.
    if (inserting && queuedAppends && pg && db->queuesInsert(tableName)) {
        Row fresh;
        fresh.rid = db->queueInsert(queuedTable, values);
        fresh.stored = values;
        dropBuffers();
        setCurrent(fresh);
        bof = eof = false;
        return;
    }
    // What is queued for the table goes first, so that the rows are written in the order they came.
    sendQueued();
    // On the server a failed statement spoils the whole transaction; a save point keeps the failure
    // to this record so that the user can correct it and post again. A transaction that any failure
    // undoes whole needs none: a failed write ends the server's part of it instead.
    const bool savepoint = pg && db->inTransaction() && !db->undoneWhole();
    const bool abandonOnFailure = db->undoneWhole();
    if (savepoint)
        execPlain(QStringLiteral("SAVEPOINT kvel_post"));
    QSqlQuery failed(db->cursorConnection());
    const std::shared_ptr<QSqlQuery> statement = writeStatement(sql, failed);
    QSqlQuery& query = statement ? *statement : failed;
    bool ok = statement != nullptr;
    if (ok) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        ok = query.exec();
    }
    if (!ok) {
        // A statement that failed is prepared afresh next time.
        writeStatements.remove(sql);
        const QSqlError err = query.lastError();
        if (savepoint)
            execPlain(QStringLiteral("ROLLBACK TO SAVEPOINT kvel_post"));
        if (dialect().isUniqueViolation(err)) {
            // Without a save point the server's transaction can no longer be read: it names the index.
            const QString index = abandonOnFailure && pg ? serverViolatedIndex(err) : violatedIndex(inserting ? -1 : current.rid);
            const QString text = tr("Key violation in table '%1', index '%2'.").arg(tableName, index);
            if (abandonOnFailure)
                db->abandonTransaction(text);
            throw EKeyViolation(text);
        }
        abandoningOnFailure(abandonOnFailure, [&] { sqlError(query, writeFail); });
    }
    qint64 rowId = current.rid;
    Row fresh;
    if (lockedAsRead) {
        const bool written = query.numRowsAffected() > 0;
        query.finish();
        if (!written)
            abandoningOnFailure(true, [&] { error(tr("The record of table '%1' was deleted by another user.").arg(tableName)); });
        fresh = current;
        qsizetype k = 0;
        for (int i = 0; i < dict.fields.size(); ++i)
            if (editModified[i])
                fresh.stored[i] = values[k++];
    } else if (pg) {
        if (!query.next()) {
            if (savepoint)
                execPlain(QStringLiteral("ROLLBACK TO SAVEPOINT kvel_post"));
            abandoningOnFailure(abandonOnFailure, [&] {
                if (inserting)
                    sqlError(query, writeFail);
                query.finish();
                error(tr("The record of table '%1' was deleted by another user.").arg(tableName));
            });
        }
        fresh.rid = query.value(0).toLongLong();
        fresh.stored.reserve(dict.fields.size());
        for (int i = 0; i < dict.fields.size(); ++i)
            fresh.stored.append(query.value(i + 1));
        query.finish();
    } else {
        if (inserting) {
            if (!query.next())
                sqlError(query, writeFail);
            rowId = query.value(0).toLongLong();
        } else if (query.numRowsAffected() == 0) {
            query.finish();
            error(tr("The record of table '%1' was deleted by another user.").arg(tableName));
        }
        query.finish();
    }
    if (savepoint)
        execPlain(QStringLiteral("RELEASE SAVEPOINT kvel_post"));
    if (!pg && !readByRowId(rowId, fresh, false))
        error(tr("Table '%1' cannot be read.").arg(tableName));
    dropBuffers();
    setCurrent(fresh);
    if (pg) {
        // The row as written, which the write locked.
        db->noteRowLocked(tableName, fresh.rid);
        markFresh(db->readMoment());
    }
    bof = eof = false;
}

void Table::post()
{
    d->requireOpen();
    if (d->state != TableState::Edit && d->state != TableState::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    const bool inserting = d->state == TableState::Insert;
    for (int i = 0; i < d->dict.fields.size(); ++i) {
        const FieldDef& f = d->dict.fields[i];
        if (f.required && f.type != FieldType::AutoInc && !d->editValues[i].isValid())
            d->error(tr("Field '%1' must have a value.").arg(f.name));
    }
    // AutoInc numbers are given at the first post, and are not reused.
    QVariantList typedBefore = d->editValues;
    try {
        if (inserting) {
            for (int i = 0; i < d->dict.fields.size(); ++i)
                if (d->dict.fields[i].type == FieldType::AutoInc && !d->editValues[i].isValid())
                    d->editValues[i] = d->db->nextAutoInc(d->tableName, d->dict.fields[i].name);
        }
        d->writeRecord();
    } catch (...) {
        d->editValues = typedBefore;
        throw;
    }
    d->state = TableState::Browse;
    d->editValues.clear();
    d->editModified.clear();
    d->notifyTableChanged();
    Q_EMIT stateChanged();
    Q_EMIT dataChanged();
    Q_EMIT recordChanged();
    if (afterPost)
        afterPost(*this);
}

void Table::cancel()
{
    if (d->state != TableState::Edit && d->state != TableState::Insert)
        return;
    if (beforeCancel)
        beforeCancel(*this);
    d->state = TableState::Browse;
    d->editValues.clear();
    d->editModified.clear();
    Q_EMIT stateChanged();
    Q_EMIT recordChanged();
    if (afterCancel)
        afterCancel(*this);
}

void Table::deleteRecord()
{
    deleteRecordAndPlace(true);
}

void Table::deleteRecordUnplaced()
{
    deleteRecordAndPlace(false);
}

void Table::deleteRecordAndPlace(bool placeOnNeighbour)
{
    d->requireOpen();
    if (d->state == TableState::Insert) {
        cancel();
        return;
    }
    if (!d->hasRecord)
        d->error(tr("Table '%1' is empty.").arg(d->tableName));
    if (beforeDelete)
        beforeDelete(*this);
    const Row old = d->current;
    {
        d->write(QStringLiteral("DELETE FROM ") + d->quotedTable() + QStringLiteral(" WHERE ") + Private::rid()
                     + QStringLiteral(" = ?"),
                 {old.rid});
        // Copies of the row other cursors hold are no longer what the database holds.
        d->db->noteRowLocked(d->tableName, old.rid);
    }
    if (d->state == TableState::Edit) {
        d->state = TableState::Browse;
        d->editValues.clear();
        d->editModified.clear();
        Q_EMIT stateChanged();
    }
    d->notifyTableChanged();
    d->dropBuffers();
    // The next record takes its place; at the end, the previous one.
    if (!placeOnNeighbour) {
        d->clearPosition();
    } else if (!d->seek(d->beyondRow(old, false))) {
        const QList<Row> rows = d->fetch(d->beyondRow(old, true), true, 1);
        if (rows.isEmpty()) {
            d->clearPosition();
        } else {
            d->setCurrent(rows.first());
            d->bof = false;
            d->eof = true;
        }
    }
    Q_EMIT dataChanged();
    Q_EMIT recordChanged();
    if (afterDelete)
        afterDelete(*this);
}

void Table::checkBrowseMode()
{
    if (d->state == TableState::Edit || d->state == TableState::Insert)
        post();
}

void Table::setQueuedAppends(bool on)
{
    d->queuedAppends = on;
}

bool Table::queuedAppends() const
{
    return d->queuedAppends;
}

void Table::setQueuedUpdates(bool on)
{
    d->queuedUpdates = on;
}

bool Table::queuedUpdates() const
{
    return d->queuedUpdates;
}

Bookmark Table::bookmark() const
{
    return d->hasRecord ? Bookmark{d->current.rid} : Bookmark{};
}

HeldRecord Table::heldRecord() const
{
    HeldRecord record;
    if (!d->open || !d->hasRecord)
        return record;
    record.m_rowId = d->current.rid;
    record.m_stored = d->current.stored;
    record.m_readAt = d->freshRid == d->current.rid ? d->freshAt : 0;
    return record;
}

bool Table::gotoHeldRecord(const HeldRecord& record)
{
    d->requireOpen();
    checkBrowseMode();
    if (!record.isValid())
        return false;
    if (record.m_stored.size() != d->dict.fields.size() || !d->baseClause().isEmpty()
        || !d->db->heldSince(d->tableName, record.m_rowId, record.m_readAt))
        return gotoBookmark(Bookmark{record.m_rowId});
    if (beforeScroll)
        beforeScroll(*this);
    d->dropBuffers();
    d->setCurrent(Row{.rid = record.m_rowId, .stored = record.m_stored});
    d->markFresh(record.m_readAt);
    d->bof = d->eof = false;
    Q_EMIT recordChanged();
    return true;
}

bool Table::gotoBookmark(const Bookmark& bookmark)
{
    d->requireOpen();
    checkBrowseMode();
    if (!bookmark.isValid())
        return false;
    Row r;
    if (!d->readByRowId(bookmark.rowId, r, true))
        return false;
    if (beforeScroll)
        beforeScroll(*this);
    d->dropBuffers();
    d->setCurrent(r);
    d->bof = d->eof = false;
    Q_EMIT recordChanged();
    return true;
}
