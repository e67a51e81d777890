// A purchase order without windows (rules in the header).
#include "PurchaseOrder.h"

#include "CodePages.h"
#include "DialogText.h"
#include "Dialogs.h"
#include "ExactMoney.h"
#include "ExchangeFileIO.h"
#include "Exceptions.h"
#include "ItemTables.h"
#include "KvelText.h"
#include "LineFile.h"
#include "Posting.h"
#include "PostingSupport.h"
#include "ProgramSettings.h"
#include "PurchaseLines.h"
#include "RecordEditor.h"
#include "RecordRules.h"
#include "SaleTables.h"
#include "SaveQuestion.h"
#include "SettingsTables.h"
#include "TData.h"
#include "TrackerEvents.h"
#include "dUtils06.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace {

using namespace OrderLineFields;
using Kvel::tr;

// Separates the lines of a message text.
const QString CR = QStringLiteral("\r");

// The working lines of one order. Code holds what was typed; ItemCode, Barcode, Picture and
// Remarks are filled from the item list by lookUpLine, and Amount is worked out from Price and
// Quantity. RecID becomes the stored line number when the order is saved.
TableDictionary linesDictionary()
{
    TableDictionary d;
    d.tableName = QStringLiteral("DetFile");
    d.fields = {
        FieldDef {.name = RecID, .type = FieldType::AutoInc, .size = 10},
        FieldDef {.name = OrderNo, .type = FieldType::Double},
        FieldDef {.name = Code, .type = FieldType::ShortString, .size = 15},
        FieldDef {.name = Description, .type = FieldType::ShortString, .size = 40},
        FieldDef {.name = Quantity, .type = FieldType::Int32, .size = 10},
        FieldDef {.name = Price, .type = FieldType::Currency, .size = 16},
        FieldDef {.name = Amount, .type = FieldType::Currency, .size = 16},
        FieldDef {.name = ItemCode, .type = FieldType::ShortString, .size = 15},
        FieldDef {.name = Barcode, .type = FieldType::ShortString, .size = 8},
        FieldDef {.name = Picture, .type = FieldType::ShortString, .size = 80},
        FieldDef {.name = Remarks, .type = FieldType::ShortString, .size = 80},
    };
    return d;
}

bool editing(const Table& t)
{
    return t.state() == TableState::Edit || t.state() == TableState::Insert;
}

// The product is formed from the raw value of the price, not through a double. The line amounts
// shown, stored and summed for the order total all come from here, so a change of rounding reaches
// all of them.
Currency lineAmount(Currency price, qint64 quantity)
{
    return ExactMoney::dollarValue(ExactMoney::currencyOf(ExactMoney::mul(price.raw(), quantity), 1));
}

// A record posted from code: the windows' save handlers ask nothing and check no right.
void postQuietly(Table& table)
{
    // The flags live outside this function, so their former values are kept and put back on both
    // ways out. Setting them to false instead would upset a caller that had already raised them.
    const bool saveConfirmed = SaveConfirmed;
    const bool autoPosting = AutoPosting;
    SaveConfirmed = true;
    AutoPosting = true;
    try {
        table.post();
    } catch (...) {
        SaveConfirmed = saveConfirmed;
        AutoPosting = autoPosting;
        throw;
    }
    SaveConfirmed = saveConfirmed;
    AutoPosting = autoPosting;
}

// The stored order differs from the one the user agreed to write over: asked again.
class OrderChangedMeanwhile : public Exception {
public:
    // Raised in writeOrder to abandon the posting and caught in Save, which goes back to its
    // question; the text is not shown.
    OrderChangedMeanwhile() : Exception(QStringLiteral("order changed meanwhile")) {}
};

// Turns a value into text for comparison in storedVersion. Currency is written with four decimals
// and a date-time with milliseconds, so that a change as small as that still alters the text.
QString fieldText(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toString(4);
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().toString(Qt::ISODateWithMs);
    return v.toString();
}

}  // namespace

// The function handed to the entry is true for a user who may not change this order, but false
// while m_loading is set, so that loading and refreshing can still write the lines for such a
// user.
PurchaseOrder::PurchaseOrder(TData& data, QObject* parent)
    : QObject(parent)
    , m_data(data)
    , m_entry(data, linesDictionary(), [this] { return !m_loading && !editable(); })
{
    Table& lines = m_entry.lines();
    // A new line stays empty until its code is chosen (rule 1): an empty line is saved as it stands.
    lines.onNewRecord = {};
    lines.beforePost = [this](Table& t) { beforePost(t); };
    // Lines posted by LoadOrder or RefreshLists are not changes of the user; without this check an
    // order merely opened would ask to be saved on closing.
    lines.afterPost = [this](Table&) {
        if (!m_loading)
            m_modified = true;
    };
    // Needs no check of m_loading: RefreshLists deletes nothing, and LoadOrder clears m_modified
    // at its end.
    lines.afterDelete = [this](Table&) { m_modified = true; };
    m_suppliers = OpenTable(*data.dbKvel, QString::fromLatin1(KvelSup::TableName),
        QString::fromLatin1(KvelSup::BySupplierCode), true);
    // The key lookups and ranges below depend on these indexes: order number and store for the
    // headers, and order number, store and line number for the lines.
    m_orders = OpenTable(*data.dbKvel, QString::fromLatin1(KvelPos::TableName), QString::fromLatin1(KvelPos::ByPONumber), true);
    m_orderLines
        = OpenTable(*data.dbKvel, QString::fromLatin1(KvelPod::TableName), QString::fromLatin1(KvelPod::ByPONumber), true);
}

