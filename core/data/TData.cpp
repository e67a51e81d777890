// The shared data components: the connections, the table cursors with their indexes and master links,
// the memory tables, the raw printers and the field handlers.
#include "TData.h"

#include "ItemPicture.h"
#include "MemoryTables.h"
#include "Schema.h"
#include "SettingsFile.h"
#include "TRAWPrinter.h"
#include "dUtils06.h"

#include <QDate>

namespace {

// The instance that Data() hands out. The first TData built takes the place and gives it up in its
// destructor; a later one neither replaces it nor moves up when it goes.
TData* s_data = nullptr;

// Where a table cursor of dbKvel points: its table and its index, or the key fields of a detail cursor
// and the master whose current record it follows.
struct CursorSpec {
    // A pointer to member rather than to a table, so that this one constant list serves connect()
    // and disconnect() on whichever TData they run for.
    Table* TData::*member;
    const char* tableName;
    // Tested before keyFields in connect(): a row with both would be ordered by the index, and its
    // key fields would serve the master link alone. A row with neither, such as VYRTrk, gets no
    // order set.
    const char* indexName = nullptr;
    const char* keyFields = nullptr; // a detail cursor's order ("Code;StoreNo")
    Table* TData::*master = nullptr; // set after every cursor exists
};

// A master must stand above its details, because disconnect() deletes from the bottom up. IcTrn
// and ItmTrn are two cursors on the same table: the first goes by its own index, the second
// follows the current record of ItmFile.
const CursorSpec Cursors[] = {
    { .member = &TData::VYRTrk, .tableName = KvelTrk::TableName },
    { .member = &TData::CmpFile, .tableName = KvelCmp::TableName },
    { .member = &TData::DefFile, .tableName = KvelDef::TableName },
    { .member = &TData::UsrFile, .tableName = KvelUsr::TableName, .indexName = "By User Name" },
    { .member = &TData::TimFile, .tableName = KvelTim::TableName },
    { .member = &TData::StrFile, .tableName = KvelStr::TableName, .indexName = "Store Number" },
    { .member = &TData::CusFile, .tableName = KvelCus::TableName, .indexName = "By Client Telephone" },
    { .member = &TData::ClbFile, .tableName = KvelClb::TableName, .indexName = "By Name" },
    { .member = &TData::VenFile, .tableName = KvelSup::TableName, .indexName = "By Supplier Code" },
    { .member = &TData::SlbFile, .tableName = KvelSlb::TableName, .indexName = "By Name" },
    { .member = &TData::ItmFile, .tableName = KvelItm::TableName, .indexName = "By Item Code" },
    { .member = &TData::IcTrn, .tableName = KvelItr::TableName, .indexName = "By Item Code" },
    { .member = &TData::ItmTrn,
        .tableName = KvelItr::TableName,
        .keyFields = "Code;StoreNo",
        .master = &TData::ItmFile },
    { .member = &TData::IlbFile, .tableName = KvelIlb::TableName, .indexName = "By Name" },
    { .member = &TData::CatFile, .tableName = KvelCat::TableName, .indexName = "By Category Code" },
    { .member = &TData::DesFile, .tableName = KvelDes::TableName, .indexName = "By Category" },
    { .member = &TData::LayFile, .tableName = KvelLay::TableName, .indexName = "By Control Code" },
    { .member = &TData::LydFile, .tableName = KvelLyd::TableName, .keyFields = "ControlNo", .master = &TData::LayFile },
    { .member = &TData::CdtFile, .tableName = KvelCdt::TableName, .indexName = "By Credit No" },
    { .member = &TData::RepFile, .tableName = KvelRep::TableName, .indexName = "By Repair No" },
    { .member = &TData::RlbFile, .tableName = KvelRlb::TableName, .indexName = "By Name" },
    { .member = &TData::SalFile, .tableName = KvelSal::TableName, .indexName = "By Transaction No" },
    { .member = &TData::SldFile,
        .tableName = KvelSld::TableName,
        .keyFields = "ReceiptNo;StoreNo",
        .master = &TData::SalFile },
    { .member = &TData::PosFile, .tableName = KvelPos::TableName, .indexName = "By PO Number" },
    { .member = &TData::PodFile, .tableName = KvelPod::TableName, .indexName = "By PO Number" },
    { .member = &TData::InvFile, .tableName = KvelInv::TableName, .indexName = "By Invoice No" },
    { .member = &TData::IndFile, .tableName = KvelInd::TableName, .keyFields = "InvoiceNo", .master = &TData::InvFile },
};

// A memory table on db with its layout, made when the database does not hold it yet.
Table* memoryTable(Database* db, const TableDictionary& layout, QObject* parent)
{
    // The name and layout are set first because exists() and createTable() take no arguments and
    // work from what the table already holds.
    auto* table = new Table(db, parent);
    table->setTableName(layout.tableName);
    table->setFieldDefs(layout);
    if (!table->exists())
        table->createTable();
    return table;
}

// The field's value as text, through the cursor's own conversion; "" for null.
QString valueText(const Table& table, const QString& field)
{
    // An unknown field name gives a negative index and ends as "" too, before the value is asked
    // for.
    const int index = table.dictionary().fieldIndex(field);
    if (index < 0 || !table.value(field).isValid())
        return {};
    // Field takes a non-const Table; the cast serves only to read the text.
    return Field(const_cast<Table*>(&table), index).asString();
}

} // namespace

