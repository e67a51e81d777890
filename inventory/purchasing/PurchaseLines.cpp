// The line imports and the label queue shared by the order and the receipt.
#include "PurchaseLines.h"

#include "DialogText.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "ItemTables.h"
#include "KvelText.h"
#include "PortableImport.h"
#include "ProgramSettings.h"
#include "PurchaseLineFile.h"
#include "Table.h"

#include <QThread>

namespace Purchasing {

using Kvel::tr;

bool AskYesNo(const QString& caption, const QString& text)
{
    const QString yesNo = tr("&Yes &No");
    const QChar answer = ShowDialog(caption, QStringLiteral("?"), text, yesNo);
    // Yes is the first button of the translated text, so the expected answer follows the
    // translation; 'O' is taken as Yes as well.
    return answer == ButtonAnswer(DialogButtons(yesNo).value(0)) || answer == QLatin1Char('O');
}

bool AskToAddItem(const QString& code, const std::function<void()>& onBeep)
{
    if (onBeep)
        onBeep();
    return AskYesNo(tr("Confirmation"), code + QStringLiteral(" - ") + tr("Item does Not exist. Do you wish to add?"));
}

QString AddUnknownCode(LineEntryTable& entry, const QString& code, const std::function<void()>& onBeep,
                       const LineEntryTable::QuickEntry& quickEntry)
{
    if (!AskToAddItem(code, onBeep))
        return {};
    const std::optional<QString> entered = quickEntry ? quickEntry(code) : std::nullopt;
    // Runs whatever the quick entry returned, so that an item stored there is found by the next
    // lookup.
    entry.refreshItems();
    return entered.value_or(QString());
}

int ImportLineFile(const QString& fileName, bool byBarcode, const LineImportTarget& target)
{
    PurchaseFile file;
    try {
        file = ReadPurchaseFile(fileName, byBarcode);
    } catch (const Exception& e) {
        ShowMessage(e.message());
        return 0;
    }
    // The whole file is searched before the first line is appended, so a return on its last line
    // still leaves the target untouched.
    if (!target.mayReturn) {
        for (const PurchaseFileLine& line : file.lines) {
            if (line.quantity < 0) {
                ShowMessage(tr("%1, line %2: a negative quantity cannot be received without the right to return "
                               "goods. Nothing of the file was imported.")
                                .arg(file.fileName)
                                .arg(line.lineNumber));
                return 0;
            }
        }
    }
    if (target.beforeFirstLine)
        target.beforeFirstLine();
    const QString codeField = QString::fromLatin1(KvelItm::Code);
    int appended = 0;
    for (const PurchaseFileLine& line : file.lines) {
        QString code;
        // The barcode is empty for a line read by item code, but also for ",AB,3" read by barcode;
        // both are looked up by item code.
        if (!line.barcode.isEmpty()) {
            if (!target.itemsByBarcode.locate(QString::fromLatin1(KvelItm::Barcode), {line.barcode}))
                continue;
            code = target.itemsByBarcode.value(codeField).toString();
        } else {
            code = line.code;
            if (!target.items.locate(codeField, {code})) {
                if (AskToAddItem(code, target.onBeep)) {
                    // A quick entry closed without an item keeps the code read. The second lookup,
                    // on the refreshed lists, then decides whether the line is appended, whichever
                    // code came back.
                    if (target.quickEntryForCode)
                        code = target.quickEntryForCode(code).value_or(code);
                    target.items.refresh();
                    target.itemsByBarcode.refresh();
                }
                if (!target.items.locate(codeField, {code}))
                    continue;
            }
        }
        target.appendLine(code, line.quantity);
        ++appended;
    }
    return appended;
}

std::optional<QString> ReceiveFromTerminal(PortableLink* link, const PortableClock* clock,
                                           const std::function<void(int ms)>& pause)
{
    const int comPort = Settings().comPort;
    // The clock counts only together with a link: given a link but no clock, a default
    // PortableClock is used, and without a link both are left out.
    const bool received = link ? ImportFromPortable(comPort, QString(), *link, clock ? *clock : PortableClock {})
                               : ImportFromPortable(comPort, QString());
    if (!received)
        return std::nullopt;
    if (pause)
        pause(40);
    else
        QThread::msleep(40);
    ShowDialog(tr("Confirmation"), QStringLiteral("I"), tr("Wait for Press Any Key message on your Data Terminal."),
               tr("&Ok"));
    return PortableFileName();
}

void QueueLineLabels(const Table& lines, Table& labelQueue)
{
    // The count is taken once and the lines are read in pages: with 2,500 lines the reads start at
    // 0, 1000 and 2000.
    const qint64 count = lines.recordCount();
    constexpr int Page = 1000;
    if (!labelQueue.active())
        labelQueue.open();
    // The commit comes after the last page, so an exception on the way skips it; this is what
    // keeps part of the labels from being stored.
    TransactionGuard transaction(*labelQueue.database());
    try {
        for (qint64 first = 0; first < count; first += Page) {
            for (const QVariantList& row :
                 lines.readRows(first, Page, {QStringLiteral("ItemCode"), QStringLiteral("Quantity")})) {
                const QString code = row.at(0).toString().trimmed();
                const qint64 quantity = row.at(1).toLongLong();
                // Returns and zero quantities give no label. In an order's lines ItemCode is empty
                // when the typed code names no item, so such a line is passed over too.
                if (quantity <= 0 || code.isEmpty())
                    continue;
                for (qint64 i = 0; i < quantity; ++i) {
                    labelQueue.append();
                    labelQueue.fieldByName(QStringLiteral("Code")).setText(code);
                    labelQueue.post();
                }
            }
        }
    } catch (...) {
        // The label begun when the failure came is dropped first, so that the caller does not get
        // the queue back with a row still pending.
        if (labelQueue.state() == TableState::Edit || labelQueue.state() == TableState::Insert)
            labelQueue.cancel();
        throw;
    }
    transaction.commit();
    labelQueue.refresh();
}

}  // namespace Purchasing