PurchaseOrder::~PurchaseOrder()
{
    // The handler captures this object, so it is taken off before the members are destroyed and
    // the line table could still call it.
    m_entry.lines().afterDelete = {};
}

QString PurchaseOrder::caption() const
{
    return orderNo.trimmed().isEmpty() ? tr("New Purchase Order") : tr("Purchase Order ") + orderNo.trimmed();
}

// An empty or unreadable number gives 0, which storedVersion takes as an order that is not stored.
double PurchaseOrder::number() const
{
    return orderNo.trimmed().toDouble();
}

OrderRights PurchaseOrder::rights() const
{
    const auto may = [this](const char* right) { return PostingSupport::userMay(m_data, right); };
    return {.modify = may(KvelUsr::POModify),
        .remove = may(KvelUsr::PODelete),
        .print = may(KvelUsr::POPrint),
        .items = may(KvelUsr::ItmFile),
        .suppliers = may(KvelUsr::SupFile),
        .labels = may(KvelUsr::ItmLabels),
        .costPost = may(KvelUsr::ItmTrans01),
        .retailPost = may(KvelUsr::ItmTrans05),
        .returns = may(KvelUsr::AllowReturn)};
}

// A new order can be filled in without the right to modify. Once Save has stored it m_newOrder is
// false, and further changes need the right.
bool PurchaseOrder::editable() const
{
    return m_newOrder || rights().modify;
}

QString PurchaseOrder::retailPriceField() const
{
    // A closed or empty defaults table counts as level 0. Level 1 picks the MSRP field and level 2
    // the wholesale field; any other level falls through to the regular price.
    Table& defaults = *m_data.DefFile;
    const qint64 level = defaults.active() && !defaults.isEmpty()
        ? defaults.fieldByName(QString::fromLatin1(KvelDef::RetailPrice)).asInteger()
        : 0;
    if (level == 1)
        return QString::fromLatin1(KvelItm::MSRPrice);
    if (level == 2)
        return QString::fromLatin1(KvelItm::WholesalePrice);
    return QString::fromLatin1(KvelItm::RegularPrice);
}

// ---- Loading ----------------------------------------------------------------------------------------

void PurchaseOrder::LoadOrder(Table& orders)
{
    // A record with number 0 stands for a new order and gets an empty orderNo. The 'f' format
    // keeps long numbers whole: 1234567 would otherwise come out as 1.23457e+06.
    const double value = orders.value(QString::fromLatin1(KvelPos::PONumber)).toDouble();
    orderNo = value == 0 ? QString() : QString::number(value, 'f', 0);
    m_newOrder = orderNo.isEmpty();
    storeNo = orders.value(QString::fromLatin1(KvelPos::StoreNo)).toInt();
    date = orders.value(QString::fromLatin1(KvelPos::Date)).toDate();
    delivery = orders.value(QString::fromLatin1(KvelPos::Delivery)).toDate();
    notes = orders.value(QString::fromLatin1(KvelPos::Notes)).toString();
    userName = orders.value(QString::fromLatin1(KvelPos::UserName)).toString();
    dateModified = orders.value(QString::fromLatin1(KvelPos::DateModified)).toDateTime();
    specialOrder = orders.value(QString::fromLatin1(KvelPos::SpecialOrder)).toBool();
    ShowSupplier(orders.value(QString::fromLatin1(KvelPos::SuppCode)).toString());

    // Set until the lines are in place, so that the posts below do not count as changes; it is
    // reset on the way out through the exception as well.
    m_loading = true;
    try {
        if (editing(m_entry.lines()))
            m_entry.lines().cancel();
        m_entry.lines().emptyTable();
        m_loadedVersion.clear();
        if (!m_newOrder) {
            m_orderLines->refresh();
            // Number and store are fixed and the line number runs between two extremes, which
            // takes in the lines of this order and no other.
            m_orderLines->setRange({value, storeNo, -1e300}, {value, storeNo, 1e300});
            const QList<QVariantList> rows = m_orderLines->readRows(0, int(m_orderLines->recordCount()),
                {QString::fromLatin1(KvelPod::ItemCode), QString::fromLatin1(KvelPod::Description),
                    QString::fromLatin1(KvelPod::Quantity), QString::fromLatin1(KvelPod::Price)});
            // Cancelled before storedVersion sets its own range on the same table further down.
            m_orderLines->cancelRange();
            TransactionGuard transaction(*m_data.dbTmp);
            for (const QVariantList& row : rows) {
                m_entry.lines().append();
                m_entry.lines().setValue(OrderNo, value);
                // Must come before the stored values are set: it puts in the item's present
                // description and recent cost and a quantity of 1, which the next three
                // assignments replace with what was ordered.
                FillLineFromItem(row.at(0).toString());
                m_entry.lines().setValue(Description, row.at(1));
                // The quantity is stored as a double. Rounding reads 2.9999999 as 3, where a plain
                // conversion would cut it to 2.
                m_entry.lines().setValue(Quantity, int(std::llround(row.at(2).toDouble())));
                m_entry.lines().setValue(Price, row.at(3));
                m_entry.lines().post();
            }
            transaction.commit();
            // The state that Save later compares with the stored order. The header fields were
            // read earlier, so it does no harm that this moves m_orders, which may be the very
            // table passed in.
            m_loadedVersion = storedVersion();
        }
        m_entry.lines().first();
    } catch (...) {
        if (editing(m_entry.lines()))
            m_entry.lines().cancel();
        m_loading = false;
        throw;
    }
    m_loading = false;
    m_modified = false;
}

