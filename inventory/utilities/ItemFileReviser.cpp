// The item-file revision: a keyed walk through the code range, a page at a time, writing only what
// changes, in one transaction.
#include "ItemFileReviser.h"

#include "Database.h"
#include "Exceptions.h"
#include "RevisePrice.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "UtilitySql.h"

#include <QCoreApplication>
#include <QHash>
#include <memory>

namespace {

// Walks the items of a code range and rewrites those that match the category limits. Revision
// holds the state of one run: run() opens the transaction, counts the range, then has page() read
// the rows, matches() pick them, revise() alter a copy and write() store the difference between
// copy and original. The field list built by readFields() ties these together, since it fixes both
// the selected columns and the fields write() compares. Description and category texts, like the
// prepared statements, are kept for the length of the run.
const char* const PriceFields[] = {KvelItm::RegularPrice, KvelItm::MSRPrice, KvelItm::WholesalePrice};

// The item fields a revision reads and may write, in the order they are selected after the row id: the
// key, the categories, and only what the options touch.
QStringList readFields(const ReviseItemOptions& o)
{
    // Code and StoreNo are needed whatever the options, because page() builds its next starting
    // point from them. The categories serve matches() and the description lookups.
    QStringList f = {KvelItm::Code, KvelItm::StoreNo, KvelItm::Category1, KvelItm::Category2};
    const auto add = [&f](bool wanted, const char* field) {
        if (wanted)
            f << QString::fromLatin1(field);
    };
    add(o.pointRate.has_value(), KvelItm::PointRate);
    add(o.gstTaxable.has_value(), KvelItm::GSTTaxable);
    add(o.pstTaxable.has_value(), KvelItm::PSTTaxable);
    add(o.commission.has_value(), KvelItm::Commission);
    add(o.oversell.has_value(), KvelItm::Oversell);
    add(o.printLabels.has_value(), KvelItm::PrintLabels);
    add(o.minDiscount.has_value(), KvelItm::MinDiscount);
    add(o.maxDiscount.has_value(), KvelItm::MaxDiscount);
    add(o.minimumQty.has_value(), KvelItm::MinimumQty);
    add(o.maximumQty.has_value(), KvelItm::MaximumQty);
    // One revised price brings in all three, since its base may be any of them.
    const PriceRevision* prices[] = {&o.regular, &o.msr, &o.wholesale};
    bool anyPrice = false;
    for (const PriceRevision* p : prices)
        anyPrice = anyPrice || p->revise;
    if (anyPrice) {
        for (const char* price : PriceFields)
            f << QString::fromLatin1(price);
    }
    // Either option selects all fourteen texts. Those the other option would have set stay as
    // read, so write() finds them equal and leaves them out.
    if (o.updateDescriptions || o.updateAdditionalDescriptions) {
        f << QString::fromLatin1(KvelItm::Description1) << QString::fromLatin1(KvelItm::Description2);
        for (int n = 1; n <= 12; ++n)
            f << KvelItm::AddDescription(n);
    }
    return f;
}

// One row as read: the row id that write() updates by, and the field values by name, already
// converted from their stored form.
struct Item {
    qint64 rowId = -1;
    QHash<QString, QVariant> values;
};

// A description record's texts: Description1, Description2, AddDescription1 to 12.
using DescriptionTexts = QStringList;

// Made for a single run: the change count is not reset, and the options are held by reference, so
// they must outlive the object.
class Revision {
public:
    Revision(Database& db, const ReviseItemOptions& options)
        : m_db(db)
        , m_dialect(db.dialect())
        , m_options(options)
        , m_items(KvelItm::dictionary())
        , m_fields(readFields(options))
    {
    }

    ReviseOutcome run(const ReviseProgress& progress);

private:
    // Appends one value for each placeholder it writes, in the same order, so the clause must come
    // before other placeholders in the statement.
    QString rangeClause(QVariantList& values) const;
    QList<Item> page(const Item* after);
    bool matches(const Item& item) const;
    void revise(Item& item);
    std::optional<DescriptionTexts> descriptionOf(const QString& category, const QString& subCategory);
    std::optional<DescriptionTexts> categoryOf(const QString& category);
    void write(const Item& before, const Item& after);

