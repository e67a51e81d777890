// Text receipts on the receipt printer: the heading with the company name in double-width characters,
// centred and plain lines in the printer's OEM page, and the closing sequence that feeds the paper,
// opens the cash drawer when asked and cuts. A whole receipt is one raw job:
//   init codes, heading, the caller's lines, six line ends, [drawer codes], cut codes, form feed.
// A receipt printer that cannot be opened makes the receipt vanish without a message; the printer's
// lastError() keeps the reason for a caller that wants it.
#pragma once

#include "RawPrintSettings.h"
#include "TRAWPrinter.h"

#include <functional>

// The receipt text in the printer's OEM page (code page 850).
QByteArray AnsiToOemText(const QString& s);
// English when the defaults record's "PrintEngReceipt" is set, French otherwise.
QString ReceiptText(bool printEngReceipt, const QString& english, const QString& french);
// First is the text before s's first blank and Rest the text after it; without a blank First is empty
// and Rest is s.
void SplitAtFirstBlank(const QString& s, QString& first, QString& rest);
// The five bytes of a code block, zeros included.
QByteArray CodeBlockBytes(const PrinterCodeBlock& codes);

// Name of the outside program that opens a drawer on a USB port.
inline constexpr const char* CashOpenProgram = "CashOpen.exe";
// Starts an outside program by name, found beside this program or else on the search path, without
// waiting for it; false when it is missing or does not start.
bool StartOutsideProgram(const QString& program);
using ProgramStarter = std::function<bool(const QString& program)>;

class ReceiptPrinter {
public:
    // prn is the receipt printer; settings are read at every call, so changes apply to the next line.
    ReceiptPrinter(TRAWPrinter& prn, const RawPrintSettings& settings);

    // How "CashOpen.exe" is started (StartOutsideProgram unless replaced).
    void setProgramStarter(ProgramStarter starter) { m_starter = std::move(starter); }

    // Opens the job on the "Receipt Printer" and prints the init codes, the company name (on two
    // double-width lines when longer than half the paper) and the centred location.
    void BeginReceipt(const QString& title, const QString& companyDisplayName, const QString& location);
    // One line of double-width characters centred on the paper.
    void PrintDoubleLine(const QString& s);
    // One line centred in regular characters; nothing for an empty s.
    void PrintCenteredLine(const QString& s);
    // s as one line, unchanged but for the code page.
    void PrintReceiptLine(const QString& s);
    // Six line ends, the drawer (codes or "CashOpen.exe") when openDrawer, the cut codes and the form
    // feed, and the job is closed.
    void EndReceipt(bool openDrawer);

    TRAWPrinter& printer() { return m_prn; }

private:
    TRAWPrinter& m_prn;
    const RawPrintSettings& m_settings;
    ProgramStarter m_starter;
};