// Reads the headers again first, so that an order stored elsewhere is found. When there is none
// the order held here stays as it was.
bool PurchaseOrder::LoadOrder(double number, int store)
{
    m_orders->refresh();
    if (!m_orders->findKey({number, store}))
        return false;
    LoadOrder(*m_orders);
    return true;
}

void PurchaseOrder::ShowSupplier(const QString& code)
{
    // The code is compared trimmed and in upper case. One that the supplier list does not hold is
    // cleared, so the order then has neither supplier code nor name.
    m_supplierCode = code.trimmed().toUpper();
    m_supplier = {};
    if (!m_supplierCode.isEmpty() && !m_suppliers->locate(QString::fromLatin1(KvelSup::Code), {m_supplierCode}))
        m_supplierCode.clear();
    if (m_supplierCode.isEmpty()) {
        // Five empty strings, as many as for a supplier found, so that code reading the address by
        // position needs no check.
        m_supplier.address = QStringList(5, QString());
        return;
    }
    const auto text = [this](const char* field) { return m_suppliers->value(QString::fromLatin1(field)).toString(); };
    m_supplier.name = text(KvelSup::Name);
    m_supplier.address = {text(KvelSup::Address1), text(KvelSup::Address2), text(KvelSup::City),
        text(KvelSup::Province), text(KvelSup::PostCode)};
    m_supplier.telephone = text(KvelSup::Telephone1);
    m_supplier.telExt = text(KvelSup::TelExt1);
    m_supplier.fax = text(KvelSup::FaxNumber);
    m_supplier.remarks = text(KvelSup::Remarks);
}

// ---- Lines ------------------------------------------------------------------------------------------

void PurchaseOrder::lookUpLine(Table& lines) const
{
    // The four item fields follow the code: filled when it is found and emptied when not, so
    // nothing of a former item remains on the line. The typed Code is left alone, and an empty
    // ItemCode is the mark of a line without an item.
    const QString code = lines.value(Code).toString();
    const bool found = !code.trimmed().isEmpty() && m_entry.items().locate(QString::fromLatin1(KvelItm::Code), {code});
    if (!found) {
        for (const char* field : {ItemCode, Barcode, Picture, Remarks})
            lines.setValue(QString::fromLatin1(field), QString());
    } else {
        lines.setValue(ItemCode, m_entry.items().value(QString::fromLatin1(KvelItm::Code)));
        lines.setValue(Barcode, m_entry.items().value(QString::fromLatin1(KvelItm::Barcode)));
        lines.setValue(Picture, m_entry.items().value(QString::fromLatin1(KvelItm::PicFileName)));
        lines.setValue(Remarks, m_entry.items().value(QString::fromLatin1(KvelItm::Remarks)));
    }
    // Worked out with or without an item, since a line whose code is unknown can still have a
    // price and a quantity.
    lines.setValue(Amount,
        QVariant::fromValue(lineAmount(lines.value(Price).value<Currency>(), lines.value(Quantity).toLongLong())));
}

void PurchaseOrder::beforePost(Table& lines)
{
    // A negative quantity is a return. The exception stops the post, and the callers that post
    // from code cancel the pending line.
    if (lines.value(Quantity).toLongLong() < 0 && !rights().returns)
        throw Exception(tr("Value out of bounds") + CR + OutOfBoundsErrrorText(tr("Quantity"), true, false, 0, 0, 0));
    lookUpLine(lines);
}

