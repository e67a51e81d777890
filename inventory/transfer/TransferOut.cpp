// The transfer out of items, without windows (rules in the header).
#include "TransferOut.h"

#include "DialogText.h"
#include "Dialogs.h"
#include "ExchangeFiles.h"
#include "ItemTables.h"
#include "ProgramSettings.h"
#include "ReceiptPrinter.h"
#include "RecordRules.h"
#include "SettingsTables.h"
#include "TData.h"
#include "dUtils06.h"

#include <QCoreApplication>

namespace {

using namespace TrnDataFields;

// Holds a stock transfer while it is entered and turns it into an item file, a ticket and label
// rows. The dictionary shapes the lines of m_entry; the beforePost hook checks a typed code
// against the item list and copies the item's fields, and afterPost marks the transfer as
// unposted. RefreshLists and AddAllItems write lines themselves with hooks taken off, and must put
// them back on each way out. Post needs a store set by ChooseStore, and once it sets m_posted the
// lines are no longer restarted, refreshed or added to.
TableDictionary linesDictionary()
{
    TableDictionary d;
    d.tableName = QStringLiteral("TrnData");
    d.fields = {
        FieldDef {.name = RecID, .type = FieldType::AutoInc, .size = 10},
        FieldDef {.name = Code, .type = FieldType::ShortString, .size = 15},
        FieldDef {.name = Quantity, .type = FieldType::Int32, .size = 10},
        FieldDef {.name = ItemCode, .type = FieldType::ShortString, .size = 15},
        FieldDef {.name = Description, .type = FieldType::ShortString, .size = 40},
        FieldDef {.name = Price, .type = FieldType::Currency, .size = 16},
        FieldDef {.name = Cost, .type = FieldType::Currency, .size = 16},
        FieldDef {.name = Barcode, .type = FieldType::ShortString, .size = 8},
        FieldDef {.name = Amount, .type = FieldType::Currency, .size = 16},
    };
    return d;
}

bool editing(const Table& t)
{
    return t.state() == TableState::Edit || t.state() == TableState::Insert;
}

// Right-aligned in width characters; a longer number is never cut.
QString rightAligned(const QString& text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

}  // namespace

// The sign is taken off first, so the grouping loop counts digits alone, and is put back before
// the currency string. With $, comma and point, -1234567.5 gives the whole part 1234567,
// separators go in at 4 and then at 1, and the result is -$1,234,567.50.
QString TransferMoneyText(Currency value)
{
    const bool negative = value < Currency();
    const QString plain = (negative ? -value : value).toString(2);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    QString whole = plain.left(point);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, FormatSettings().thousandSeparator);
    return (negative ? QStringLiteral("-") : QString()) + FormatSettings().currencyString + whole
        + FormatSettings().decimalSeparator + plain.mid(point + 1);
}

TransferOut::TransferOut(TData& data, QObject* parent)
    : QObject(parent)
    , m_data(data)
    , m_entry(data, linesDictionary(), [this] { return m_posted; })
{
    m_entry.lines().beforePost = [this](Table& t) { beforePost(t); };
    // Any stored line, new or changed, sets the flag that CloseQuestion looks at; Post clears it.
    m_entry.lines().afterPost = [this](Table&) { m_unposted = true; };
    m_stores = OpenTable(*data.dbKvel, QString::fromLatin1(KvelStr::TableName),
                         QString::fromLatin1(KvelStr::StoreNumber), true);
}

TransferOut::~TransferOut() = default;

QString TransferOut::formatCode(const QString& code) const
{
    return FormatItemCode(code, *m_data.DefFile);
}

