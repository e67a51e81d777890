// Receiving goods into stock, without windows (rules in the header).
#include "PurchaseReceiving.h"

#include "DialogText.h"
#include "Dialogs.h"
#include "ExactMoney.h"
#include "ExchangeFileIO.h"
#include "Exceptions.h"
#include "ItemTables.h"
#include "KvelText.h"
#include "Posting.h"
#include "PostingSupport.h"
#include "ProgramSettings.h"
#include "PurchaseLines.h"
#include "ReceiptPrinter.h"
#include "RecordRules.h"
#include "SaleTables.h"
#include "SettingsTables.h"
#include "TData.h"
#include "TRAWPrinter.h"
#include "dUtils06.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace {

using namespace PurchaseLineFields;
using ExactMoney::Int128;
using Kvel::tr;

// Code, Quantity and Cost hold what was typed, imported or taken from an order. The fields from
// ItemCode on are derived: lookUpLine rewrites them from the item list whenever a line is posted.
// ItemCode stays empty while Code matches no item, so comparing the two tells whether the line was
// looked up since its code last changed.
TableDictionary linesDictionary()
{
    TableDictionary d;
    d.tableName = QStringLiteral("TrnData");
    d.fields = {
        FieldDef {.name = RecID, .type = FieldType::AutoInc, .size = 10},
        FieldDef {.name = Code, .type = FieldType::ShortString, .size = 15},
        FieldDef {.name = Quantity, .type = FieldType::Int32, .size = 10},
        FieldDef {.name = Cost, .type = FieldType::Currency, .size = 16},
        FieldDef {.name = ItemCode, .type = FieldType::ShortString, .size = 15},
        FieldDef {.name = Barcode, .type = FieldType::ShortString, .size = 8},
        FieldDef {.name = Description, .type = FieldType::ShortString, .size = 40},
        FieldDef {.name = Price, .type = FieldType::Currency, .size = 16},
        FieldDef {.name = Picture, .type = FieldType::ShortString, .size = 80},
        FieldDef {.name = RecentCost, .type = FieldType::Currency, .size = 16},
        FieldDef {.name = Amount, .type = FieldType::Currency, .size = 16},
    };
    return d;
}

// The failure handlers ask this before they cancel, because the error may have come before the
// line entered edit state or after it had left it.
bool editing(const Table& t)
{
    return t.state() == TableState::Edit || t.state() == TableState::Insert;
}

// Right-aligned in width characters; a longer text is never cut.
QString rightAligned(const QString& text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

// price x quantity to four decimals, exactly.
Currency times(Currency price, qint64 quantity)
{
    // The raw value already carries the currency's four decimals and the quantity is whole, so the
    // product needs no further divisor: 1.2345 x 3 is 12345 x 3 = 37035, that is 3.7035.
    return ExactMoney::currencyOf(ExactMoney::mul(price.raw(), quantity), 1);
}

// DollarValue(price x quantity) for a quantity with decimals, exactly.
Currency dollarsTimes(Currency price, double quantity)
{
    // The quantity is taken apart into whole digits over a scale, so no binary fraction enters the
    // product. With 3.00 x 2.5, 30000 x 25 is divided by 10 x 10000, which gives 7.50.
    const ExactMoney::Decimal q = ExactMoney::decimalOf(quantity);
    return ExactMoney::dollarValue(ExactMoney::mul(price.raw(), q.digits), ExactMoney::mul(q.scale, Currency::Scale));
}

// A master record posted from code: the windows' save handlers ask nothing and check no right; the flags
// get back the values they had.
void postQuietly(Table& table)
{
    // Both flags are global, so they must be put back on the failing path too; otherwise a later
    // save from a window would also skip its question and its right check. The error is passed on
    // so that the posting around it fails as a whole.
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

std::optional<double> orderNumber(const QString& text)
{
    // Order keys are doubles, so the text is read as one. Blank or unreadable text gives no number
    // at all, which callers can tell apart from an order numbered 0.
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || text.trimmed().isEmpty())
        return std::nullopt;
    return number;
}

const QString CR = QStringLiteral("\r");

}  // namespace

QString PurchaseMoneyText(Currency value)
{
    // The value is brought to cents first and its sign taken off before grouping, since a leading
    // minus would count as a digit and -123 would get a separator after the sign. With a comma, a
    // point and $ as settings, -1234.5 becomes -$1,234.50.
    const Currency cents = ExactMoney::dollarValue(value);
    const bool negative = cents < Currency();
    const QString plain = (negative ? -cents : cents).toString(2);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    QString whole = plain.left(point);
    // Separators go in from the right, so an insertion never moves the places still to come:
    // 1234567 becomes 1234,567 and then 1,234,567. A whole part of three digits or fewer is left
    // alone.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, FormatSettings().thousandSeparator);
    return (negative ? QStringLiteral("-") : QString()) + FormatSettings().currencyString + whole
        + FormatSettings().decimalSeparator + plain.mid(point + 1);
}

