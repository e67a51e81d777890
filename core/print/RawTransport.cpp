// Choice of the carrier by printer name, and the reasons the carriers report.
#include "RawTransport.h"

#include "CupsTransport.h"
#include "DeviceTransport.h"

#include <QCoreApplication>

// Carriers are deleted through a pointer to this base class, so the destructor must stay virtual.
RawTransport::~RawTransport() = default;

std::unique_ptr<RawTransport> makeRawTransport(const QString& printerName, int writeTimeoutMs)
{
    // Only the first character decides, so "/dev/usb/lp0" becomes a device and an empty name goes
    // to CUPS. The name is not given to the carrier here; the caller passes it to open().
    if (printerName.startsWith(QLatin1Char('/')))
        return std::make_unique<DeviceTransport>(writeTimeoutMs);
    return std::make_unique<CupsTransport>(writeTimeoutMs);
}

namespace RawPrintText {

QString noDefaultPrinter()
{
    return QCoreApplication::translate("Kvel", "There is no default printer.");
}

QString cannotOpen(const QString& printerName, const QString& detail)
{
    // Both values go into one arg() call on purpose: chained calls would also replace a "%1" or
    // "%2" that happens to stand inside the printer name.
    return QCoreApplication::translate("Kvel", "Printer \"%1\" cannot be opened: %2").arg(printerName, detail);
}

QString documentRefused(const QString& printerName, const QString& detail)
{
    return QCoreApplication::translate("Kvel", "Printer \"%1\" did not accept the document: %2")
        .arg(printerName, detail);
}

QString writeFailed(const QString& printerName, const QString& detail)
{
    return QCoreApplication::translate("Kvel", "Printer \"%1\" stopped taking data: %2").arg(printerName, detail);
}

QString timedOut(const QString& printerName)
{
    return QCoreApplication::translate("Kvel", "Printer \"%1\" did not answer in time.").arg(printerName);
}

QString notFinished(const QString& printerName, const QString& detail)
{
    return QCoreApplication::translate("Kvel", "Printer \"%1\" did not finish the document: %2")
        .arg(printerName, detail);
}

} // namespace RawPrintText