// Copies from whatever row the item list stands on, so the caller must have just located the
// line's code there; after a failed locate the line would take another item's fields.
void TransferOut::lookUpLine(Table& lines) const
{
    lines.setValue(ItemCode, m_entry.items().value(QString::fromLatin1(KvelItm::Code)));
    lines.setValue(Description, m_entry.items().value(QString::fromLatin1(KvelItm::Description1)));
    lines.setValue(Price, m_entry.items().value(QString::fromLatin1(KvelItm::RegularPrice)));
    lines.setValue(Cost, m_entry.items().value(QString::fromLatin1(KvelItm::RecentCost)));
    lines.setValue(Barcode, m_entry.items().value(QString::fromLatin1(KvelItm::Barcode)));
    // The price is read back from the line, so Amount is worked out from the value the line really
    // holds. Price 2.50 and quantity 3 give DollarValue(7.5).
    const Currency price = lines.value(Price).value<Currency>();
    lines.setValue(Amount, QVariant::fromValue(DollarValue(price.toDouble() * double(lines.value(Quantity).toLongLong()))));
}

void TransferOut::beforePost(Table& lines)
{
    const QString typed = lines.value(Code).toString();
    const QString code = typed.trimmed();
    // A stored line whose code was blanked is not let off here: it is in the Edit state and goes
    // on to the lookup.
    if (code.isEmpty() && lines.state() == TableState::Insert)
        throw EAbort();  // nothing typed yet: the line stays pending (rule 5)
    if (!m_entry.items().locate(QString::fromLatin1(KvelItm::Code), {code})) {
        if (onBeep)
            onBeep();
        ShowInfo(typed + QStringLiteral(" - ") + tr("Item does Not exist"));
        // The restart is asked for and not done here, since cancelling and appending would change
        // the table in the middle of its own post.
        if (onRestartLine)
            onRestartLine();
        throw EAbort();
    }
    if (code != typed)
        lines.setValue(Code, code);
    lookUpLine(lines);
}

void TransferOut::RestartLine()
{
    if (m_posted)
        return;
    if (editing(m_entry.lines()))
        m_entry.lines().cancel();
    m_entry.lines().append();
}

void TransferOut::EnterLines()
{
    m_entry.enterLines(!m_posted);
}