// Puts a code and the item's defaults into the current line, opening it for edit when needed, but
// does not post; that is left to the caller. The quantity becomes 1 for a known item and 0 for an
// unknown one, so a caller with its own quantity must set it afterwards.
void PurchaseOrder::FillLineFromItem(const QString& code)
{
    Table& lines = m_entry.lines();
    if (!editing(lines))
        lines.edit();
    lines.setValue(Code, code);
    Table& items = *m_data.ItmFile;
    if (!items.active())
        items.open();
    // The key holds the store, so the cost and description are those of the item in this order's
    // store.
    const bool found = !code.trimmed().isEmpty() && items.findKey({code.trimmed(), storeNo});
    if (found) {
        lines.setValue(Description, items.value(QString::fromLatin1(KvelItm::Description1)));
        lines.setValue(Price, items.value(QString::fromLatin1(KvelItm::RecentCost)));
        lines.setValue(Quantity, 1);
    } else {
        lines.setValue(Description, QString());
        lines.setValue(Price, QVariant::fromValue(Currency()));
        lines.setValue(Quantity, 0);
    }
    lookUpLine(lines);
}

QString PurchaseOrder::AddUnknownCode(const QString& code)
{
    if (!editable())
        return {};
    return Purchasing::AddUnknownCode(m_entry, code, onBeep, quickEntryAt);
}

std::optional<QString> PurchaseOrder::AddNewItem(const QString& text)
{
    return m_entry.addNewItem(editable(), text, quickEntryAt, [this](const QString& code) { FillLineFromItem(code); });
}

bool PurchaseOrder::LineFocusable() const
{
    return m_entry.lineFocusable();
}

void PurchaseOrder::EnterLines()
{
    m_entry.enterLines(editable());
}

void PurchaseOrder::RefreshLists()
{
    m_entry.refreshItems();
    m_suppliers->refresh();
    // Walking through the table would leave the line being edited, so the lines are then not
    // refreshed; beforePost looks that line up again when it is posted.
    if (editing(m_entry.lines()) || m_entry.lines().isEmpty())
        return;
    // With beforePost in place each post would look the item up a second time, and a return could
    // be refused to a user without that right although nothing was changed. Both it and m_loading
    // are put back on failure too.
    const auto before = std::move(m_entry.lines().beforePost);
    const bool loading = m_loading;
    m_entry.lines().beforePost = {};
    m_loading = true;
    // The walk ends behind the last line; the bookmark brings the user back to the line left.
    const Bookmark here = m_entry.lines().bookmark();
    try {
        TransactionGuard transaction(*m_data.dbTmp);
        for (m_entry.lines().first(); !m_entry.lines().eof(); m_entry.lines().next()) {
            m_entry.lines().edit();
            lookUpLine(m_entry.lines());
            m_entry.lines().post();
        }
        transaction.commit();
    } catch (...) {
        if (editing(m_entry.lines()))
            m_entry.lines().cancel();
        m_entry.lines().beforePost = before;
        m_loading = loading;
        throw;
    }
    m_entry.lines().beforePost = before;
    m_loading = loading;
    m_entry.lines().gotoBookmark(here);
}

qint64 PurchaseOrder::quantitySum() const
{
    // Added in 64 bits, as the sum of several int quantities can pass the int range.
    qint64 sum = 0;
    for (const QVariantList& row : m_entry.lines().readRows(0, int(m_entry.lines().recordCount()), {Quantity}))
        sum += row.at(0).toLongLong();
    return sum;
}

// Adds the amounts already rounded on the lines instead of multiplying again, so the total in the
// order header agrees with its lines.
Currency PurchaseOrder::amountSum() const
{
    Currency sum;
    for (const QVariantList& row : m_entry.lines().readRows(0, int(m_entry.lines().recordCount()), {Amount}))
        sum += row.at(0).value<Currency>();
    return sum;
}

void PurchaseOrder::appendLine(const QString& code, int quantity)
{
    m_entry.lines().append();
    try {
        // The item's defaults go in first and the quantity of the file then replaces the 1 or 0
        // they set. If the post is refused, the line is cancelled and the exception goes on to the
        // import.
        FillLineFromItem(code);
        m_entry.lines().setValue(Quantity, quantity);
        m_entry.lines().post();
    } catch (...) {
        if (editing(m_entry.lines()))
            m_entry.lines().cancel();
        throw;
    }
}

bool PurchaseOrder::askYesNo(const QString& caption, const QString& text) const
{
    return Purchasing::AskYesNo(caption, text);
}

void PurchaseOrder::progress(const QString& text) const
{
    if (showProgress)
        showProgress(text);
}

// ---- Saving and deleting ----------------------------------------------------------------------------

// The stored order (number, store) as text: its header and its lines; "" when it is not stored.
QString PurchaseOrder::storedVersion()
{
    const double value = number();
    if (value == 0)
        return {};
    m_orders->refresh();
    // On success m_orders is left on the record found; Save reads the user and the date of the
    // conflict from there.
    if (!m_orders->findKey({value, storeNo}))
        return {};
    QStringList parts;
    for (const char* field : {KvelPos::Date, KvelPos::Delivery, KvelPos::SuppCode, KvelPos::SuppName, KvelPos::Amount,
             KvelPos::Notes, KvelPos::SpecialOrder, KvelPos::UserName, KvelPos::DateModified})
        parts << fieldText(m_orders->value(QString::fromLatin1(field)));
    m_orderLines->refresh();
    m_orderLines->setRange({value, storeNo, -1e300}, {value, storeNo, 1e300});
    const QList<QVariantList> rows = m_orderLines->readRows(0, int(m_orderLines->recordCount()),
        {QString::fromLatin1(KvelPod::LineNo), QString::fromLatin1(KvelPod::ItemCode),
            QString::fromLatin1(KvelPod::Description), QString::fromLatin1(KvelPod::Quantity),
            QString::fromLatin1(KvelPod::Price)});
    m_orderLines->cancelRange();
    for (const QVariantList& row : rows) {
        QStringList line;
        for (const QVariant& v : row)
            line << fieldText(v);
        parts << line.join(QLatin1Char('|'));
    }
    // The leading word keeps a stored order from ever giving an empty text, even with empty fields
    // and no lines; "" can therefore mean that the order is not stored.
    return QStringLiteral("order\n") + parts.join(QLatin1Char('\n'));
}

