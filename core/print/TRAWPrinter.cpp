// The raw print job's state machine over its carrier.
#include "TRAWPrinter.h"

TRAWPrinter::TRAWPrinter(QObject* parent)
    : QObject(parent)
{
}

TRAWPrinter::~TRAWPrinter()
{
    // Closes the carrier in the proper order before the member that owns it is destroyed.
    Abort();
}

void TRAWPrinter::setTransportFactory(RawTransportFactory factory)
{
    m_factory = std::move(factory);
}

void TRAWPrinter::noteFailure()
{
    if (m_transport)
        m_lastError = m_transport->errorString();
}

bool TRAWPrinter::BeginDoc()
{
    // Each block handles one state and falls through to the next, so a call after a refused
    // document or page resumes at that step with the same carrier. A printer name changed
    // meanwhile counts only once the job is closed.
    if (m_state == Closed) {
        m_lastError.clear();
        // The factory sees the name as it was set, possibly empty. Only then is the new carrier
        // asked for the default name, which stays in PrinterName for later jobs.
        m_transport = m_factory ? m_factory(m_printerName) : makeRawTransport(m_printerName, m_writeTimeoutMs);
        if (m_printerName.isEmpty())
            m_printerName = m_transport->defaultPrinterName();
        if (!m_transport->open(m_printerName)) {
            noteFailure();
            // The state is still Closed, so the next call makes a new carrier. The reason has to
            // be copied before this one is destroyed.
            m_transport.reset();
            return false;
        }
        m_state = PrinterOpen;
    }
    if (m_state == PrinterOpen) {
        if (!m_transport->startDocument(m_documentTitle)) {
            noteFailure();
            return false;
        }
        m_state = DocumentStarted;
    }
    if (m_state == DocumentStarted) {
        if (!m_transport->startPage()) {
            noteFailure();
            return false;
        }
        m_state = PageStarted;
    }
    return true;
}

bool TRAWPrinter::closePrinter()
{
    if (m_state != PrinterOpen)
        return false;
    // A failed close is recorded in lastError(), but the carrier is dropped and the job counts as
    // closed all the same.
    if (!m_transport->close())
        noteFailure();
    m_transport.reset();
    m_state = Closed;
    return true;
}

bool TRAWPrinter::EndDoc()
{
    if (m_state == PageStarted) {
        if (!m_transport->endPage()) {
            noteFailure();
            // Abort brings the state back to Closed, yet the answer stays false so that the caller
            // learns the document was lost.
            Abort();
            return false;
        }
        m_state = DocumentStarted;
    }
    if (m_state == DocumentStarted) {
        if (!m_transport->endDocument()) {
            noteFailure();
            Abort();
            return false;
        }
        m_state = PrinterOpen;
    }
    closePrinter();
    return m_state == Closed;
}

bool TRAWPrinter::Abort()
{
    if (m_state == PageStarted || m_state == DocumentStarted) {
        m_transport->abortDocument();
        // closePrinter acts only in this state, so it must be set even if the carrier could not
        // abort.
        m_state = PrinterOpen;
    }
    closePrinter();
    return m_state == Closed;
}

qint64 TRAWPrinter::Write(const char* buffer, qint64 count)
{
    if (m_state != PageStarted || count <= 0)
        return 0;
    const qint64 written = m_transport->write(buffer, count);
    // Only the first reason of a job is kept; later writes that fail do not replace it.
    if (written < count && m_lastError.isEmpty())
        noteFailure();
    return written;
}

bool TRAWPrinter::WriteString(const QByteArray& s)
{
    // An empty text counts as written in any state, since 0 bytes were asked for and 0 passed on.
    return Write(s.constData(), s.size()) == s.size();
}

bool TRAWPrinter::WriteLine(const QByteArray& s)
{
    return WriteString(s + QByteArrayLiteral("\n\r"));
}