Currency CostFromRetail(Currency price, double ratio)
{
    // The ratio is price over cost, so the cost is the price divided by it: 15.00 at a ratio of
    // 1.5 costs 10.00. A ratio of zero gives a zero cost instead of a division by zero.
    if (ratio == 0)
        return {};
    ExactMoney::Decimal r = ExactMoney::decimalOf(ratio);
    // The sign is moved out of the divisor, so the division runs on a positive denominator and the
    // result is negated afterwards.
    if (r.digits < 0) {
        r.digits = -r.digits;
        return -ExactMoney::dollarValue(ExactMoney::mul(price.raw(), r.scale), ExactMoney::mul(r.digits, Currency::Scale));
    }
    return ExactMoney::dollarValue(ExactMoney::mul(price.raw(), r.scale), ExactMoney::mul(r.digits, Currency::Scale));
}

PurchaseReceiving::PurchaseReceiving(TData& data, QObject* parent)
    : QObject(parent)
    , m_data(data)
    , m_entry(data, linesDictionary(), [this] { return m_posted; })
{
    // Each post of a line passes through the member beforePost, whether the line was typed,
    // imported or copied from an order. That is where the quantity right is enforced and the
    // derived fields are brought up to date.
    m_entry.lines().beforePost = [this](Table& t) { beforePost(t); };
    // Lines copied from an order set this flag as well, so a window opened from an order with
    // lines counts as changed before anything is typed.
    m_entry.lines().afterPost = [this](Table&) { m_modified = true; };
    // When TypedQuantity refuses the text it has already shown why, and nothing is written, so the
    // field keeps the quantity it had.
    m_entry.lines().setSetTextHandler(Quantity, [this](Table& t, const QString& field, const QString& text) {
        if (const std::optional<int> quantity = TypedQuantity(text))
            t.setValue(field, *quantity);
    });
    m_orders = OpenTable(*data.dbKvel, QString::fromLatin1(KvelPos::TableName), QString::fromLatin1(KvelPos::ByPONumber), true);
    m_orderLines
        = OpenTable(*data.dbKvel, QString::fromLatin1(KvelPod::TableName), QString::fromLatin1(KvelPod::ByPONumber), true);
}

PurchaseReceiving::~PurchaseReceiving() = default;

QString PurchaseReceiving::caption() const
{
    return m_costMode ? tr("Enter Purchases (Cost Price)") : tr("Enter Purchases (Retail Price)");
}

// Returns 1 or 2 as stored, and 0 for another level or when the defaults table is closed or empty.
// retailPriceField turns 0 into the regular price, so a line gets a price field in every case.
int PurchaseReceiving::retailLevel() const
{
    Table& defaults = *m_data.DefFile;
    if (!defaults.active() || defaults.isEmpty())
        return 0;
    const qint64 level = defaults.fieldByName(QString::fromLatin1(KvelDef::RetailPrice)).asInteger();
    return level == 1 || level == 2 ? int(level) : 0;
}

QString PurchaseReceiving::retailPriceField() const
{
    switch (retailLevel()) {
    case 1:
        return QString::fromLatin1(KvelItm::MSRPrice);
    case 2:
        return QString::fromLatin1(KvelItm::WholesalePrice);
    default:
        return QString::fromLatin1(KvelItm::RegularPrice);
    }
}

bool PurchaseReceiving::mayOpenItems() const
{
    return PostingSupport::userMay(m_data, KvelUsr::ItmFile);
}

bool PurchaseReceiving::mayOpenSuppliers() const
{
    return PostingSupport::userMay(m_data, KvelUsr::SupFile);
}

bool PurchaseReceiving::mayPrintLabels() const
{
    return PostingSupport::userMay(m_data, KvelUsr::ItmLabels);
}

bool PurchaseReceiving::mayReturn() const
{
    return PostingSupport::userMay(m_data, KvelUsr::AllowReturn);
}

QString PurchaseReceiving::quantityBoundsText(bool beyondField) const
{
    // TypedQuantity asks for the beyondField form when a number does not fit the 32-bit field. The
    // other form serves negative quantities entered without the right to return goods. In the
    // first form the lower limit is 0 or the field's own minimum, depending on that right.
    const bool returns = mayReturn();
    const double lowest = returns ? double(std::numeric_limits<qint32>::min()) : 0;
    return tr("Value out of bounds") + CR
        + (beyondField ? OutOfBoundsErrrorText(tr("Quantity"), true, true, lowest, std::numeric_limits<qint32>::max(), 0)
                       : OutOfBoundsErrrorText(tr("Quantity"), true, false, 0, 0, 0));
}

// Blank text counts as 0. "12.5" is refused as no integer, "3000000000" is a number but lies above
// 2147483647 and gets the bounds message, and "-3" passes only with the right to return goods. No
// value means the text was refused and the user has been told.
std::optional<int> PurchaseReceiving::TypedQuantity(const QString& text) const
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return 0;
    bool number = false;
    const qint64 quantity = typed.toLongLong(&number);
    if (!number) {
        ShowMessage(tr("'%1' is not a valid integer value").arg(typed));
        return std::nullopt;
    }
    // The range is tested on the 64-bit value before it is narrowed to int, because a larger
    // number would otherwise be turned into some other quantity.
    if (quantity < std::numeric_limits<qint32>::min() || quantity > std::numeric_limits<qint32>::max()) {
        ShowMessage(quantityBoundsText(true));
        return std::nullopt;
    }
    if (quantity < 0 && !mayReturn()) {
        ShowMessage(quantityBoundsText(false));
        return std::nullopt;
    }
    return int(quantity);
}

