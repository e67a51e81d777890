// Renaming an item of the main office and carrying the new code into its detail tables.
#include "ItemCodeRenamer.h"

#include "Database.h"
#include "Exceptions.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "Table.h"
#include "UtilitySql.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// The item's store: the rename works on the main office's record.
constexpr int MainOffice = 0;

// One detail table: which rows belong to the item, and what they get.
struct DetailRule {
    RenameDetail detail;
    const char* table;
    const char* codeField;        // the field holding the item code
    const char* changedField;     // the field set
    bool setsNewCode;             // true: changedField := the new code; false: changedField := True
    bool openLayawaysOnly;        // only the lines not completed
};

// rename walks these entries in this order, so the bars fill one after another. The first three
// write the new code into the field they were found by. Sale lines keep the old code and get
// NonInventory set to True, so only there do codeField and changedField differ.
constexpr DetailRule Details[] = {
    {.detail = RenameDetail::Transactions, .table = KvelItr::TableName, .codeField = KvelItr::Code,
     .changedField = KvelItr::Code, .setsNewCode = true, .openLayawaysOnly = false},
    {.detail = RenameDetail::PurchaseOrders, .table = KvelPod::TableName, .codeField = KvelPod::ItemCode,
     .changedField = KvelPod::ItemCode, .setsNewCode = true, .openLayawaysOnly = false},
    {.detail = RenameDetail::Layaways, .table = KvelLyd::TableName, .codeField = KvelLyd::ItemCode,
     .changedField = KvelLyd::ItemCode, .setsNewCode = true, .openLayawaysOnly = true},
    {.detail = RenameDetail::SaleLines, .table = KvelSld::TableName, .codeField = KvelSld::ItemCode,
     .changedField = KvelSld::NonInventory, .setsNewCode = false, .openLayawaysOnly = false},
};

using Kvel::tr;

// Applies one rule inside the transaction that rename has opened; it neither starts nor commits
// one itself. The rule is held by reference and must outlive the object, which the static Details
// table does.
class DetailRename {
public:
    // The dictionary is dereferenced at once, so a table named in Details must have one.
    DetailRename(Database& db, const DetailRule& rule)
        : m_db(db)
        , m_rule(rule)
        , m_dictionary(*GetTableDictionary(QString::fromLatin1(rule.table)))
    {
    }

    // The item's rows of the table, by row id; changed in chunks, the bar told after each.
    void run(const QString& itemCode, const QString& newCode, const RenameProgress& progress)
    {
        const SqlDialect& dialect = m_db.dialect();
        const QString table = SqlDialect::quote(QString::fromLatin1(m_rule.table));
        QString condition = SqlDialect::quote(QString::fromLatin1(m_rule.codeField)) + QStringLiteral(" = ? AND \"StoreNo\" = ?");
        QVariantList values = {dialect.toStorage(field(m_rule.codeField), itemCode),
                               dialect.toStorage(field("StoreNo"), MainOffice)};
        // Completed layaway lines keep the old code.
        if (m_rule.openLayawaysOnly) {
            condition += QStringLiteral(" AND \"Completed\" = ?");
            values << dialect.toStorage(field(KvelLyd::Completed), false);
        }
        UtilityStatement select(m_db, QStringLiteral("SELECT \"_rid\" FROM ") + table + QStringLiteral(" WHERE ") + condition
                                          + QStringLiteral(" ORDER BY \"_rid\""));
        select.exec(values);
        // The row ids are collected before the first update, because writing the new code changes
        // the very field the condition tests. The set of rows is thus fixed, and the total for the
        // percentage is known.
        QList<qint64> rows;
        while (select.next())
            rows << select.value(0).toLongLong();
        select.query().finish();

        if (rows.isEmpty()) {
            tell(progress, 100);
            return;
        }
        QStringList marks;
        // The statement has a fixed number of marks, so the same one serves full chunks and a
        // shorter last chunk.
        for (int i = 0; i < ItemCodeRenamer::ChunkRows; ++i)
            marks << QStringLiteral("?");
        UtilityStatement update(m_db, QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")
                                          + SqlDialect::quote(QString::fromLatin1(m_rule.changedField))
                                          + QStringLiteral(" = ? WHERE \"_rid\" IN (") + marks.join(u',') + u')');
        const QVariant newValue = m_rule.setsNewCode ? dialect.toStorage(field(m_rule.changedField), newCode)
                                                     : dialect.toStorage(field(m_rule.changedField), true);
        const qsizetype total = rows.size();
        for (qsizetype first = 0; first < total; first += ItemCodeRenamer::ChunkRows) {
            QVariantList bound = {newValue};
            // With 23 rows the third pass starts at 20, binds the last three ids and fills the
            // other seven places with -1, which match no row.
            for (int i = 0; i < ItemCodeRenamer::ChunkRows; ++i)
                bound << (first + i < total ? rows[first + i] : qint64(-1)); // row ids are never negative
            update.exec(bound);
            const qsizetype done = std::min(total, first + ItemCodeRenamer::ChunkRows);
            // 23 rows give 43, 87 and 100; the min above keeps the last pass from counting 30.
            // Exact halves go to the even number in the default rounding mode, so 10 of 80 rows
            // gives 12.
            tell(progress, int(std::nearbyint(double(done) * 100.0 / double(total))));
        }
        // Sent once per table after its last chunk; a stop or a table without matching rows does
        // not get here.
        m_db.notifyChanged(QString::fromLatin1(m_rule.table));
    }

private:
    const FieldDef& field(const char* name) const { return *m_dictionary.field(QString::fromLatin1(name)); }

