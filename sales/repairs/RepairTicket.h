// The repair ticket: the text the receipt printer prints for a repair, with or without the section of
// the supplier that does the work.
#pragma once

#include <QString>

class Database;
class ReceiptPrinter;

// The title of the ticket's print job.
inline constexpr char RepairTicketTitle[] = "KVEL Repair Details";

// The ticket of repair (repairNo, storeNo) on the receipt printer, printerWidth characters wide. The
// tables it reads are opened by name and freed; a repair that is not on file prints nothing. Dates
// that are not set print empty; the telephone is shown with its mask.
void PrintRepairTicket(ReceiptPrinter& printer, int printerWidth, Database& db, const QString& repairNo,
                       const QString& storeNo, bool withSupplier);