// The trimmed, upper-case code is kept even when no supplier has it; only the name is then empty.
// The code goes into the purchase rows and picks the price ratio, and the name is printed on the
// ticket, so a new choice must set both together.
QString PurchaseReceiving::ChooseSupplier(const QString& code)
{
    m_supplierCode = code.trimmed().toUpper();
    m_supplierName.clear();
    if (m_supplierCode.isEmpty())
        return {};
    Table& suppliers = *m_data.VenFile;
    if (!suppliers.active())
        suppliers.open();
    if (suppliers.findKey({m_supplierCode, 0}))
        m_supplierName = suppliers.fieldByName(QString::fromLatin1(KvelSup::Name)).asString();
    return m_supplierName;
}

void PurchaseReceiving::SetupFromOrder(const QString& orderNo, bool costMode)
{
    // The mode is set before any line is added, because lookUpLine takes the unit for the amount
    // from Cost or from Price according to it.
    m_costMode = costMode;
    // The order number is remembered only once the order is found. While it is empty, posting
    // touches no order, so a wrong number leaves an ordinary receiving without lines.
    m_sourceOrderNo.clear();
    const std::optional<double> number = orderNumber(orderNo);
    if (!number || !m_orders->findKey({*number, 0}))
        return;
    m_sourceOrderNo = orderNo.trimmed();
    ChooseSupplier(m_orders->fieldByName(QString::fromLatin1(KvelPos::SuppCode)).asString());
    // The third key part is the line number; limits this wide take in every line of the order
    // whatever its number.
    m_orderLines->setRange({*number, 0, -1e300}, {*number, 0, 1e300});
    // The rows are copied to memory and the range is lifted before the first line is appended, so
    // the loop below does not depend on the order table's position.
    const QList<QVariantList> rows = m_orderLines->readRows(0, int(m_orderLines->recordCount()),
        {QString::fromLatin1(KvelPod::ItemCode), QString::fromLatin1(KvelPod::Quantity)});
    m_orderLines->cancelRange();
    TransactionGuard transaction(*m_data.dbTmp);
    for (const QVariantList& row : rows) {
        const QString code = row.at(0).toString();
        if (code.trimmed().isEmpty())
            continue;
        // Order quantities may have decimals while receiving lines hold whole ones, so they are
        // rounded to the nearest, halves away from zero: 2.5 on order is offered as 3.
        appendLine(code, int(std::llround(row.at(1).toDouble())));
    }
    transaction.commit();
}

void PurchaseReceiving::appendLine(const QString& code, int quantity)
{
    // The code goes in before the quantity; the amount is right only after the post, when
    // beforePost looks the line up again with the final quantity. If a step fails, the half-filled
    // line is cancelled before the error goes on, so it does not stay pending in the grid.
    m_entry.lines().append();
    try {
        SetLineCode(code);
        m_entry.lines().setValue(Quantity, quantity);
        m_entry.lines().post();
    } catch (...) {
        if (editing(m_entry.lines()))
            m_entry.lines().cancel();
        throw;
    }
}

void PurchaseReceiving::lookUpLine(Table& lines) const
{
    // Fills the derived fields from the item, or empties them when the code is blank or unknown,
    // and then works out the amount. Cost is left untouched, so a cost typed by the user survives
    // a repeated lookup; callers that want the item's recent cost must copy it themselves.
    const QString code = lines.value(Code).toString();
    const bool found = !code.trimmed().isEmpty() && m_entry.items().locate(QString::fromLatin1(KvelItm::Code), {code});
    if (!found) {
        for (const char* field : {ItemCode, Barcode, Description, Picture})
            lines.setValue(QString::fromLatin1(field), QString());
        for (const char* field : {Price, RecentCost})
            lines.setValue(QString::fromLatin1(field), QVariant::fromValue(Currency()));
    } else {
        lines.setValue(ItemCode, m_entry.items().value(QString::fromLatin1(KvelItm::Code)));
        lines.setValue(Barcode, m_entry.items().value(QString::fromLatin1(KvelItm::Barcode)));
        lines.setValue(Description, m_entry.items().value(QString::fromLatin1(KvelItm::Description1)));
        lines.setValue(Price, m_entry.items().value(retailPriceField()));
        lines.setValue(Picture, m_entry.items().value(QString::fromLatin1(KvelItm::PicFileName)));
        lines.setValue(RecentCost, m_entry.items().value(QString::fromLatin1(KvelItm::RecentCost)));
    }
    // The amount is computed after the item's fields are set because in retail mode it depends on
    // the price just read. In cost mode a quantity of 3 at a cost of 2.50 gives 7.50, whatever the
    // retail price.
    const qint64 quantity = lines.value(Quantity).toLongLong();
    const Currency unit = m_costMode ? lines.value(Cost).value<Currency>() : lines.value(Price).value<Currency>();
    lines.setValue(Amount, QVariant::fromValue(ExactMoney::dollarValue(times(unit, quantity))));
}