    // The field must be in the item dictionary, because the lookup result is dereferenced
    // unchecked.
    QVariant stored(const QString& field, const QVariant& value) const
    {
        return m_dialect.toStorage(*m_items.field(field), value);
    }

    Database& m_db;
    const SqlDialect& m_dialect;
    const ReviseItemOptions& m_options;
    TableDictionary m_items;
    QStringList m_fields;
    std::unique_ptr<UtilityStatement> m_firstPage;
    std::unique_ptr<UtilityStatement> m_nextPage;
    // A null store needs its own statement, since comparing with NULL by = or > is never true in
    // SQL.
    std::unique_ptr<UtilityStatement> m_nextPageNullStore;
    std::unique_ptr<UtilityStatement> m_description;
    std::unique_ptr<UtilityStatement> m_category;
    QHash<QString, std::shared_ptr<UtilityStatement>> m_updates; // by the changed fields
    // An empty optional is kept too, so a pair without a description record is also looked up just
    // once.
    QHash<QPair<QString, QString>, std::optional<DescriptionTexts>> m_descriptions;
    QHash<QString, std::optional<DescriptionTexts>> m_categories;
    qint64 m_changed = 0;
};

QString Revision::rangeClause(QVariantList& values) const
{
    QStringList parts;
    if (!m_options.startCode.isEmpty()) {
        parts << QStringLiteral("\"Code\" >= ?");
        values << stored(KvelItm::Code, m_options.startCode);
    }
    if (!m_options.endCode.isEmpty()) {
        parts << QStringLiteral("\"Code\" <= ?");
        values << stored(KvelItm::Code, m_options.endCode);
    }
    // With neither bound set, the always-true condition keeps the WHERE valid and lets page()
    // append its own conditions with AND.
    return parts.isEmpty() ? QStringLiteral("1=1") : parts.join(QStringLiteral(" AND "));
}

// The next page of the range in the order of "By Item Code" (code, store, then row id), after the
// item given (from the first when none is). The plain lower bound on the code lets the engine seek to
// the page instead of walking the index from its start.
QList<Item> Revision::page(const Item* after)
{
    QVariantList values;
    // The range values enter the list first because the range opens the WHERE; the position values
    // are appended after them.
    const QString range = rangeClause(values);
    // The row id is column 0 and the fields follow in the order of m_fields, which is why the
    // reading loop below takes field i from column i + 1.
    QStringList columns = {SqlDialect::quote(SqlDialect::rowIdColumn())};
    for (const QString& f : m_fields)
        columns << m_dialect.selectColumn(*m_items.field(f));
    // The order must agree with the conditions that find the next page. The row id settles ties
    // between rows of equal code and store, so a page boundary neither repeats nor skips a row.
    const QString order = QStringLiteral(" ORDER BY ") + m_dialect.keyColumn(*m_items.field(KvelItm::Code), KeyCompare::Plain)
        + QStringLiteral(", ") + m_dialect.keyColumn(*m_items.field(KvelItm::StoreNo), KeyCompare::Plain)
        + QStringLiteral(", \"_rid\" LIMIT ") + QString::number(ItemFileReviser::PageRows);
    const QString head = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM \"KvelItm\" WHERE ")
        + range;

