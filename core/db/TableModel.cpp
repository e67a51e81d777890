// The paged grid model: a row count read once per change, and blocks of rows read by row number
// through the cursor (which orders them by its index and the row id) and dropped least recently used.
#include "TableModel.h"

#include "Currency.h"
#include "RowBlockCache.h"

#include <QCoreApplication>

// Answers a view's calls from two caches, the row count and the row blocks, which const reads fill
// on demand. Both are emptied together inside a model reset, after a table change or a new column
// list. The column names and their definitions run in parallel, so one column number indexes both
// and also the values of a cached row. Sorting and moving are passed on to the table, and without
// an active table the model has no rows.
struct TableModel::Private {
    // Becomes null when the table is destroyed, hence the null tests before its use.
    QPointer<Table> table;
    QStringList columns;
    QList<FieldDef> defs;
    // -1 means not counted yet; 0 is a real count, so an empty table is not counted again.
    mutable qint64 rowCount = -1;
    mutable RowBlockCache blocks{KeptBlocks};

    void clear() const
    {
        rowCount = -1;
        blocks.clear();
    }

    const QList<QVariantList>& block(qint64 start) const
    {
        return blocks.block(start, [&] { return table->readRows(start, BlockRows, columns); });
    }
};

TableModel::TableModel(Table* table, QObject* parent) : QAbstractTableModel(parent), d(std::make_unique<Private>())
{
    d->table = table;
    connect(table, &Table::dataChanged, this, &TableModel::reload);
    if (table->fieldCount() > 0) {
        QStringList all;
        for (const FieldDef& f : table->dictionary().fields)
            all << f.name;
        setColumns(all);
    }
}

TableModel::~TableModel() = default;

Table* TableModel::table() const
{
    return d->table;
}

void TableModel::setColumns(const QStringList& fieldNames)
{
    // Gathered aside first, so that an unknown name throws before the reset begins and the old
    // columns stay in force.
    QList<FieldDef> defs;
    for (const QString& name : fieldNames) {
        const FieldDef* def = d->table->dictionary().field(name);
        if (!def)
            throw EDatabaseError(QCoreApplication::translate("Kvel", "Field '%1' not found").arg(name));
        defs << *def;
    }
    beginResetModel();
    d->columns = fieldNames;
    d->defs = defs;
    // Cached rows are laid out for the old column list and would be misread with the new one.
    d->clear();
    endResetModel();
}

const QStringList& TableModel::columns() const
{
    return d->columns;
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !d->table || !d->table->active())
        return 0;
    if (d->rowCount < 0)
        d->rowCount = d->table->recordCount();
    // Qt numbers rows with int, so a larger count is capped.
    return int(std::min<qint64>(d->rowCount, std::numeric_limits<int>::max()));
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(d->columns.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !d->table || !d->table->active() || index.column() >= d->columns.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const qint64 row = index.row();
    // Row 300 lies in the block starting at 256 (300 % 128 = 44), at place 44.
    const qint64 start = row - row % BlockRows;
    const QList<QVariantList>& rows = d->block(start);
    const qint64 at = row - start;
    // A block may hold fewer rows than the earlier count promised; such a cell stays blank.
    if (at >= rows.size())
        return {};
    const QVariant& v = rows[at][index.column()];
    if (role == Qt::EditRole)
        return v;
    return displayText(d->defs[index.column()], v);
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= d->defs.size())
        return {};
    const FieldDef& f = d->defs[section];
    return f.label.isEmpty() ? f.name : f.label;
}

void TableModel::sort(int column, Qt::SortOrder order)
{
    if (!d->table || column >= d->columns.size())
        return;
    // A negative column removes the sort, and the order falls back to the table's index.
    if (column < 0) {
        d->table->setSortOrder({});
        return;
    }
    d->table->setSortOrder({SortField{.field = d->columns[column], .descending = order == Qt::DescendingOrder}});
}

int TableModel::currentRow() const
{
    if (!d->table || !d->table->active())
        return -1;
    return int(d->table->currentRow());
}

bool TableModel::setCurrentRow(int row)
{
    return d->table && d->table->active() && d->table->moveToRow(row);
}

void TableModel::reload()
{
    beginResetModel();
    d->clear();
    endResetModel();
}

QString TableModel::displayText(const FieldDef& def, const QVariant& value)
{
    // Tested before the switch, as an invalid value would otherwise show as False or 0.
    if (!value.isValid())
        return QString();
    switch (def.type) {
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Currency:
        return value.value<Currency>().toString(2);
    case FieldType::Double:
        // With two decimals 2.5 shows as 2.50; with none set, the number's general short form is
        // used.
        return def.decimals > 0 ? QString::number(value.toDouble(), 'f', def.decimals) : QString::number(value.toDouble());
    case FieldType::Date:
        return value.toDate().toString(Qt::ISODate);
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FieldType::BlobGraphic:
        return QString();
    default:
        return value.toString();
    }
}
