// TRAWPrinter: a print job that passes bytes untouched to a printer, as the receipt printer and the
// customer pole display need. The carrier is chosen by the printer name when the job opens: a name
// starting with '/' is a device or file, any other name a CUPS queue, an empty name the default printer.
#pragma once

#include "RawTransport.h"

#include <QObject>

// Job states:
//  (0) closed;
//  (1) printer open;
//  (2) raw document started;
//  (3) page started: bytes may be written.
// A step that fails leaves the state where it is, and the reason stays readable in lastError() until
// the next job opens.
class TRAWPrinter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString PrinterName READ PrinterName WRITE setPrinterName)
    Q_PROPERTY(QString DocumentTitle READ DocumentTitle WRITE setDocumentTitle)

public:
    enum State { Closed = 0, PrinterOpen = 1, DocumentStarted = 2, PageStarted = 3 };

    static constexpr int DefaultWriteTimeoutMs = 2000;

    explicit TRAWPrinter(QObject* parent = nullptr);
    // An open job is aborted.
    ~TRAWPrinter() override;

    QString PrinterName() const { return m_printerName; }
    void setPrinterName(const QString& name) { m_printerName = name; }
    QString DocumentTitle() const { return m_documentTitle; }
    void setDocumentTitle(const QString& title) { m_documentTitle = title; }

    // Advances the job as far as it can; true when a page is started (state 3). From state 0 an empty
    // PrinterName first becomes the default printer's name.
    bool BeginDoc();
    // Ends the page, the document and closes the printer; true when the job is closed (state 0).
    // When ending the document fails, the job is aborted so that the next one starts afresh; the
    // answer is then false and lastError() says why.
    bool EndDoc();
    // Abandons the document and closes the printer; true when closed.
    bool Abort();
    // Bytes passed on: count when the page is started and the printer takes them all, else fewer.
    qint64 Write(const char* buffer, qint64 count);
    bool WriteString(const QByteArray& s);
    // s followed by a line feed (10) and a carriage return (13), in that order.
    bool WriteLine(const QByteArray& s);

    State state() const { return m_state; }
    // Why the current or last job fell short; empty when nothing failed since the last job opened.
    QString lastError() const { return m_lastError; }

    // Where jobs go; by default the carrier named by the printer name (makeRawTransport).
    void setTransportFactory(RawTransportFactory factory);
    // Deadline of each write to a device path.
    void setWriteTimeoutMs(int ms) { m_writeTimeoutMs = ms; }
    int writeTimeoutMs() const { return m_writeTimeoutMs; }

private:
    void noteFailure();
    bool closePrinter();

    QString m_printerName;
    QString m_documentTitle;
    State m_state = Closed;
    QString m_lastError;
    int m_writeTimeoutMs = DefaultWriteTimeoutMs;
    RawTransportFactory m_factory;
    std::unique_ptr<RawTransport> m_transport;
};