    UtilityStatement* statement = nullptr;
    if (!after) {
        // The statement text depends on the options and m_fields alone, which stay the same during
        // a run, so each form is prepared once and then only bound again.
        if (!m_firstPage)
            m_firstPage = std::make_unique<UtilityStatement>(m_db, head + order);
        statement = m_firstPage.get();
    } else {
        const QVariant code = stored(KvelItm::Code, after->values.value(KvelItm::Code));
        const QVariant store = after->values.value(KvelItm::StoreNo);
        // Null stores are taken to come first within a code: after one, the rest is the same code
        // with a store, or a null store with a higher row id.
        if (store.isNull()) {
            if (!m_nextPageNullStore)
                m_nextPageNullStore = std::make_unique<UtilityStatement>(
                    m_db, head
                        + QStringLiteral(" AND \"Code\" >= ? AND (\"Code\" > ? OR (\"Code\" = ? AND \"StoreNo\" IS NOT NULL)"
                                         " OR (\"Code\" = ? AND \"StoreNo\" IS NULL AND \"_rid\" > ?))")
                        + order);
            statement = m_nextPageNullStore.get();
            values << code << code << code << code << after->rowId;
        } else {
            // After code A, store 2, row id 7, the next rows are those with a code above A, with
            // code A and a store above 2, or with A and 2 and a row id above 7.
            if (!m_nextPage)
                m_nextPage = std::make_unique<UtilityStatement>(
                    m_db, head
                        + QStringLiteral(" AND \"Code\" >= ? AND (\"Code\" > ? OR (\"Code\" = ? AND \"StoreNo\" > ?)"
                                         " OR (\"Code\" = ? AND \"StoreNo\" = ? AND \"_rid\" > ?))")
                        + order);
            statement = m_nextPage.get();
            const QVariant s = stored(KvelItm::StoreNo, store);
            // The order follows the placeholders: code for the lower bound, code for the higher
            // codes, code and store for the higher stores, then code, store and row id for the
            // tie.
            values << code << code << code << s << code << s << after->rowId;
        }
    }
    statement->exec(values);
    QList<Item> items;
    while (statement->next()) {
        Item item;
        item.rowId = statement->value(0).toLongLong();
        for (int i = 0; i < m_fields.size(); ++i)
            item.values.insert(m_fields[i], m_dialect.fromStorage(*m_items.field(m_fields[i]), statement->value(i + 1)));
        items << item;
    }
    // The whole page is in memory by now, so the query is released before run() starts updating
    // the same table.
    statement->query().finish();
    return items;
}

bool Revision::matches(const Item& item) const
{
    // The comparison is case-sensitive. A null category reads as an empty text, so it fails a
    // limit that is set.
    if (!m_options.limitCategory.isEmpty() && item.values.value(KvelItm::Category1).toString() != m_options.limitCategory)
        return false;
    if (!m_options.limitSubCategory.isEmpty()
        && item.values.value(KvelItm::Category2).toString() != m_options.limitSubCategory)
        return false;
    return true;
}