void PurchaseReceiving::beforePost(Table& lines)
{
    // This holds only for a line being inserted. An existing line whose code was emptied is
    // stored, and posting to stock later skips it.
    if (lines.value(Code).toString().trimmed().isEmpty() && lines.state() == TableState::Insert)
        throw EAbort();  // nothing typed yet: the line stays pending
    // Checked again here because imported and copied quantities do not come through TypedQuantity.
    if (lines.value(Quantity).toLongLong() < 0 && !mayReturn())
        throw Exception(quantityBoundsText(false));
    // A code changed in the grid since the line was last looked up takes its item's recent cost.
    const bool codeChanged = lines.value(Code).toString() != lines.value(ItemCode).toString();
    // The comparison above has to come first, since this call overwrites ItemCode. After a change
    // from A1 to B2, ItemCode still holds A1 until here.
    lookUpLine(lines);
    // The cost is replaced only when the new code was found. A line whose code did not change
    // keeps its typed cost, and an unknown code keeps the cost it had.
    if (codeChanged && lines.value(ItemCode).toString() == lines.value(Code).toString()) {
        lines.setValue(Cost, lines.value(RecentCost));
        lookUpLine(lines);
    }
}

void PurchaseReceiving::SetLineCode(const QString& code)
{
    m_entry.lines().setValue(Code, code);
    lookUpLine(m_entry.lines());
    m_entry.lines().setValue(Cost, m_entry.lines().value(RecentCost));
    // The first lookup brings in RecentCost and the second works out the amount again from the
    // cost just copied. Without it, cost mode would show an amount based on the former cost. An
    // unknown code ends with a cost of zero.
    lookUpLine(m_entry.lines());
}

QString PurchaseReceiving::AddUnknownCode(const QString& code)
{
    return Purchasing::AddUnknownCode(m_entry, code, onBeep, quickEntryAt);
}

std::optional<QString> PurchaseReceiving::AddNewItem(const QString& text)
{
    return m_entry.addNewItem(!m_posted, text, quickEntryAt, [this](const QString& code) { SetLineCode(code); });
}

bool PurchaseReceiving::LineFocusable() const
{
    return m_entry.lineFocusable();
}

void PurchaseReceiving::EnterLines()
{
    m_entry.enterLines(!m_posted);
}

void PurchaseReceiving::RefreshLists()
{
    m_entry.refreshItems();
    if (m_data.VenFile && m_data.VenFile->active())
        m_data.VenFile->refresh();
    // Posted lines stay as they were received, and a line being typed is not disturbed; it gets
    // its item's fields when it is posted.
    if (m_posted || editing(m_entry.lines()))
        return;
    // Each stored line takes its item's fields as they now stand.
    const auto hook = std::move(m_entry.lines().beforePost);
    const auto after = std::move(m_entry.lines().afterPost);
    // With the hooks in place, rewriting the lines would mark the receiving as changed although
    // the user did nothing, and the quantity right would be checked again on lines already
    // accepted. The hooks must be back on both ways out, or later lines would be stored unchecked.
    m_entry.lines().beforePost = {};
    m_entry.lines().afterPost = {};
    const Bookmark here = m_entry.lines().bookmark();
    try {
        TransactionGuard transaction(*m_data.dbTmp);
        for (m_entry.lines().first(); !m_entry.lines().eof(); m_entry.lines().next()) {
            m_entry.lines().edit();
            // Prices, descriptions and the recent cost follow the item list, while the line's own
            // cost stays. Amounts can therefore change in retail mode.
            lookUpLine(m_entry.lines());
            m_entry.lines().post();
        }
        transaction.commit();
    } catch (...) {
        // The cancel comes before the hooks return, so the line that failed is out of edit state
        // when normal entry resumes.
        if (editing(m_entry.lines()))
            m_entry.lines().cancel();
        m_entry.lines().beforePost = hook;
        m_entry.lines().afterPost = after;
        throw;
    }
    m_entry.lines().beforePost = hook;
    m_entry.lines().afterPost = after;
    m_entry.lines().gotoBookmark(here);
}

qint64 PurchaseReceiving::quantitySum() const
{
    // The sum is 64 bits wide because a few lines near the 32-bit limit would already overflow an
    // int.
    qint64 sum = 0;
    for (const QVariantList& row : m_entry.lines().readRows(0, int(m_entry.lines().recordCount()), {Quantity}))
        sum += row.at(0).toLongLong();
    return sum;
}

Currency PurchaseReceiving::amountSum() const
{
    Currency sum;
    // Adds the line amounts as stored, already in cents, so the total agrees with the lines shown
    // and printed.
    for (const QVariantList& row : m_entry.lines().readRows(0, int(m_entry.lines().recordCount()), {Amount}))
        sum += row.at(0).value<Currency>();
    return sum;
}