// Runs inside the transaction that Save opens. What the object must take over afterwards goes into
// the m_pending members and is adopted once the posting has succeeded, so a failure leaves the
// order with its former number and version.
void PurchaseOrder::writeOrder(const std::optional<QString>& seen)
{
    TData& data = m_data;
    // The stored order is the one loaded, or the one the user agreed to write over.
    if (!m_newOrder) {
        // Save has already compared, but the order may have changed between its question and this
        // transaction. An empty seen equals no text, so without an agreement only the loaded
        // version passes.
        const QString now = storedVersion();
        if (now != m_loadedVersion && now != seen)
            throw OrderChangedMeanwhile();
    }
    const QString store = QString::number(storeNo);
    // Must precede the appends below: a changed order is written as new records under the same
    // number and store, just like a new one.
    RemovePurchaseOrder(orderNo, store, data);

    double value = number();
    if (orderNo.trimmed().isEmpty()) {
        // The next number of this store; the defaults record holds the last number given.
        Table& defaults = *data.DefFile;
        // Read again so that the count starts from the last number given, even if it was given
        // elsewhere.
        defaults.refresh();
        defaults.first();
        value = defaults.fieldByName(QString::fromLatin1(KvelDef::NextPOrderNo)).asFloat();
        m_orders->refresh();
        // Numbers already used in this store are passed over: with 41 as the last number and 42
        // taken, the order becomes 43, and 43 is what the defaults record then holds.
        do
            value += 1;
        while (m_orders->findKey({value, storeNo}));
        defaults.edit();
        defaults.fieldByName(QString::fromLatin1(KvelDef::NextPOrderNo)).setAsFloat(value);
        postQuietly(defaults);
    }

    const Currency total = amountSum();
    const QString user = PostingSupport::activeUserName(data);
    const QDateTime now = QDateTime::currentDateTime();
    Table& headers = *m_orders;
    headers.append();
    headers.setValue(QString::fromLatin1(KvelPos::PONumber), value);
    headers.setValue(QString::fromLatin1(KvelPos::StoreNo), storeNo);
    // A date left empty is stored as null, not as an invalid date.
    headers.setValue(QString::fromLatin1(KvelPos::Date), date.isValid() ? QVariant(date) : QVariant());
    headers.setValue(QString::fromLatin1(KvelPos::Delivery), delivery.isValid() ? QVariant(delivery) : QVariant());
    headers.setValue(QString::fromLatin1(KvelPos::SuppCode), m_supplierCode);
    headers.setValue(QString::fromLatin1(KvelPos::SuppName), m_supplier.name);
    headers.setValue(QString::fromLatin1(KvelPos::Amount), QVariant::fromValue(total));
    headers.setValue(QString::fromLatin1(KvelPos::Notes), notes);
    headers.setValue(QString::fromLatin1(KvelPos::UserName), user);
    headers.setValue(QString::fromLatin1(KvelPos::SpecialOrder), specialOrder);
    headers.setValue(QString::fromLatin1(KvelPos::DateModified), now);
    headers.post();

    Table& suppliers = *data.VenFile;
    if (!suppliers.active())
        suppliers.open();
    // An order without a supplier, or with one that has no record for this store, is still saved;
    // there is then no total to add to.
    if (!m_supplierCode.isEmpty() && suppliers.findKey({m_supplierCode, storeNo})) {
        suppliers.edit();
        PostingSupport::addToCurrency(suppliers, QString::fromLatin1(KvelSup::TotalOrders), total);
        postQuietly(suppliers);
    }

    Table& items = *data.ItmFile;
    if (!items.active())
        items.open();
    Table& lines = *m_orderLines;
    const qint64 count = m_entry.lines().recordCount();
    constexpr int Page = 1000;
    for (qint64 first = 0; first < count; first += Page) {
        for (const QVariantList& line :
            m_entry.lines().readRows(first, Page, {RecID, ItemCode, Code, Description, Quantity, Price, Amount})) {
            // A code that names no item is kept as typed.
            QString code = line.at(1).toString();
            if (code.trimmed().isEmpty())
                code = line.at(2).toString();
            const qint64 quantity = line.at(4).toLongLong();
            lines.append();
            lines.setValue(QString::fromLatin1(KvelPod::PONumber), value);
            lines.setValue(QString::fromLatin1(KvelPod::StoreNo), storeNo);
            // RecID grows as lines are added, so the lines come back in this order when the index
            // on the line number is read.
            lines.setValue(QString::fromLatin1(KvelPod::LineNo), line.at(0).toDouble());
            lines.setValue(QString::fromLatin1(KvelPod::ItemCode), code);
            lines.setValue(QString::fromLatin1(KvelPod::Description), line.at(3));
            lines.setValue(QString::fromLatin1(KvelPod::Quantity), double(quantity));
            lines.setValue(QString::fromLatin1(KvelPod::Price), line.at(5));
            lines.setValue(QString::fromLatin1(KvelPod::Amount), line.at(6));
            lines.post();
            // The record is looked up and read anew for each line, so two lines of one item add
            // up: from 5 on order, lines of 3 and -1 give 7.
            if (!code.trimmed().isEmpty() && items.findKey({code, storeNo})) {
                items.edit();
                items.fieldByName(QString::fromLatin1(KvelItm::QtyOrdered))
                    .setAsFloat(items.fieldByName(QString::fromLatin1(KvelItm::QtyOrdered)).asFloat() + double(quantity));
                postQuietly(items);
            }
        }
    }
    const QString reference = QString::number(value, 'f', 0);
    // m_newOrder still tells what the order was before this save; Save clears it after the
    // transaction.
    PostingSupport::writeTracker(data, reference, QString(),
        m_newOrder ? TrackerEvent::PurchaseOrderCreated : TrackerEvent::PurchaseOrderModified);
    // What is stored now is what the next save compares with.
    const QString saved = orderNo;
    // storedVersion takes the number from orderNo, so the new one is lent to it for the call. It
    // is put back because the transaction may still fail, and a new order must then remain without
    // a number.
    orderNo = reference;
    m_pendingVersion = storedVersion();
    orderNo = saved;
    m_pendingNumber = reference;
    m_pendingUser = user;
    m_pendingModified = now;
}

