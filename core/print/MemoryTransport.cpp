// The in-memory carrier used by tests.
#include "MemoryTransport.h"

// Plays the part of a printer by recording jobs in a MemoryPrinterLog, whose fields also choose
// which failures to act out. startDocument appends a job and keeps its index in m_job; write fills
// that job, and abortDocument or close marks it and resets the index to -1.
QByteArray MemoryPrinterLog::allBytes() const
{
    QByteArray all;
    for (const Job& job : jobs)
        all += job.bytes;
    return all;
}

MemoryTransport::MemoryTransport(MemoryPrinterLog& log)
    : m_log(log)
{
}

RawTransportFactory MemoryTransport::factory(MemoryPrinterLog& log)
{
    // The log is captured by reference, so it must outlive the factory.
    return [&log](const QString&) { return std::make_unique<MemoryTransport>(log); };
}

bool MemoryTransport::open(const QString& printerName)
{
    m_printerName = printerName;
    if (printerName.isEmpty()) {
        setError(RawPrintText::noDefaultPrinter());
        return false;
    }
    if (!m_log.missingPrinter.isEmpty() && printerName == m_log.missingPrinter) {
        setError(RawPrintText::cannotOpen(printerName, QStringLiteral("No such printer.")));
        return false;
    }
    return true;
}

bool MemoryTransport::startDocument(const QString& title)
{
    if (m_log.refuseDocument) {
        setError(RawPrintText::documentRefused(m_printerName, QStringLiteral("The printer is paused.")));
        return false;
    }
    MemoryPrinterLog::Job job;
    job.printerName = m_printerName;
    job.title = title;
    m_log.jobs.append(job);
    m_job = m_log.jobs.size() - 1;
    return true;
}

qint64 MemoryTransport::write(const char* data, qint64 count)
{
    if (m_job < 0 || count <= 0)
        return 0;
    QByteArray& bytes = m_log.jobs[m_job].bytes;
    qint64 taken = count;
    // The limit counts the bytes of the whole job, and a negative one means no limit. With a limit
    // of 10 and 8 bytes held, a write of 5 takes 2 and reports a time-out.
    if (m_log.writeLimit >= 0)
        taken = qBound<qint64>(0, m_log.writeLimit - bytes.size(), count);
    bytes.append(data, taken);
    if (taken < count)
        setError(RawPrintText::timedOut(m_printerName));
    return taken;
}

bool MemoryTransport::endDocument()
{
    if (m_job < 0)
        return false;
    if (m_log.refuseDocumentEnd) {
        setError(RawPrintText::notFinished(m_printerName, QStringLiteral("The printer went offline.")));
        return false;
    }
    return true;
}

bool MemoryTransport::abortDocument()
{
    if (m_job >= 0)
        m_log.jobs[m_job].aborted = true;
    // With the index gone, a later close does not also mark the job finished.
    m_job = -1;
    return true;
}

bool MemoryTransport::close()
{
    if (m_job >= 0)
        m_log.jobs[m_job].finished = true;
    m_job = -1;
    return true;
}
