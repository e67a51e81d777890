// The record navigator over a plain Table.
#include "TableNavigatorTarget.h"

// The table's three signals are passed on as one, because the navigator reads the whole state
// again whichever of them fired.
TableNavigatorTarget::TableNavigatorTarget(Table& table, QObject* parent)
    : QObject(parent)
    , m_table(&table)
{
    connect(m_table, &Table::stateChanged, this, &TableNavigatorTarget::navigatorStateChanged);
    connect(m_table, &Table::recordChanged, this, &TableNavigatorTarget::navigatorStateChanged);
    connect(m_table, &Table::dataChanged, this, &TableNavigatorTarget::navigatorStateChanged);
}

void TableNavigatorTarget::deleteRecord()
{
    // isEmpty() is also true for a closed table, which is left alone. The Insert test lets a row
    // being entered through even when the table reports no records.
    if (!isEmpty() || m_table->state() == TableState::Insert)
        m_table->deleteRecord();
}

bool TableNavigatorTarget::isEditing() const
{
    return m_table->state() == TableState::Edit || m_table->state() == TableState::Insert;
}