// Declined means that nothing was written because the user said no, lacks the right or has a line
// that cannot be posted; Failed means that the posting itself did not succeed. With confirmed set
// the first question is left out, as CloseQuestion has asked already.
OrderSaveResult PurchaseOrder::Save(bool confirmed)
{
    if (!confirmed && !askYesNo(tr("Confirmation"), tr("Above information is correct?")))
        return OrderSaveResult::Declined;
    if (!m_newOrder && !rights().modify)
        return OrderSaveResult::Declined;
    try {
        // The line being typed has to be settled first, since writeOrder reads the lines from the
        // table. An EAbort ends the save without a message; other exceptions show their text.
        m_entry.dropEmptyPendingLine();
        m_entry.lines().checkBrowseMode();
    } catch (const EAbort&) {
        return OrderSaveResult::Declined;
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
        return OrderSaveResult::Declined;
    }
    const Bookmark here = m_entry.lines().bookmark();
    std::optional<QString> seen;  // a stored version the user agreed to write over
    // Goes round again only when writeOrder finds a version that was neither loaded nor agreed to;
    // a success, a refusal or any other failure leaves the loop.
    for (;;) {
        if (!m_newOrder) {
            const QString now = storedVersion();
            if (now != m_loadedVersion && now != seen) {
                bool writeOver = false;
                // No text means that the order is gone, so there is no user or date to show and a
                // question of its own is asked.
                if (now.isEmpty()) {
                    writeOver = askYesNo(tr("Warning"),
                        tr("This order was received or deleted elsewhere while you were changing it.") + CR
                            + tr("Do you wish to save your changes over it?"));
                } else {
                    SaveConflict conflict;
                    conflict.stored.insert(QStringLiteral("UserName"), m_orders->value(QString::fromLatin1(KvelPos::UserName)));
                    conflict.stored.insert(
                        QStringLiteral("DateModified"), m_orders->value(QString::fromLatin1(KvelPos::DateModified)));
                    writeOver = AskWriteOverQuestion(conflict);
                }
                if (!writeOver)
                    return OrderSaveResult::Declined;
                // The agreement holds for this version alone. If the order changes once more
                // before it is written, its text differs from seen and the user is asked again.
                seen = now;
            }
        }
        progress(tr("Please wait...") + CR + tr("Order is being saved."));
        try {
            PostingTransaction(m_data, [this, &seen] { writeOrder(seen); }, {m_orders.get(), m_orderLines.get(), m_data.DefFile});
        } catch (const OrderChangedMeanwhile&) {
            progress(QString());
            m_orderLines->cancelRange();
            continue;
        } catch (const std::exception& e) {
            progress(QString());
            // A failure inside storedVersion can leave its range on the line table, and the
            // defaults may show an order number that was not kept. Errors in this tidying are
            // dropped so that the first reason is the one shown.
            try {
                m_orderLines->cancelRange();
                m_data.DefFile->refresh();
            } catch (const std::exception&) {
            }
            // The program's own exceptions carry their text as a QString; others have just what(),
            // read in the local encoding.
            const auto* own = dynamic_cast<const Exception*>(&e);
            const QString reason = own ? own->message() : QString::fromLocal8Bit(e.what());
            ShowDialog(tr("Error"), QStringLiteral("H"), tr("Error - Transaction not posted.") + CR + reason, tr("&Ok"));
            return OrderSaveResult::Failed;
        }
        progress(QString());
        break;
    }
    // Reached only after the posting succeeded. From here the order counts as stored, and the next
    // save compares with the version just written.
    orderNo = m_pendingNumber;
    userName = m_pendingUser;
    dateModified = m_pendingModified;
    m_loadedVersion = m_pendingVersion;
    m_newOrder = false;
    m_modified = false;
    m_orders->refresh();
    m_orderLines->refresh();
    m_entry.lines().gotoBookmark(here);
    if (refreshWindows)
        refreshWindows();
    return OrderSaveResult::Saved;
}

