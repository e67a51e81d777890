// What the order and the receipt do alike with their item lines: a code typed that the item list does
// not hold, a purchase line file or the data terminal's transfer read into lines, and the label queue
// filled from the lines.
//
// Import rules:
//  (1) a file that cannot be read, or that holds a negative quantity without the right to return goods,
//      is shown and nothing of it is used (the line holding the return is named);
//  (2) by barcode a line whose barcode is not found is skipped silently; by item code an unknown code
//      beeps and asks, Yes opens the quick entry, and a code still not found after it is skipped;
//  (3) the lines are appended in the order of the file, after those present.
// Label rules:
//  (4) one label row per unit of each line with an item code and a positive quantity;
//  (5) the rows go in in one transaction: a failure leaves none of them.
#pragma once

#include "LineEntryTable.h"

#include <QString>
#include <functional>
#include <optional>

class Table;
class PortableLink;
struct PortableClock;

namespace Purchasing {

// The beep (when given) and "<code> - Item does Not exist. Do you wish to add?": true for Yes.
bool AskToAddItem(const QString& code, const std::function<void()>& onBeep);

// A code typed in a line that the item list does not hold: the question above; Yes opens quickEntry with
// the code and reads the entry's item lists again. The code to put in the line, or "" when declined or
// when the quick entry was closed without an item.
QString AddUnknownCode(LineEntryTable& entry, const QString& code, const std::function<void()>& onBeep,
                       const LineEntryTable::QuickEntry& quickEntry);

// Where the lines of a purchase line file go.
struct LineImportTarget {
    Table& items;           // the item list, by item code
    Table& itemsByBarcode;  // the same list, by barcode
    bool mayReturn = false;
    std::function<void()> onBeep;
    // The quick item entry for a code read from the file: the code entered, or nothing.
    std::function<std::optional<QString>(const QString& code)> quickEntryForCode;
    // Runs once the file is accepted, before its first line is appended.
    std::function<void()> beforeFirstLine;
    std::function<void(const QString& code, int quantity)> appendLine;
};

// Reads fileName by barcode or by item code into target (rules 1 to 3). The number of lines appended.
int ImportLineFile(const QString& fileName, bool byBarcode, const LineImportTarget& target);

// The data terminal's transfer on "Com Port", through link (and clock) when given, else through the
// serial port; after it the terminal is given pause(40) (a sleep without pause) and the user the wait
// message. The local file to read, or nothing when no data came.
std::optional<QString> ReceiveFromTerminal(PortableLink* link, const PortableClock* clock,
                                           const std::function<void(int ms)>& pause);

// Fills labelQueue from lines, whose "ItemCode" and "Quantity" fields are read (rules 4 and 5), and
// refreshes it.
void QueueLineLabels(const Table& lines, Table& labelQueue);

// The Yes/No question of the purchase windows: true for Yes.
bool AskYesNo(const QString& caption, const QString& text);

}  // namespace Purchasing
