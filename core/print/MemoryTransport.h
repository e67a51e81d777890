// A carrier that keeps every job in memory, for tests of anything that prints receipts or drives the
// pole display: the bytes of each job are recorded as they would reach the device.
#pragma once

#include "RawTransport.h"

#include <QList>

// The record of every job given to the memory carriers that share it, and the failures they should act.
struct MemoryPrinterLog {
    struct Job {
        QString printerName;
        QString title;
        QByteArray bytes;
        bool finished = false; // the document was ended and the printer closed
        bool aborted = false;
    };
    QList<Job> jobs;

    QString defaultPrinter = QStringLiteral("Default"); // empty: there is no default printer
    // A printer of this name cannot be opened (empty: every printer opens).
    QString missingPrinter;
    bool refuseDocument = false; // documents cannot be started
    bool refuseDocumentEnd = false; // documents cannot be finished
    qint64 writeLimit = -1; // bytes a job takes before its writes fail; -1: no limit

    // The bytes of every job, one after the other.
    QByteArray allBytes() const;
};

class MemoryTransport final : public RawTransport {
public:
    explicit MemoryTransport(MemoryPrinterLog& log);

    // A factory that makes memory carriers writing into log, whatever the printer name.
    static RawTransportFactory factory(MemoryPrinterLog& log);

    QString defaultPrinterName() override { return m_log.defaultPrinter; }
    bool open(const QString& printerName) override;
    bool startDocument(const QString& title) override;
    bool startPage() override { return m_job >= 0; }
    qint64 write(const char* data, qint64 count) override;
    bool endPage() override { return true; }
    bool endDocument() override;
    bool abortDocument() override;
    bool close() override;

private:
    MemoryPrinterLog& m_log;
    QString m_printerName;
    qsizetype m_job = -1;
};