bool PurchaseOrder::Delete()
{
    if (!rights().remove)
        return false;
    if (!askYesNo(tr("Confirmation"), tr("Are you sure to delete?")))
        return false;
    try {
        const QString number = orderNo;
        const QString store = QString::number(storeNo);
        // The removal and its tracker entry share one transaction, so a failure of either undoes
        // both.
        PostingTransaction(m_data, [this, number, store] {
            RemovePurchaseOrder(number, store, m_data);
            PostingSupport::writeTracker(m_data, number.trimmed(), QString(), TrackerEvent::PurchaseOrderDeleted);
        }, {m_orders.get(), m_orderLines.get()});
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const Exception*>(&e);
        const QString reason = own ? own->message() : QString::fromLocal8Bit(e.what());
        ShowDialog(tr("Error"), QStringLiteral("H"), tr("Error - Transaction not posted.") + CR + reason, tr("&Ok"));
        return false;
    }
    // A deleted order has nothing left to save, so closing the window must not offer it.
    m_modified = false;
    m_orders->refresh();
    m_orderLines->refresh();
    if (refreshWindows)
        refreshWindows();
    return true;
}

// True lets the window close. Answering No to the save question also gives true and gives up the
// changes.
bool PurchaseOrder::CloseQuestion()
{
    if (!m_modified)
        return true;
    if (!askYesNo(tr("Confirmation"), tr("Purchase Form has not been saved.") + CR + tr("Do you wish to Save?")))
        return true;
    // A save that fails keeps the window and its lines.
    return Save(true) == OrderSaveResult::Saved;
}

// ---- Order files ------------------------------------------------------------------------------------

namespace {

const QString OrderFilter = QStringLiteral("KVEL Order Files (*.ord *.ORD *.Ord)");

}  // namespace

// Code AB with quantity 3 becomes AB, a tab, 3, a tab and CR LF. The codes are written in
// Windows-1252, in keeping with ReadLineFile, which refuses a line in UTF-8.
QByteArray PurchaseOrder::OrderFileBytes(const QList<std::pair<QString, qint64>>& lines)
{
    QByteArray out;
    for (const auto& [code, quantity] : lines) {
        out += CodePage::toWindows1252(code);
        out += '\t';
        out += QByteArray::number(quantity);
        out += "\t\r\n";
    }
    return out;
}

// Reads code and quantity from each line and ignores what follows a second tab. Unlike
// LineQuantity it accepts leading digits and falls back to 0, not 1: "12 pcs" gives 12, "x" gives
// 0, and a line without a tab is all code with quantity 0.
QList<std::pair<QString, int>> PurchaseOrder::ParseOrderFile(const QList<QString>& lines)
{
    QList<std::pair<QString, int>> out;
    // A file without lines is read as one empty line and so gives one entry with an empty code and
    // quantity 0.
    const QList<QString> read = lines.isEmpty() ? QList<QString> {QString()} : lines;
    for (const QString& line : read) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            out.append({line, 0});
            continue;
        }
        const QString code = line.left(tab);
        QString rest = line.mid(tab + 1);
        const qsizetype next = rest.indexOf(QLatin1Char('\t'));
        if (next >= 0)
            rest.truncate(next);
        rest = rest.trimmed();
        qsizetype end = 0;
        if (end < rest.size() && (rest.at(0) == QLatin1Char('-') || rest.at(0) == QLatin1Char('+')))
            ++end;
        // isDigit also accepts the digits of other scripts; the second test keeps to ASCII.
        while (end < rest.size() && rest.at(end).isDigit() && rest.at(end).unicode() < 128)
            ++end;
        bool ok = false;
        const qint64 value = rest.left(end).toLongLong(&ok);
        int quantity = 0;
        // A number too long for 64 bits leaves ok false and the quantity at 0. One that can be
        // read is held within six digits: 2000000 becomes 999999.
        if (ok)
            quantity = int(std::clamp<qint64>(value, -999999, 999999));
        out.append({code, quantity});
    }
    return out;
}