void Revision::revise(Item& item)
{
    QHash<QString, QVariant>& v = item.values;
    // The test is whether the option holds a value, not what the value is: a chosen false or 0 is
    // set, and an option left empty keeps the item's own value.
    const auto set = [&v](const char* field, const auto& value) {
        if (value)
            v[QString::fromLatin1(field)] = *value;
    };
    set(KvelItm::PointRate, m_options.pointRate);
    set(KvelItm::GSTTaxable, m_options.gstTaxable);
    set(KvelItm::PSTTaxable, m_options.pstTaxable);
    set(KvelItm::Commission, m_options.commission);
    set(KvelItm::Oversell, m_options.oversell);
    set(KvelItm::PrintLabels, m_options.printLabels);
    set(KvelItm::MinDiscount, m_options.minDiscount);
    set(KvelItm::MaxDiscount, m_options.maxDiscount);
    set(KvelItm::MinimumQty, m_options.minimumQty);
    set(KvelItm::MaximumQty, m_options.maximumQty);
    // Done ahead of the descriptions, so that they are looked up by the new category pair. Empty
    // texts are assigned as well.
    if (m_options.reviseCategory) {
        v[KvelItm::Category1] = m_options.category;
        v[KvelItm::Category2] = m_options.subCategory;
    }

    const PriceRevision* prices[] = {&m_options.regular, &m_options.msr, &m_options.wholesale};
    // Prices are revised in place, so order matters. With a step of 0.01 and nothing removed,
    // Regular 10.00 by 1.1 becomes 11.00, and an MSR of twice Regular then becomes 22.00, not
    // 20.00.
    for (int p = 0; p < 3; ++p) {
        if (!prices[p]->revise)
            continue;
        // The base's enum value is the index into PriceFields, so both must keep the same order.
        // None is -1 and would index before the array; run() rejects it beforehand.
        const Currency base = v.value(PriceFields[int(prices[p]->base)]).value<Currency>();
        v[PriceFields[p]] = QVariant::fromValue(revisePrice(base, prices[p]->factor, m_options.roundTo, m_options.remove));
    }

    if (!m_options.updateDescriptions && !m_options.updateAdditionalDescriptions)
        return;
    const QString category = v.value(KvelItm::Category1).toString();
    const std::optional<DescriptionTexts> description
        = descriptionOf(category, v.value(KvelItm::Category2).toString());
    if (description) {
        if (m_options.updateDescriptions) {
            v[KvelItm::Description1] = description->at(0);
            v[KvelItm::Description2] = description->at(1);
        }
        if (m_options.updateAdditionalDescriptions) {
            // Positions 0 and 1 hold Description1 and Description2, so AddDescription 1 is at
            // position 2 and AddDescription 12 at 13.
            for (int n = 1; n <= 12; ++n)
                v[KvelItm::AddDescription(n)] = description->at(n + 1);
        }
    } else if (m_options.updateDescriptions) {
        // When there is no category record either, the item keeps the descriptions it has.
        if (const std::optional<DescriptionTexts> fromCategory = categoryOf(category)) {
            v[KvelItm::Description1] = fromCategory->at(0);
            v[KvelItm::Description2] = fromCategory->at(1);
        }
    }
}

std::optional<DescriptionTexts> Revision::descriptionOf(const QString& category, const QString& subCategory)
{
    const QPair<QString, QString> key(category, subCategory);
    const auto found = m_descriptions.constFind(key);
    if (found != m_descriptions.cend())
        return *found;
    if (!m_description) {
        QStringList fields = {KvelDes::Description1, KvelDes::Description2};
        for (int n = 1; n <= 12; ++n)
            fields << KvelDes::AddDescription(n);
        m_description = std::make_unique<UtilityStatement>(
            m_db, QStringLiteral("SELECT ") + QuotedColumns(fields)
                + QStringLiteral(" FROM \"KvelDes\" WHERE \"Category\" = ? AND \"SubCategory\" = ?"));
    }
    const TableDictionary des = KvelDes::dictionary();
    m_description->exec({m_dialect.toStorage(*des.field(KvelDes::Category), category),
                         m_dialect.toStorage(*des.field(KvelDes::SubCategory), subCategory)});
    std::optional<DescriptionTexts> texts;
    if (m_description->next()) {
        texts = DescriptionTexts();
        // Fourteen is the two descriptions plus the twelve additional ones, in the order selected
        // above; revise() relies on these positions.
        for (int i = 0; i < 14; ++i)
            texts->append(m_description->value(i).toString());
    }
    m_description->query().finish();
    // Stored whether or not a record was found, which spares a query for each further item of the
    // same pair.
    m_descriptions.insert(key, texts);
    return texts;
}

std::optional<DescriptionTexts> Revision::categoryOf(const QString& category)
{
    const auto found = m_categories.constFind(category);
    if (found != m_categories.cend())
        return *found;
    if (!m_category)
        m_category = std::make_unique<UtilityStatement>(
            m_db, QStringLiteral("SELECT \"Description1\", \"Description2\" FROM \"KvelCat\" WHERE \"Code\" = ?"));
    // The code is taken as unique: only the first row found is used, and the answer is kept even
    // when there is none.
    m_category->exec({m_dialect.toStorage(*KvelCat::dictionary().field(KvelCat::Code), category)});
    std::optional<DescriptionTexts> texts;
    if (m_category->next())
        texts = DescriptionTexts {m_category->value(0).toString(), m_category->value(1).toString()};
    m_category->query().finish();
    m_categories.insert(category, texts);
    return texts;
}