bool PurchaseReceiving::askYesNo(const QString& caption, const QString& text) const
{
    return Purchasing::AskYesNo(caption, text);
}

// ---- Imports -------------------------------------------------------------------------------------

int PurchaseReceiving::ImportLineFile(const QString& fileName, bool byBarcode)
{
    if (m_posted)
        return 0;
    return Purchasing::ImportLineFile(fileName, byBarcode,
        Purchasing::LineImportTarget {.items = m_entry.items(),
                                      .itemsByBarcode = m_entry.itemsByBarcode(),
                                      .mayReturn = mayReturn(),
                                      .onBeep = onBeep,
                                      .quickEntryForCode = quickEntryForCode,
                                      .beforeFirstLine = [this] {
                                          // Runs once there is a line to add: an untouched new
                                          // line is dropped and one being edited is settled first,
                                          // so that imported lines do not collide with a pending
                                          // one.
                                          m_entry.dropEmptyPendingLine();
                                          m_entry.lines().checkBrowseMode();
                                      },
                                      .appendLine = [this](const QString& code, int quantity) { appendLine(code, quantity); }});
}

int PurchaseReceiving::ImportFromTerminal(bool byBarcode, PortableLink& link, const PortableClock& clock)
{
    // Tested before the transfer, so the data terminal is not read for lines that could no longer
    // be added.
    if (m_posted)
        return 0;
    const std::optional<QString> received = Purchasing::ReceiveFromTerminal(&link, &clock, pause);
    return received ? ImportLineFile(*received, byBarcode) : 0;
}

int PurchaseReceiving::ImportFromTerminal(bool byBarcode)
{
    if (m_posted)
        return 0;
    const std::optional<QString> received = Purchasing::ReceiveFromTerminal(nullptr, nullptr, pause);
    return received ? ImportLineFile(*received, byBarcode) : 0;
}

QString PurchaseReceiving::TextFileQuestion(bool byBarcode)
{
    return byBarcode
        ? tr("This procedure will import inventory purchases from a text file.\rThe text file must have the following "
             "fields separated with commas.:\rBarcode, Item Code, Quantity.\rIf the Barcode field is empty, the item "
             "will be searched by item code.\rIf the Quantity field is zero or empty it will be replaced with one\rDo "
             "you wish to continue?")
        : tr("This procedure will import inventory purchases from a text file.\rThe text file must have the following "
             "fields separated with commas.:\rItem Code, Quantity.\rIf the Quantity field is zero or empty it will be "
             "replaced with one\rDo you wish to continue?");
}

int PurchaseReceiving::ImportFromTextFile(bool byBarcode, const QString& exportDir)
{
    if (m_posted)
        return 0;
    const QString okCancel = tr("&Ok &Cancel");
    // The answer is compared with the first button of the same translated text, so the test holds
    // in every language. Any other answer imports nothing.
    if (ShowDialog(tr("Confirmation"), QStringLiteral("!"), TextFileQuestion(byBarcode), okCancel)
        != ButtonAnswer(DialogButtons(okCancel).value(0)))
        return 0;
    const std::optional<QString> chosen
        = chooseImportFile ? chooseImportFile(exportDir, QStringLiteral("PurItem.Txt")) : std::nullopt;
    if (!chosen || chosen->isEmpty())
        return 0;
    return ImportLineFile(*chosen, byBarcode);
}

// ---- Posting -------------------------------------------------------------------------------------

double PurchaseReceiving::priceCostRatio() const
{
    // The typed cost already is the unit in this mode, so no supplier or defaults record is read
    // for a ratio.
    if (m_costMode)
        return 1.0;
    if (!m_supplierCode.isEmpty()) {
        Table& suppliers = *m_data.VenFile;
        if (!suppliers.active())
            suppliers.open();
        // A supplier that is found decides the ratio even when it is zero, and CostFromRetail then
        // gives a zero cost. The defaults record serves only when the supplier code is blank or
        // unknown.
        if (suppliers.findKey({m_supplierCode, 0}))
            return suppliers.fieldByName(QString::fromLatin1(KvelSup::PriceCostRatio)).asFloat();
    }
    return m_data.DefFile->fieldByName(QString::fromLatin1(KvelDef::DefPriceCostRatio)).asFloat();
}