// Both lists are read again even when the lines are left alone. With a line pending the walk is
// skipped, as moving the cursor would disturb what is being typed; that line takes its item's
// present fields when it is posted.
void TransferOut::RefreshLists()
{
    m_entry.refreshItems();
    m_stores->refresh();
    if (m_posted || editing(m_entry.lines()))
        return;
    // Each stored line takes its item's fields as they now stand; a line whose item has gone keeps them.
    const auto hook = std::move(m_entry.lines().beforePost);
    // afterPost goes as well, because these posts are not the user's changes; left on, each of
    // them would set m_unposted.
    const auto after = std::move(m_entry.lines().afterPost);
    // A moved-from std::function has no guaranteed state, so both hooks are emptied outright
    // before the first post.
    m_entry.lines().beforePost = {};
    m_entry.lines().afterPost = {};
    const Bookmark here = m_entry.lines().bookmark();
    try {
        for (m_entry.lines().first(); !m_entry.lines().eof(); m_entry.lines().next()) {
            if (!m_entry.items().locate(QString::fromLatin1(KvelItm::Code), {m_entry.lines().value(Code).toString().trimmed()}))
                continue;
            m_entry.lines().edit();
            lookUpLine(m_entry.lines());
            m_entry.lines().post();
        }
    } catch (...) {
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

// The old choice is cleared before the new one is checked, so a blank or unknown number leaves no
// store and Post refuses.
QString TransferOut::ChooseStore(const QVariant& storeNo)
{
    m_storeNo = QVariant();
    if (!storeNo.isValid() || storeNo.isNull() || storeNo.toString().isEmpty())
        return {};
    if (!m_stores->findKey({storeNo}))
        return {};
    m_storeNo = m_stores->value(QString::fromLatin1(KvelStr::StoreNo));
    return m_stores->value(QString::fromLatin1(KvelStr::StoreName)).toString();
}

// A count with the program's thousands separator: 250,000.
QString countText(qint64 count)
{
    QString text = QString::number(count);
    // The lower bound steps over a minus sign: -250000 gets a separator at position 4 and stops at
    // 1, giving -250,000 and not -,250,000.
    for (qsizetype i = text.size() - 3; i > (count < 0 ? 1 : 0); i -= 3)
        text.insert(i, FormatSettings().thousandSeparator);
    return text;
}

// Exactly 100,000 rows pass without a question, 100,001 ask. The expected answer is built from the
// same translated text as the buttons, so the comparison holds in translation too; an answer other
// than the first button means no.
bool TransferOut::askLargeJob(const QString& question, qint64 rows)
{
    if (rows <= LargeJobRows)
        return true;
    const QString yesNo = tr("&Yes &No");
    return ShowDialog(tr("Confirmation"), QStringLiteral("?"), question.arg(countText(rows)), yesNo)
        == ButtonAnswer(DialogButtons(yesNo).value(0));
}

AddAllItemsResult TransferOut::AddAllItems(const TransferProgress& progress)
{
    AddAllItemsResult result;
    if (m_posted) {
        result.refused = true;
        ShowInfo(tr("This transfer is posted: no lines can be added to it."));
        return result;
    }
    // A pending line is settled before the bulk work: dropped when empty, else stored through the
    // normal check. If that refuses it, EAbort leaves from here and nothing has been added.
    m_entry.dropEmptyPendingLine();
    m_entry.lines().checkBrowseMode();
    // The products are chosen by the item list's own filter in the database and read a page at a time
    // in item-code order; what the filter leaves out is only counted.
    const QString itemTable = QString::fromLatin1(KvelItm::TableName);
    auto items = OpenTable(*m_data.dbKvel, itemTable, QString::fromLatin1(KvelItm::ByItemCode), false);
    items->setFilter(LineEntryTable::productFilter());
    items->setFiltered(true);
    items->open();
    const qint64 count = items->recordCount();
    // The table is opened a second time without the filter for the whole count: 1,200 records with
    // 1,150 products give 50 skipped.
    result.skipped = OpenTable(*m_data.dbKvel, itemTable, QString::fromLatin1(KvelItm::ByItemCode), true)->recordCount()
        - count;
    if (!askLargeJob(tr("Add %1 lines to the transfer?"), count)) {
        result.stopped = true;
        return result;
    }
    // The order here is the order of row.at(0) to row.at(4) below; change both together.
    const QStringList fields = {KvelItm::Code, KvelItm::Description1, KvelItm::RegularPrice, KvelItm::RecentCost,
                                KvelItm::Barcode};
    // beforePost would look up each code again although the row came from the item list, so it is
    // taken off. afterPost stays, and the added lines count as unposted.
    const auto hook = std::move(m_entry.lines().beforePost);
    m_entry.lines().beforePost = {};
    try {
        // Declared inside the try block, so on an exception the guard is destroyed, and the rows
        // undone, before the handler runs.
        TransactionGuard transaction(*m_data.dbTmp);
        constexpr int Page = 1000;
        if (progress && !progress(0, count))
            throw EAbort();
        for (qint64 first = 0; first < count; first += Page) {
            for (const QVariantList& row : items->readRows(first, Page, fields)) {
                m_entry.lines().append();
                m_entry.lines().setValue(Code, row.at(0));
                m_entry.lines().setValue(ItemCode, row.at(0));
                m_entry.lines().setValue(Description, row.at(1));
                m_entry.lines().setValue(Price, row.at(2));
                m_entry.lines().setValue(Cost, row.at(3));
                m_entry.lines().setValue(Barcode, row.at(4));
                // Quantity is not set here, as a new line starts with 1, so the amount is the
                // price itself.
                m_entry.lines().setValue(Amount, QVariant::fromValue(DollarValue(row.at(2).value<Currency>().toDouble())));
                m_entry.lines().post();
                ++result.added;
                if (progress && !progress(result.added, count))
                    throw EAbort();
            }
        }
        transaction.commit();
    } catch (...) {
        if (editing(m_entry.lines()))
            m_entry.lines().cancel();
        m_entry.lines().beforePost = hook;
        // Rolled back: the lines read again as they were.
        m_entry.lines().refresh();
        // Rethrown to sort the cause: a stop becomes an ordinary result, another error goes on to
        // the caller. The fresh result leaves added at 0, since the counted rows were undone.
        try {
            throw;
        } catch (const EAbort&) {
            return AddAllItemsResult {.skipped = result.skipped, .stopped = true};
        }
    }
    m_entry.lines().beforePost = hook;
    m_entry.lines().refresh();
    if (result.skipped > 0)
        ShowInfo(tr("%1 items were added. %2 services or items of other stores cannot be transferred and were left "
                    "out.")
                     .arg(result.added)
                     .arg(result.skipped));
    return result;
}

TransferPostResult TransferOut::Post(const QString& exportDir, TRAWPrinter& printer, const RawPrintSettings& settings,
                                     const TransferProgress& progress)
{
    if (m_posted)
        return TransferPostResult::Posted;
    m_entry.dropEmptyPendingLine();
    try {
        m_entry.lines().checkBrowseMode();
    } catch (const EAbort&) {
        return TransferPostResult::NotPosted;  // the pending line was refused and said so
    }
    if (!m_storeNo.isValid() || m_storeNo.isNull()) {
        ShowDialog(tr("Error"), QStringLiteral("H"), tr("You must select a store"), tr("&Ok"));
        return TransferPostResult::NotPosted;
    }
    const std::optional<QString> folder = Exchange::AskExportFolder(exportDir);
    if (!folder)
        return TransferPostResult::NotPosted;
    const QString yesNo = tr("&Yes &No");
    const QStringList buttons = DialogButtons(yesNo);
    if (ShowDialog(tr("Confirmation"), QStringLiteral("?"), tr("Above information is correct?"), yesNo)
        == ButtonAnswer(buttons.value(1)))
        return TransferPostResult::NotPosted;
    try {
        if (!ExportTransferItems(m_data, m_entry.lines(), int(m_storeNo.toLongLong()), *folder, progress))
            return TransferPostResult::NotPosted;
    } catch (const EAbort&) {
        return TransferPostResult::NotPosted;
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
        return TransferPostResult::NotPosted;
    }
    // The flags change once the file is written and before printing, so a ticket that fails does
    // not undo the posting. PrintTransferTicket shows the failure itself, and the ticket can be
    // printed again.
    m_unposted = false;
    m_posted = true;
    PrintTransferTicket(printer, settings);
    return TransferPostResult::Posted;
}

// Lays the ticket out in fixed columns. For a 40-character printer the rule is 39 dashes, and the
// total line has 21 characters up to the end of the quantity plus 18 for the money, also 39. Item
// lines end at the same columns when formatCode gives 16 characters, as 16 + 5 is 21.
QStringList TransferOut::TicketLines(int printerWidth, const QDate& date) const
{
    const QString rule(qMax(printerWidth - 1, 0), QLatin1Char('-'));
    QStringList out;
    out << rule << QStringLiteral("DATE: ") + DateStr(DateTimeConv::fromDate(date)) << rule;
    qint64 quantity = 0;
    Currency amount;
    const QStringList fields = {ItemCode, Quantity, Price, Amount};
    for (const QVariantList& row : m_entry.lines().readRows(0, int(m_entry.lines().recordCount()), fields)) {
        // The totals are added before the skip below, so they cover the lines that are not printed
        // as well.
        quantity += row.at(1).toLongLong();
        amount += row.at(3).value<Currency>();
        const QString code = row.at(0).toString().trimmed();
        if (row.at(1).toLongLong() == 0 || code.isEmpty())
            continue;
        out << formatCode(code) + rightAligned(QString::number(row.at(1).toLongLong()), 5)
                + rightAligned(TransferMoneyText(row.at(2).value<Currency>()), printerWidth - 22);
    }
    out << rule;
    out << rightAligned(QString::number(quantity), 21) + rightAligned(TransferMoneyText(amount), printerWidth - 22);
    return out;
}

bool TransferOut::PrintTransferTicket(TRAWPrinter& printer, const RawPrintSettings& settings)
{
    ReceiptPrinter receipt(printer, settings);
    const QString location = m_data.CmpFile && m_data.CmpFile->active() && !m_data.CmpFile->isEmpty()
        ? m_data.CmpFile->value(QString::fromLatin1(KvelCmp::Location)).toString()
        : QString();
    receipt.BeginReceipt(QStringLiteral("KVEL Transfer Out"), CompanyDisplayName, location);
    receipt.PrintCenteredLine(tr("TRANSFER OUT"));
    for (const QString& line : TicketLines(settings.printerWidth, QDate::currentDate()))
        receipt.PrintReceiptLine(line);
    receipt.EndReceipt(false);
    if (printer.lastError().isEmpty())
        return true;
    ShowDialog(tr("Error"), QStringLiteral("H"),
               tr("The transfer ticket was not printed:") + QLatin1Char('\r') + printer.lastError(), tr("&Ok"));
    return false;
}

// Goes over the lines twice: first to count the units, which the question and the progress need as
// their total, then to write them. Quantities of 3, 0, -2 and 5 give 8 labels.
bool TransferOut::QueueLabels(Table& labelQueue, const TransferProgress& progress) const
{
    const qint64 lineCount = m_entry.lines().recordCount();
    constexpr int Page = 1000;
    qint64 units = 0;
    for (qint64 first = 0; first < lineCount; first += Page)
        for (const QVariantList& row : m_entry.lines().readRows(first, Page, {Code, Quantity}))
            if (row.at(1).toLongLong() > 0 && !row.at(0).toString().trimmed().isEmpty())
                units += row.at(1).toLongLong();
    if (!askLargeJob(tr("Add %1 labels to the label queue?"), units))
        return false;
    try {
        TransactionGuard transaction(*labelQueue.database());
        qint64 done = 0;
        if (progress && !progress(0, units))
            throw EAbort();
        for (qint64 first = 0; first < lineCount; first += Page) {
            for (const QVariantList& row : m_entry.lines().readRows(first, Page, {Code, ItemCode, Quantity})) {
                const qint64 quantity = row.at(2).toLongLong();
                // The same test as in the counting pass, turned round; if the two differed, done
                // would not end at units.
                if (quantity <= 0 || row.at(0).toString().trimmed().isEmpty())
                    continue;
                for (qint64 i = 0; i < quantity; ++i) {
                    labelQueue.append();
                    labelQueue.setValue(QStringLiteral("Code"), row.at(1).toString().trimmed());
                    labelQueue.fieldByName(QStringLiteral("Storno")).clear();
                    labelQueue.post();
                    if (progress && !progress(++done, units))
                        throw EAbort();
                }
            }
        }
        transaction.commit();
    } catch (...) {
        if (labelQueue.state() == TableState::Edit || labelQueue.state() == TableState::Insert)
            labelQueue.cancel();
        labelQueue.refresh();
        try {
            throw;
        } catch (const EAbort&) {
            return false;
        }
    }
    labelQueue.refresh();
    return true;
}

// A new line with something typed counts although the table is still empty, hence the test of the
// Insert state.
bool TransferOut::ExitQuestion()
{
    m_entry.dropEmptyPendingLine();
    if (m_entry.lines().isEmpty() && m_entry.lines().state() != TableState::Insert)
        return true;
    const QString yesNo = tr("&Yes &No");
    return ShowDialog(tr("Confirmation"), QStringLiteral("?"), tr("Are You sure to Exit?"), yesNo)
        != ButtonAnswer(DialogButtons(yesNo).value(1));
}

// Depends on m_unposted alone: stored lines bring up the question until Post succeeds, and a
// posted transfer closes without one.
bool TransferOut::CloseQuestion()
{
    if (!m_unposted)
        return true;
    const QString yesNo = tr("&Yes &No");
    return ShowDialog(tr("Confirmation"), QStringLiteral("?"),
                      tr("Transfer Out Form is not posted.") + QLatin1Char('\r') + tr("Are You sure to Exit?"), yesNo)
        == ButtonAnswer(DialogButtons(yesNo).value(0));
}