void Revision::write(const Item& before, const Item& after)
{
    QStringList changed;
    QVariantList values;
    for (const QString& f : m_fields) {
        const QVariant& now = after.values.value(f);
        const QVariant& was = before.values.value(f);
        // Null and an empty or zero value count as different, so going from one to the other is
        // written. Two nulls count as equal.
        if (now.isNull() == was.isNull() && (now.isNull() || now == was))
            continue;
        changed << f;
        values << stored(f, now);
    }
    if (changed.isEmpty())
        return;
    // The names follow the order of m_fields, so the same set of changed fields gives the same key
    // and shares one prepared UPDATE.
    const QString key = changed.join(u',');
    // The reference points into the hash, where a first use has just added an empty entry; filling
    // it below stores the statement for later items.
    std::shared_ptr<UtilityStatement>& update = m_updates[key];
    if (!update) {
        QStringList sets;
        for (const QString& f : changed)
            sets << SqlDialect::quote(f) + QStringLiteral(" = ?");
        update = std::make_shared<UtilityStatement>(
            m_db, QStringLiteral("UPDATE \"KvelItm\" SET ") + sets.join(QStringLiteral(", "))
                + QStringLiteral(" WHERE \"_rid\" = ?"));
    }
    // Bound last, because the WHERE comes after the SET placeholders.
    values << after.rowId;
    update->exec(values);
    ++m_changed;
}

ReviseOutcome Revision::run(const ReviseProgress& progress)
{
    const PriceRevision* prices[] = {&m_options.regular, &m_options.msr, &m_options.wholesale};
    // Checked before the transaction starts, so a missing base is reported without touching the
    // database.
    for (const PriceRevision* p : prices) {
        if (p->revise && p->base == RevisePriceBase::None)
            throw Exception(QCoreApplication::translate("Kvel", "The base price to revise from is not chosen."));
    }

    // An exception below leaves without reaching commit(), and the updates made so far are then
    // undone.
    TransactionGuard transaction(m_db);
    QVariantList values;
    UtilityStatement count(m_db, QStringLiteral("SELECT COUNT(*) FROM \"KvelItm\" WHERE ") + rangeClause(values));
    count.exec(values);
    // Counts the whole range, including items the category limits will pass over.
    const qint64 total = count.next() ? count.value(0).toLongLong() : 0;
    count.query().finish();

    qint64 done = 0;
    QList<Item> items = page(nullptr);
    while (!items.isEmpty()) {
        for (const Item& item : std::as_const(items)) {
            if (matches(item)) {
                // The original is kept beside the copy so that write() can tell which fields
                // changed.
                Item revised = item;
                revise(revised);
                write(item, revised);
            }
            // Items that do not match count as done too, otherwise the progress would not reach
            // the total.
            ++done;
            if (progress && !progress(done, total))
                throw EAbort();
        }
        // A short page is the last. 1200 items are read as 500, 500 and 200; 1000 items need a
        // third, empty page, which ends the loop.
        if (items.size() < ItemFileReviser::PageRows)
            break;
        // Code and StoreNo are not among the fields revised, so the updates cannot move rows
        // across this position.
        const Item last = items.last();
        items = page(&last);
    }
    transaction.commit();
    // Told only after the commit, and not at all when no item was altered.
    if (m_changed > 0)
        m_db.notifyChanged(QString::fromLatin1(KvelItm::TableName));
    return {.itemsInRange = total, .itemsChanged = m_changed};
}

} // namespace

ItemFileReviser::ItemFileReviser(Database& db)
    : m_db(db)
{
}

ReviseOutcome ItemFileReviser::run(const ReviseItemOptions& options, const ReviseProgress& progress)
{
    // A new Revision for each run starts with empty caches and a zero count.
    Revision revision(m_db, options);
    return revision.run(progress);
}