void PurchaseReceiving::postLines(double ratio)
{
    TData& data = m_data;
    Table& items = *data.ItmFile;
    Table& rows = *data.IcTrn;
    if (!items.active())
        items.open();
    if (!rows.active())
        rows.open();

    // The order as it stands now, inside the transaction: gone, it is not touched (rule 4).
    std::optional<double> order;
    // The order was read when the window was set up and may have been deleted since. Finding it
    // again here decides whether its lines, its amount and the supplier's open orders take part at
    // all.
    if (!m_sourceOrderNo.isEmpty()) {
        order = orderNumber(m_sourceOrderNo);
        if (order && !m_orders->findKey({*order, 0}))
            order.reset();
    }
    // The order's lines by item code, each item's lines in line order; a line emptied is taken off.
    QHash<QString, QList<double>> orderLines;
    QString orderSupplier;
    if (order) {
        // Open orders are lowered at the supplier named on the order, which can differ from the
        // one chosen for this receiving.
        orderSupplier = m_orders->fieldByName(QString::fromLatin1(KvelPos::SuppCode)).asString();
        m_orderLines->setRange({*order, 0, -1e300}, {*order, 0, 1e300});
        const QList<QVariantList> lines = m_orderLines->readRows(0, int(m_orderLines->recordCount()),
            {QString::fromLatin1(KvelPod::ItemCode), QString::fromLatin1(KvelPod::LineNo)});
        m_orderLines->cancelRange();
        for (const QVariantList& line : lines)
            orderLines[line.at(0).toString()].append(line.at(1).toDouble());
    }
    Table& suppliers = *data.VenFile;
    if (!suppliers.active())
        suppliers.open();
    const auto lowerOpenOrders = [&](Currency amount) {
        // A blank or missing supplier and a zero amount are passed over in silence, so they do not
        // stop the posting.
        if (orderSupplier.isEmpty() || amount == Currency() || !suppliers.findKey({orderSupplier, 0}))
            return;
        suppliers.edit();
        PostingSupport::addToCurrency(suppliers, QString::fromLatin1(KvelSup::TotalOrders), -amount);
        postQuietly(suppliers);
    };

    bool orderReceived = false;
    Currency receivedValue;
    const QStringList fields = {ItemCode, Description, Quantity, Cost, Price, RecentCost};
    const qint64 count = m_entry.lines().recordCount();
    constexpr int Page = 1000;
    for (qint64 first = 0; first < count; first += Page) {
        for (const QVariantList& line : m_entry.lines().readRows(first, Page, fields)) {
            const QString code = line.at(0).toString();
            if (code.trimmed().isEmpty())
                continue;
            const qint64 quantity = line.at(2).toLongLong();
            const Currency retail = line.at(4).value<Currency>();
            // Such a line adds no purchase row and does not touch the order. An item that no
            // longer exists is skipped.
            if (quantity == 0) {
                // No purchase: the item's recent cost from its retail price.
                if (items.findKey({code, 0})) {
                    items.edit();
                    items.fieldByName(QString::fromLatin1(KvelItm::RecentCost)).setAsCurrency(CostFromRetail(retail, ratio));
                    postQuietly(items);
                }
                continue;
            }
            Currency unit;
            // Cost mode uses the line's cost. Retail mode prefers the item's recent cost and falls
            // back on the ratio only when that is zero: with a retail price of 15.00 and a ratio
            // of 1.5, a recent cost of 9.80 gives 9.80 and one of zero gives 10.00.
            if (m_costMode)
                unit = line.at(3).value<Currency>();
            else if (const Currency recent = line.at(5).value<Currency>(); recent != Currency())
                unit = recent;
            else
                unit = CostFromRetail(retail, ratio);
            // The row is filled here but not posted here; PostPurchase is called with it still
            // pending, so every field must be set before that call.
            rows.append();
            rows.fieldByName(QString::fromLatin1(KvelItr::Date)).setValue(date);
            rows.fieldByName(QString::fromLatin1(KvelItr::Supplier)).setAsString(m_supplierCode);
            rows.fieldByName(QString::fromLatin1(KvelItr::Reference)).setAsString(reference);
            rows.fieldByName(QString::fromLatin1(KvelItr::Code)).setAsString(code);
            rows.fieldByName(QString::fromLatin1(KvelItr::Description)).setAsString(line.at(1).toString());
            rows.fieldByName(QString::fromLatin1(KvelItr::Quantity)).setAsFloat(double(quantity));
            rows.fieldByName(QString::fromLatin1(KvelItr::Price)).setAsCurrency(unit);
            rows.fieldByName(QString::fromLatin1(KvelItr::Amount)).setAsCurrency(times(unit, quantity));
            rows.fieldByName(QString::fromLatin1(KvelItr::Type)).setAsInteger(1);
            PostPurchase(true, data);

            if (!order)
                continue;
            // One receiving line lowers at most one order line, the first still open for its item.
            // With order lines of 5 and 3, a single line of 8 takes off the 5 and leaves the 3,
            // while lines of 5 and 3 clear both. SetupFromOrder creates such matching lines.
            auto found = orderLines.find(code);
            if (found == orderLines.end() || found->isEmpty())
                continue;
            if (!m_orderLines->findKey({*order, 0, found->first()}))
                continue;
            const double onOrder = m_orderLines->fieldByName(QString::fromLatin1(KvelPod::Quantity)).asFloat();
            // More than was ordered counts only up to the quantity on order. The value taken off
            // is based on the order's own price, not on the unit cost posted above, because the
            // order's amount was built from that price.
            const double received = std::min(double(quantity), onOrder);
            const Currency price = m_orderLines->fieldByName(QString::fromLatin1(KvelPod::Price)).asCurrency();
            const Currency value = dollarsTimes(price, received);
            // Quantities on order keep four decimals.
            const double left = std::round((onOrder - received) * 10000.0) / 10000.0;
            // The test against exact zero works because the remainder was rounded first: 2.3 - 2
            // is slightly below 0.3 in binary and is stored as 0.3.
            if (left == 0) {
                m_orderLines->deleteRecord();
                // A finished order line leaves the list, so the next receiving line of the same
                // item goes to the following one. A partly received line stays first and is
                // lowered further.
                found->removeFirst();
            } else {
                m_orderLines->edit();
                m_orderLines->fieldByName(QString::fromLatin1(KvelPod::Quantity)).setAsFloat(left);
                m_orderLines->post();
            }
            // The order's amount and the supplier's open orders are lowered once, after the lines.
            orderReceived = true;
            receivedValue = receivedValue + value;
            // A missing item is skipped, never another one changed.
            if (items.findKey({code, 0})) {
                items.edit();
                // Lowered by the quantity taken off the order line, not by the quantity received,
                // so goods beyond the order do not push the item's quantity on order down.
                const double ordered = items.fieldByName(QString::fromLatin1(KvelItm::QtyOrdered)).asFloat();
                items.fieldByName(QString::fromLatin1(KvelItm::QtyOrdered)).setAsFloat(ordered - received);
                postQuietly(items);
            }
        }
    }

    // The order is found again by its key before its amount is changed, so the edit does not rely
    // on where the table stood after the loop.
    if (orderReceived && m_orders->findKey({*order, 0})) {
        m_orders->edit();
        PostingSupport::addToCurrency(*m_orders, QString::fromLatin1(KvelPos::Amount), -receivedValue);
        m_orders->post();
    }
    if (orderReceived)
        lowerOpenOrders(receivedValue);

    // An order received in full goes, with what its header still holds.
    if (order && m_orders->findKey({*order, 0})) {
        // Reached even when this receiving took nothing off the order, so an order that has no
        // lines left is removed as well.
        m_orderLines->setRange({*order, 0, -1e300}, {*order, 0, 1e300});
        const bool empty = m_orderLines->isEmpty();
        m_orderLines->cancelRange();
        if (empty) {
            // Whatever amount is left on the header must come off the supplier's open orders too,
            // or it would remain there without an order. If 100.00 was on the header and the lines
            // came to 99.98, the last 0.02 goes here. It is read before the record is deleted.
            lowerOpenOrders(m_orders->fieldByName(QString::fromLatin1(KvelPos::Amount)).asCurrency());
            m_orders->deleteRecord();
        }
    }
}

