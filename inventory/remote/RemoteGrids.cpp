// The layouts of the remote grids' memory tables and the writing of a row.
#include "RemoteGrids.h"

#include "Table.h"

namespace {

// Defines the columns of the stock and credit-note tables, fills a row from an inquiry's answer
// and picks the row's colours. The two namespaces mirror each other: dictionary() gives the layout
// the window creates its table from, append() writes one row into that table, and rowColours()
// judges a row by the values of ColourFields. The three are tied together by the field-name
// constants of the header, so a field added to a layout also needs its setValue() in append().
FieldDef text(const char* name, int size)
{
    return {.name = QString::fromLatin1(name), .type = FieldType::ShortString, .size = size};
}

FieldDef integer(const char* name)
{
    return {.name = QString::fromLatin1(name), .type = FieldType::Int32, .size = 10};
}

} // namespace

namespace RemoteStockGrid {

TableDictionary dictionary(const QString& tableName)
{
    TableDictionary d;
    d.tableName = tableName;
    d.fields = {text(StoreName, 40),
                text(IPAddress, 80),
                text(Telephone, 20),
                {.name = QString::fromLatin1(RegPrice), .type = FieldType::Currency, .size = 16},
                integer(QtyOnHand),
                integer(QtyOrdered),
                integer(QtyLayaway),
                text(Available, 40),
                integer(QtyAvailable)};
    return d;
}

void append(Table& table, const RemoteStockRow& row)
{
    // The values are set between append() and post(), so the row is posted with all nine fields
    // filled.
    table.append();
    table.setValue(QString::fromLatin1(StoreName), row.storeName);
    table.setValue(QString::fromLatin1(IPAddress), row.address);
    table.setValue(QString::fromLatin1(Telephone), row.telephone);
    table.setValue(QString::fromLatin1(RegPrice), QVariant::fromValue(row.regularPrice));
    table.setValue(QString::fromLatin1(QtyOnHand), row.qtyOnHand);
    table.setValue(QString::fromLatin1(QtyOrdered), row.qtyOrdered);
    table.setValue(QString::fromLatin1(QtyLayaway), row.qtyLayaway);
    table.setValue(QString::fromLatin1(Available), row.available);
    table.setValue(QString::fromLatin1(QtyAvailable), row.qtyAvailable);
    table.post();
}

std::optional<RowColours> rowColours(const QVariantList& values)
{
    // The indexes follow the order of ColourFields: 0 is QtyOnHand, 1 is Available. The text
    // matches only while the language is the one the row was written in.
    if (values.value(1).toString() == RemoteStatusText(RemoteStatus::CouldNotConnect))
        return NoAnswerColours;
    // The quantity on hand decides, not the available one: 3 on hand with 5 on layaway reads -2
    // available and is still green.
    if (values.value(0).toLongLong() > 0)
        return AvailableColours;
    return std::nullopt;
}

} // namespace RemoteStockGrid

namespace RemoteCreditGrid {

TableDictionary dictionary(const QString& tableName)
{
    TableDictionary d;
    d.tableName = tableName;
    d.fields = {text(StoreName, 40),
                text(IPAddress, 80),
                text(Telephone, 20),
                {.name = QString::fromLatin1(Date), .type = FieldType::Date},
                text(Client, 20),
                {.name = QString::fromLatin1(Received), .type = FieldType::Boolean},
                {.name = QString::fromLatin1(Amount), .type = FieldType::Currency, .size = 16},
                text(Status, 40)};
    return d;
}

void append(Table& table, const RemoteCreditRow& row)
{
    table.append();
    table.setValue(QString::fromLatin1(StoreName), row.storeName);
    table.setValue(QString::fromLatin1(IPAddress), row.address);
    table.setValue(QString::fromLatin1(Telephone), row.telephone);
    // An invalid date is stored as a null value.
    table.setValue(QString::fromLatin1(Date), row.date.isValid() ? QVariant(row.date) : QVariant());
    table.setValue(QString::fromLatin1(Client), row.client);
    table.setValue(QString::fromLatin1(Received), row.received);
    table.setValue(QString::fromLatin1(Amount), QVariant::fromValue(row.amount));
    table.setValue(QString::fromLatin1(Status), row.status);
    table.post();
}

std::optional<RowColours> rowColours(const QVariantList& values)
{
    // ColourFields has the single field Status here. A used or unknown note and a refused password
    // match neither text and keep the grid's own colours.
    const QString status = values.value(0).toString();
    if (status == RemoteStatusText(RemoteStatus::CouldNotConnect))
        return NoAnswerColours;
    if (status == RemoteStatusText(RemoteStatus::NoteAvailable))
        return AvailableColours;
    return std::nullopt;
}

} // namespace RemoteCreditGrid
