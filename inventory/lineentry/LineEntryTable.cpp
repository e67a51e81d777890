// The tables behind a line-entry window (rules in the header).
#include "LineEntryTable.h"

#include "Exceptions.h"
#include "ItemTables.h"
#include "TData.h"
#include "dUtils06.h"

QString LineEntryTable::productFilter()
{
    return QStringLiteral("Type = 0 And StoreNo = 0");
}

LineEntryTable::LineEntryTable(TData& data, const TableDictionary& linesDictionary, std::function<bool()> locked,
                               const QString& itemFilter)
{
    m_lines = std::make_unique<Table>(data.dbTmp.get());
    m_lines->setTableName(TmpFileName());
    m_lines->setFieldDefs(linesDictionary);
    m_lines->createTable();
    m_lines->open();
    m_lines->onNewRecord = [](Table& t) { t.setValue(QString::fromLatin1(QuantityField), 1); };
    const auto refuseWhenLocked = [locked = std::move(locked)](Table&) {
        if (locked && locked())
            throw EAbort();
    };
    m_lines->beforeInsert = refuseWhenLocked;
    m_lines->beforeEdit = refuseWhenLocked;
    m_lines->beforeDelete = refuseWhenLocked;

    const QString itemTable = QString::fromLatin1(KvelItm::TableName);
    m_items = OpenTable(*data.dbKvel, itemTable, QString::fromLatin1(KvelItm::ByItemCode), false);
    m_items->setFilter(itemFilter);
    m_items->setFiltered(true);
    m_items->open();
    m_itemsByBarcode = OpenTable(*data.dbKvel, itemTable, QString::fromLatin1(KvelItm::ByBarcode), false);
    m_itemsByBarcode->setFilter(itemFilter);
    m_itemsByBarcode->setFiltered(true);
    m_itemsByBarcode->open();
}

LineEntryTable::~LineEntryTable()
{
    m_lines->beforePost = {};
    m_lines->afterPost = {};
    m_lines->close();
    m_lines->deleteTable();
}