TData* Data()
{
    return s_data;
}

// Makes only what needs no connection: the memory database, its two tables and the printers. The
// cursors on dbKvel come with connect(). dbTmp has to exist before memoryTable() is given its
// pointer.
TData::TData(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Data"));
    dbTmp = std::make_unique<Database>(ConnectionSpec::memory());
    LblTmp = memoryTable(dbTmp.get(), LblTmpTable::dictionary(), this);
    TmpRec = memoryTable(dbTmp.get(), TmpRecTable::dictionary(), this);
    Prn = new TRAWPrinter(this);
    Prn->setObjectName(QStringLiteral("Prn"));
    Pole = new TRAWPrinter(this);
    Pole->setObjectName(QStringLiteral("Pole"));
    if (!s_data)
        s_data = this;
}

// The tables are children of this object, and QObject would delete them only after the members
// holding the databases are gone. They are therefore deleted here by hand, each group ahead of its
// database; the printers are left to QObject.
TData::~TData()
{
    disconnect();
    // The memory tables go before their database.
    delete LblTmp;
    delete TmpRec;
    LblTmp = TmpRec = nullptr;
    dbTmp.reset();
    if (s_data == this)
        s_data = nullptr;
}

// May be called again to change the connection: the old cursors are deleted and new ones made, so
// a Table pointer kept from before is no longer valid. Cursors are created in a first pass and
// linked to their masters in a second.
void TData::connect(const ConnectionSpec& spec)
{
    disconnect();
    dbKvel = std::make_unique<Database>(spec);
    for (const CursorSpec& c : Cursors) {
        auto* table = new Table(dbKvel.get(), this);
        table->setObjectName(QLatin1String(c.tableName));
        table->setTableName(QLatin1String(c.tableName));
        // UsrFile, for example, takes the index "By User Name", while ItmTrn has no index name and
        // is ordered by "Code;StoreNo".
        if (c.indexName)
            table->setIndexName(QLatin1String(c.indexName));
        else if (c.keyFields)
            table->setIndexFieldNames(QLatin1String(c.keyFields));
        this->*c.member = table;
    }
    // The key fields that gave a detail its order also form its link: SldFile follows SalFile on
    // "ReceiptNo;StoreNo".
    for (const CursorSpec& c : Cursors)
        if (c.master)
            (this->*c.member)->setMasterSource(this->*c.master, QLatin1String(c.keyFields));
    // Set on every connect, since the cursor that carried the handler before was deleted.
    PosFile->onNewRecord = &TData::PosFileNewRecord;
}

// Also runs with nothing connected, from the first connect() and from the destructor; deleting
// null pointers does nothing, so the cursor members must be null until connect() fills them.
void TData::disconnect()
{
    // Details first, so that no cursor outlives the master it follows.
    for (auto it = std::rbegin(Cursors); it != std::rend(Cursors); ++it) {
        // A reference to the member itself, so that clearing it below is seen by code that tests
        // the cursor, as CategoryCodeGetText does with DefFile.
        Table*& table = this->*it->member;
        delete table;
        table = nullptr;
    }
    // Last, because the cursors were built on this database's raw pointer.
    dbKvel.reset();
}

QString TData::UsrFilePasswordGetText(const Table& table, const QString& field, bool /*displayText*/)
{
    return Encrypt(true, table.value(field).toString());
}

void TData::UsrFilePasswordSetText(Table& table, const QString& field, const QString& text)
{
    table.setValue(field, Encrypt(true, text));
}

QString TData::NullAsEmptyGetText(const Table& table, const QString& field, bool /*displayText*/)
{
    return valueText(table, field);
}

// Shows a code with a dash after its category part, whose length comes from the current DefFile
// record. With a length of 3, "RNG125" becomes "RNG-125". An empty code, or a DefFile that is
// missing, closed or empty, leaves the text as it is.
QString TData::CategoryCodeGetText(const Table& table, const QString& field, bool displayText) const
{
    QString text = NullAsEmptyGetText(table, field, displayText);
    if (text.isEmpty() || !DefFile || !DefFile->active() || DefFile->isEmpty())
        return text;
    const int catLength = int(DefFile->value(QLatin1String(KvelDef::CatLength)).toLongLong());
    // Lengths of 0, 15 and below zero add no dash. qMin keeps the position inside the text, as
    // QString would otherwise pad the gap with spaces: "AB" with a length of 3 gives "AB-".
    if (catLength != 0 && catLength != 15 && catLength > 0)
        text.insert(qMin(qsizetype(catLength), text.size()), QLatin1Char('-'));
    return text;
}

void TData::PosFileNewRecord(Table& table)
{
    // Read once, so that both dates agree even when the record is made at midnight.
    const QDate today = QDate::currentDate();
    table.setValue(QLatin1String(KvelPos::Date), today);
    table.setValue(QLatin1String(KvelPos::Delivery), today);
    table.setValue(QLatin1String(KvelPos::SuppCode), QString());
}

QString ItemPictureFile(const Table& item)
{
    // A null value turns into an empty string here, so ItemPictureFileFor is handed plain text in
    // either case.
    return ItemPictureFileFor(item.value(QLatin1String(KvelItm::Code)).toString(),
        item.value(QLatin1String(KvelItm::PicFileName)).toString());
}
