// CUPS carrier: Create-Job, then one Send-Document in the raw format that the bytes stream into.
#include "CupsTransport.h"

#include <QCoreApplication>
#include <cups/cups.h>

namespace {

// Sends one raw print job at a time through a CUPS server, over a connection that is opened on
// demand and reused. open checks the queue, startDocument creates the job and starts its document,
// write streams the bytes and endDocument collects the server's answer. A positive m_job marks a
// job that is still unsettled, and m_broken stops further writes after a failed one until the next
// open.
int giveUp(http_t*, void*)
{
    return 0; // a time-out ends the exchange
}

QString cupsReason()
{
    const char* text = cupsLastErrorString();
    if (text && *text)
        return QString::fromUtf8(text);
    return QCoreApplication::translate("Kvel", "The print server gave no reason.");
}

} // namespace

// A time-out of zero or less becomes 1 ms, so the limit is always positive.
CupsTransport::CupsTransport(int writeTimeoutMs)
    : m_timeoutMs(writeTimeoutMs > 0 ? writeTimeoutMs : 1)
{
}

CupsTransport::~CupsTransport()
{
    // Cancelling the job opens a fresh connection, so the disconnect has to come after it.
    if (m_job > 0)
        abortDocument();
    disconnect();
}

bool CupsTransport::connect()
{
    if (m_http)
        return true;
    m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, m_timeoutMs, nullptr);
    if (!m_http) {
        m_connectError = QCoreApplication::translate("Kvel", "The print server %1 cannot be reached.")
                             .arg(QString::fromUtf8(cupsServer()));
        return false;
    }
    // CUPS takes seconds here: 2500 ms becomes 2.5.
    httpSetTimeout(m_http, m_timeoutMs / 1000.0, giveUp, nullptr);
    return true;
}

void CupsTransport::disconnect()
{
    if (m_http) {
        httpClose(m_http);
        m_http = nullptr;
    }
}

QString CupsTransport::defaultPrinterName()
{
    if (!connect())
        return {};
    // A null name asks for the default destination.
    cups_dest_t* dest = cupsGetNamedDest(m_http, nullptr, nullptr);
    if (!dest)
        return {};
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

bool CupsTransport::open(const QString& queue)
{
    m_queueName = queue;
    m_queue = queue.toUtf8();
    m_broken = false;
    if (queue.isEmpty()) {
        setError(RawPrintText::noDefaultPrinter());
        return false;
    }
    if (!connect()) {
        setError(RawPrintText::cannotOpen(queue, m_connectError));
        return false;
    }
    cups_dest_t* dest = cupsGetNamedDest(m_http, m_queue.constData(), nullptr);
    if (!dest) {
        setError(RawPrintText::cannotOpen(queue, cupsReason()));
        disconnect();
        return false;
    }
    cupsFreeDests(1, dest);
    return true;
}

bool CupsTransport::startDocument(const QString& title)
{
    if (!m_http)
        return false;
    const QByteArray docName = title.toUtf8();
    const int job = cupsCreateJob(m_http, m_queue.constData(), docName.constData(), 0, nullptr);
    if (job <= 0) {
        setError(RawPrintText::documentRefused(m_queueName, cupsReason()));
        return false;
    }
    // Stored before the document is started, so that abortDocument can cancel the job if the
    // server refuses the document.
    m_job = job;
    if (cupsStartDocument(m_http, m_queue.constData(), job, docName.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        // The reason is read first, because abortDocument makes further CUPS calls that can
        // replace the last error.
        setError(RawPrintText::documentRefused(m_queueName, cupsReason()));
        abortDocument();
        return false;
    }
    return true;
}

qint64 CupsTransport::write(const char* data, qint64 count)
{
    if (!m_http || m_job <= 0 || m_broken || count <= 0)
        return 0;
    if (cupsWriteRequestData(m_http, data, size_t(count)) != HTTP_STATUS_CONTINUE) {
        setError(RawPrintText::writeFailed(m_queueName, cupsReason()));
        m_broken = true;
        return 0;
    }
    return count;
}

bool CupsTransport::endDocument()
{
    if (!m_http || m_job <= 0)
        return false;
    if (m_broken) {
        return false; // the reason of the failed write stands
    }
    const ipp_status_t status = cupsFinishDocument(m_http, m_queue.constData());
    // The IPP success codes run from 0 up to IPP_STATUS_OK_CONFLICTING, so a job accepted with
    // ignored attributes still counts as sent. On failure m_job stays set, which lets
    // abortDocument or the destructor cancel the job.
    if (status > IPP_STATUS_OK_CONFLICTING) {
        setError(RawPrintText::notFinished(m_queueName, cupsReason()));
        return false;
    }
    m_job = 0;
    return true;
}

bool CupsTransport::abortDocument()
{
    if (m_job <= 0)
        return true;
    // The document request may be half sent: drop that connection and cancel the job on a fresh one.
    const int job = m_job;
    // Cleared before the cancel is tried, so the destructor does not try again after a failed
    // reconnection.
    m_job = 0;
    disconnect();
    if (!connect())
        return false;
    const bool ok = cupsCancelJob2(m_http, m_queue.constData(), job, 0) == IPP_STATUS_OK;
    return ok;
}

bool CupsTransport::close()
{
    disconnect();
    return true;
}