ReceivingPostResult PurchaseReceiving::Post(TRAWPrinter& printer, const RawPrintSettings& settings)
{
    // A second call answers Posted without writing, so the same goods cannot enter stock twice
    // from one window. Declined means that the transaction was never started, Failed that it was
    // started or prepared and ended with an error.
    if (m_posted)
        return ReceivingPostResult::Posted;
    // Must come before the next step, because beforePost refuses to store a new line without a
    // code and the posting would end there.
    m_entry.dropEmptyPendingLine();
    try {
        m_entry.lines().checkBrowseMode();
    } catch (const EAbort&) {
        // Caught ahead of the general handler, so a refused empty line ends the posting without an
        // error box.
        return ReceivingPostResult::Declined;
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
        return ReceivingPostResult::Declined;
    }
    if (!date.isValid()) {
        ShowDialog(tr("Error"), QStringLiteral("H"), tr("Transaction date is required"), tr("&Ok"));
        return ReceivingPostResult::Declined;
    }
    if (!askYesNo(tr("Confirmation"), tr("Above information is correct?")))
        return ReceivingPostResult::Declined;
    try {
        // Read inside the try block, so a failure to reach the supplier or defaults record is
        // reported in the same way as a failed posting.
        const double ratio = priceCostRatio();
        PostingTransaction(m_data, [this, ratio] { postLines(ratio); }, {m_orders.get(), m_orderLines.get()});
    } catch (const Exception& e) {
        // An error inside postLines can leave the order lines restricted to one order. Lifting the
        // range lets the next attempt start from the whole table.
        m_orderLines->cancelRange();
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message() + CR + tr("Transaction not posted."), tr("&Ok"));
        return ReceivingPostResult::Failed;
    } catch (const std::exception& e) {
        m_orderLines->cancelRange();
        ShowDialog(tr("Error"), QStringLiteral("H"), QString::fromLocal8Bit(e.what()) + CR + tr("Transaction not posted."),
                   tr("&Ok"));
        return ReceivingPostResult::Failed;
    }
    // Set only after the transaction has succeeded. From here on imports, item refreshes and a
    // further posting are turned away, and closing asks nothing. After a failure both flags keep
    // their values, so the user can correct the lines and try again.
    m_modified = false;
    m_posted = true;
    m_orders->refresh();
    m_orderLines->refresh();
    // The order may have been reduced or deleted, so windows still showing its former state are
    // told to close.
    if (!m_sourceOrderNo.isEmpty() && closeOrderWindows)
        closeOrderWindows(m_sourceOrderNo, 0);
    // The goods are already posted at this point; declining the report or a printer failure does
    // not change the result.
    if (ShowDialog(tr("Warning"), QStringLiteral("?"), tr("Do you wish to print the report"), tr("&Yes &No"))
        == ButtonAnswer(DialogButtons(tr("&Yes &No")).value(0)))
        PrintPurchaseTicket(printer, settings);
    return ReceivingPostResult::Posted;
}