bool PurchaseOrder::WriteOrderFile(const QString& fileName)
{
    QList<std::pair<QString, qint64>> lines;
    // Writes the code as typed, not ItemCode, so that lines whose code names no item are exported
    // too.
    for (const QVariantList& row : m_entry.lines().readRows(0, int(m_entry.lines().recordCount()), {Code, Quantity}))
        lines.append({row.at(0).toString(), row.at(1).toLongLong()});
    QSaveFile file(fileName);
    const QByteArray bytes = OrderFileBytes(lines);
    // Unbuffered, so that a write the disc refuses is seen here and the old file is kept whole: a
    // buffered write fails only when the file is closed, which the commit does not report.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit()) {
        ShowDialog(tr("Error"), QStringLiteral("H"),
            tr("Order is NOT saved.") + CR + QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + file.errorString(),
            tr("&Ok"));
        return false;
    }
    ShowMessage(tr("Order is saved."));
    return true;
}

bool PurchaseOrder::ExportOrderFile()
{
    // Without a chooser set, the export ends as if the user had cancelled.
    const std::optional<QString> chosen
        = chooseSaveFile ? chooseSaveFile(Settings().exportDir, OrderFilter, QStringLiteral("ORD")) : std::nullopt;
    if (!chosen || chosen->isEmpty()) {
        ShowMessage(tr("Order is NOT saved."));
        return false;
    }
    return WriteOrderFile(*chosen);
}

// Returns the number of lines added. A file refused by the reader adds none, but when a line fails
// during the import those before it stay.
int PurchaseOrder::ReadOrderFile(const QString& fileName)
{
    if (!editable())
        return 0;
    // The name is first matched to an existing file, so that one differing only in case is not
    // reported as missing.
    if (!QFileInfo::exists(Exchange::ExistingFileName(fileName))) {
        ShowInfo(tr("File Not Found"));
        return 0;
    }
    Purchasing::LineFileText text;
    try {
        text = Purchasing::ReadLineFile(fileName);
    } catch (const Exception& e) {
        ShowInfo(e.message());
        return 0;
    }
    QList<QString> lines;
    for (const Purchasing::NumberedLine& line : text.lines)
        lines.append(line.text);
    progress(tr("Please wait...") + CR + tr("Importing an Order in progress."));
    int added = 0;
    try {
        // An empty line still pending is dropped and any other is settled before the imported
        // lines are appended.
        m_entry.dropEmptyPendingLine();
        m_entry.lines().checkBrowseMode();
        m_entry.lines().last();
        for (const auto& [code, quantity] : ParseOrderFile(lines)) {
            appendLine(code, quantity);
            ++added;
        }
    } catch (const Exception& e) {
        progress(QString());
        // The parser gives one entry per line of the file and the loop stops at the first failure,
        // so added + 1 is its line: if the third line fails, added is 2.
        ShowInfo(QDir::toNativeSeparators(text.fileName) + QStringLiteral(", ") + tr("line %1").arg(added + 1)
            + QStringLiteral(": ") + e.message());
        return added;
    }
    progress(QString());
    return added;
}

int PurchaseOrder::ImportOrderFile()
{
    if (!editable())
        return 0;
    const std::optional<QString> chosen
        = chooseOpenFile ? chooseOpenFile(Settings().exportDir, OrderFilter, QStringLiteral("ORD")) : std::nullopt;
    if (!chosen || chosen->isEmpty())
        return 0;
    return ReadOrderFile(*chosen);
}

int PurchaseOrder::ImportLineFile(const QString& fileName, bool byBarcode)
{
    if (!editable())
        return 0;
    return Purchasing::ImportLineFile(fileName, byBarcode,
        Purchasing::LineImportTarget {.items = m_entry.items(),
            .itemsByBarcode = m_entry.itemsByBarcode(),
            .mayReturn = rights().returns,
            .onBeep = onBeep,
            .quickEntryForCode = quickEntryForCode,
            .beforeFirstLine = [this] {
                // Done here and not before the call, so that a refused file leaves the line being
                // typed as it is.
                m_entry.dropEmptyPendingLine();
                m_entry.lines().checkBrowseMode();
            },
            .appendLine = [this](const QString& code, int quantity) { appendLine(code, quantity); }});
}

// Takes the link and clock from the caller; the overload below uses the serial port. Both hand the
// received file to ImportLineFile, so the line rules are the same, and both return 0 when no data
// came.
int PurchaseOrder::ImportFromTerminal(bool byBarcode, PortableLink& link, const PortableClock& clock)
{
    if (!editable())
        return 0;
    const std::optional<QString> received = Purchasing::ReceiveFromTerminal(&link, &clock, pause);
    return received ? ImportLineFile(*received, byBarcode) : 0;
}

int PurchaseOrder::ImportFromTerminal(bool byBarcode)
{
    if (!editable())
        return 0;
    const std::optional<QString> received = Purchasing::ReceiveFromTerminal(nullptr, nullptr, pause);
    return received ? ImportLineFile(*received, byBarcode) : 0;
}

void PurchaseOrder::QueueLabels(Table& labelQueue) const
{
    Purchasing::QueueLineLabels(m_entry.lines(), labelQueue);
}
