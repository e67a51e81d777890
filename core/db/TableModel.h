// The grid's model over a table cursor: the rows the cursor sees (its index, range, filter and master
// link), in its order, with only the columns shown. Rows are read in blocks as the view asks for them
// and only a few blocks are kept, so a table of a million items costs no more than the screen shown.
#pragma once

#include "Table.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows are read blockRows at a time; at most keptBlocks blocks stay in memory.
    static constexpr int BlockRows = 128;
    static constexpr int KeptBlocks = 32;

    explicit TableModel(Table* table, QObject* parent = nullptr);
    ~TableModel() override;

    Table* table() const;

    // The fields shown, in column order (all fields when never set). Raises EDatabaseError for a name
    // the table does not have.
    void setColumns(const QStringList& fieldNames);
    const QStringList& columns() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the value as text (displayText); EditRole: the typed value.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Orders the cursor by the column's field (the table's ad-hoc sort); done in SQL.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The row of the cursor's current record (-1 when there is none), and a move of the cursor to a row.
    int currentRow() const;
    bool setCurrentRow(int row);

    // Drops what was read and counts the rows again (the table's changes call it).
    void reload();

    // The display text of a stored value of a field, as the grid shows it.
    static QString displayText(const FieldDef& def, const QVariant& value);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