    // An empty callback never stops the rename. An answer of false raises EAbort, which leaves run
    // and rename before the commit is reached.
    void tell(const RenameProgress& progress, int percent) const
    {
        if (progress && !progress(m_rule.detail, percent))
            throw EAbort();
    }

    Database& m_db;
    const DetailRule& m_rule;
    TableDictionary m_dictionary;
};

} // namespace

ItemCodeRenamer::ItemCodeRenamer(Database& db)
    : m_db(db)
{
}

ItemCodeCheck ItemCodeRenamer::verify(const QString& itemCode, const QString& newCode) const
{
    const TableDictionary items = KvelItm::dictionary();
    const SqlDialect& dialect = m_db.dialect();
    UtilityStatement find(m_db, QStringLiteral("SELECT \"Description1\" FROM \"KvelItm\" WHERE \"Code\" = ? AND \"StoreNo\" = ?"));
    // One prepared statement serves both codes, so it is finished after each lookup before it runs
    // again. A null description asks only whether the code exists.
    const auto lookUp = [&](const QString& code, QString* description) {
        find.exec({dialect.toStorage(*items.field(KvelItm::Code), code),
                   dialect.toStorage(*items.field(KvelItm::StoreNo), MainOffice)});
        const bool found = find.next();
        if (found && description)
            *description = find.value(0).toString();
        find.query().finish();
        return found;
    };

    ItemCodeCheck check;
    check.found = !itemCode.isEmpty() && lookUp(itemCode, &check.description);
    if (!check.found)
        check.description = tr("Item does NOT Exist.");
    // Typing the same existing code twice leaves OK disabled, since the lookup of the new code
    // then finds the item itself.
    check.okEnabled = check.found && !newCode.isEmpty() && !lookUp(newCode, nullptr);
    return check;
}

// This does not call verify. A new code that is already taken shows up only when the item is
// posted, after the detail tables have been walked.
void ItemCodeRenamer::rename(const QString& itemCode, const QString& newCode, int programVariant,
                             const RenameProgress& progress)
{
    TransactionGuard transaction(m_db);
    // The item first: locked on the server for the whole rename, and its layaways checked before any
    // other row is touched.
    Table item(&m_db);
    item.setTableName(QString::fromLatin1(KvelItm::TableName));
    item.setIndexName(QString::fromLatin1(KvelItm::ByItemCode));
    item.open();
    if (!item.findKey({itemCode, MainOffice}))
        throw Exception(itemCode + tr(" - Item does not exist."));
    item.edit();
    // Only a quantity above 0 refuses. At 0 or below the rename goes on, and the Layaways rule
    // still moves any open lines it finds.
    if (item.fieldByName(QString::fromLatin1(KvelItm::QtyLayAway)).asFloat() > 0)
        throw Exception(itemCode + tr(" - Item has layaways. Revision not possible"));

    for (const DetailRule& rule : Details) {
        // The detail tables are skipped, but each bar is still set to 100 and may still stop the
        // rename.
        if (programVariant == 4) {
            if (progress && !progress(rule.detail, 100))
                throw EAbort();
            continue;
        }
        DetailRename(m_db, rule).run(itemCode, newCode, progress);
    }

    // The item takes its new code last, and the post must come before the commit so that it
    // belongs to the same transaction as the detail rows.
    item.fieldByName(QString::fromLatin1(KvelItm::Code)).setAsString(newCode);
    item.post();
    transaction.commit();
}