// ---- Ticket and labels ---------------------------------------------------------------------------

QStringList PurchaseReceiving::TicketLines(int printerWidth, const QDate& today, const QString& userName) const
{
    // The rule is one character shorter than the paper, and the lower bound keeps a width of zero
    // from giving a negative length.
    const QString rule(qMax(printerWidth - 1, 0), QLatin1Char('-'));
    QStringList out;
    out << rule;
    // The date printed is the day handed in by the caller, which PrintPurchaseTicket sets to the
    // current day, not the transaction date of the posting.
    out << QStringLiteral("DATE: ") + DateStr(DateTimeConv::fromDate(today));
    out << QStringLiteral("REFERENCE: ") + reference;
    out << tr("SALESPERSON") + QStringLiteral(": ") + userName;
    out << tr("SUPPLIER") + QStringLiteral(":") + m_supplierName;
    out << rule;
    qint64 quantity = 0;
    Currency amount;
    const qint64 count = m_entry.lines().recordCount();
    constexpr int Page = 1000;
    for (qint64 first = 0; first < count; first += Page) {
        for (const QVariantList& row : m_entry.lines().readRows(first, Page, {Code, Quantity, Cost, Price, Amount})) {
            quantity += row.at(1).toLongLong();
            amount += row.at(4).value<Currency>();
            // The unit shown follows the mode, as in lookUpLine, so that it agrees with the
            // amounts summed for the total.
            const Currency unit = m_costMode ? row.at(2).value<Currency>() : row.at(3).value<Currency>();
            out << FormatItemCode(row.at(0).toString(), *m_data.DefFile) + rightAligned(QString::number(row.at(1).toLongLong()), 5)
                    + rightAligned(PurchaseMoneyText(unit), printerWidth - 22);
        }
    }
    out << rule;
    // The two columns together take the width of the rule: on a 40-character printer, 21 for the
    // quantity and 18 for the amount make 39. A longer figure widens the line instead of losing
    // digits.
    out << rightAligned(QString::number(quantity), 21) + rightAligned(PurchaseMoneyText(amount), printerWidth - 22);
    return out;
}

bool PurchaseReceiving::PrintPurchaseTicket(TRAWPrinter& printer, const RawPrintSettings& settings)
{
    ReceiptPrinter receipt(printer, settings);
    // A closed or empty company table gives a ticket without a location rather than an error.
    const QString location = m_data.CmpFile && m_data.CmpFile->active() && !m_data.CmpFile->isEmpty()
        ? m_data.CmpFile->value(QString::fromLatin1(KvelCmp::Location)).toString()
        : QString();
    receipt.BeginReceipt(QStringLiteral("KVEL Purchases"), CompanyDisplayName, location);
    receipt.PrintCenteredLine(tr("PURCHASES"));
    // Every line in the printer's code page, so that accented names print as typed.
    for (const QString& line :
        TicketLines(settings.printerWidth, QDate::currentDate(), PostingSupport::activeUserName(m_data)))
        receipt.PrintReceiptLine(line);
    receipt.EndReceipt(false);
    // The printer's error text is looked at once, after the whole receipt has been sent, and
    // decides both the message and the result.
    if (printer.lastError().isEmpty())
        return true;
    ShowDialog(tr("Error"), QStringLiteral("H"),
               tr("The purchases ticket was not printed:") + CR + printer.lastError(), tr("&Ok"));
    return false;
}

void PurchaseReceiving::QueueLabels(Table& labelQueue) const
{
    Purchasing::QueueLineLabels(m_entry.lines(), labelQueue);
}

// ---- Closing -------------------------------------------------------------------------------------

bool PurchaseReceiving::ExitQuestion()
{
    m_entry.dropEmptyPendingLine();
    // Without stored lines and without a pending one there is nothing to lose, so no question is
    // asked. A new line that already holds something still counts.
    if (m_entry.lines().isEmpty() && m_entry.lines().state() != TableState::Insert)
        return true;
    const QString yesNo = tr("&Yes &No");
    // Only the second button, No, keeps the window open.
    return ShowDialog(tr("Confirmation"), QStringLiteral("?"), tr("Are You sure to Exit?"), yesNo)
        != ButtonAnswer(DialogButtons(yesNo).value(1));
}

bool PurchaseReceiving::CloseQuestion(TRAWPrinter& printer, const RawPrintSettings& settings)
{
    if (!m_modified || m_posted)
        return true;
    // Answering No closes the window and gives up the lines; nothing has reached stock.
    if (!askYesNo(tr("Confirmation"), tr("Purchase Form has not been posted.") + CR + tr("Do you wish to Post?")))
        return true;
    // Post asks its own confirmation, so a No there, a missing date or a failed transaction keeps
    // the window open with its lines.
    return Post(printer, settings) == ReceivingPostResult::Posted;
}
