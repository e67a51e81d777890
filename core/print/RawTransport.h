// The carriers that take a raw print job to a device: a CUPS queue, a device or file path, or (in tests)
// memory. TRAWPrinter drives one of them through the four steps of a job and never looks inside.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// One raw job's carrier. The steps come in this order, each only after the one before succeeded:
//   open -> startDocument -> startPage -> write... -> endPage -> endDocument -> close
// and abortDocument may replace endPage/endDocument once a document is started. A step that fails
// answers false and leaves the reason in errorString().
class RawTransport {
public:
    virtual ~RawTransport();

    // The name of the default printer, for a job whose printer name is empty; empty when there is none.
    virtual QString defaultPrinterName() = 0;
    virtual bool open(const QString& printerName) = 0;
    virtual bool startDocument(const QString& title) = 0;
    virtual bool startPage() = 0;
    // Bytes accepted, 0 to count; fewer than count means the rest could not be sent.
    virtual qint64 write(const char* data, qint64 count) = 0;
    virtual bool endPage() = 0;
    virtual bool endDocument() = 0;
    virtual bool abortDocument() = 0;
    virtual bool close() = 0;

    QString errorString() const { return m_error; }

protected:
    void setError(const QString& reason) { m_error = reason; }

private:
    QString m_error;
};

// Makes the carrier for a printer name (empty: the default printer).
using RawTransportFactory = std::function<std::unique_ptr<RawTransport>(const QString& printerName)>;

// The carrier a printer name stands for: a name starting with '/' is a device or file, written with a
// time-out of writeTimeoutMs per write; any other name, the empty one included, is a CUPS queue.
std::unique_ptr<RawTransport> makeRawTransport(const QString& printerName, int writeTimeoutMs);

// The reasons a carrier gives, shared so that every carrier words them alike.
namespace RawPrintText {
QString noDefaultPrinter();
QString cannotOpen(const QString& printerName, const QString& detail);
QString documentRefused(const QString& printerName, const QString& detail);
QString writeFailed(const QString& printerName, const QString& detail);
QString timedOut(const QString& printerName);
QString notFinished(const QString& printerName, const QString& detail);
} // namespace RawPrintText
