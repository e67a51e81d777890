// Raw jobs on a CUPS queue: one job with one document in the raw format, so that the queue passes the
// printer's own codes through without any filter.
#pragma once

#include "RawTransport.h"

typedef struct _http_s http_t;

class CupsTransport final : public RawTransport {
public:
    // writeTimeoutMs bounds the connection to the print server and every exchange with it.
    explicit CupsTransport(int writeTimeoutMs);
    ~CupsTransport() override;

    // The destination CUPS would print to by default (the user's choice, else the server's).
    QString defaultPrinterName() override;
    // The queue must be known to the server.
    bool open(const QString& queue) override;
    bool startDocument(const QString& title) override;
    bool startPage() override { return m_job > 0; }
    qint64 write(const char* data, qint64 count) override;
    bool endPage() override { return true; }
    bool endDocument() override;
    bool abortDocument() override;
    bool close() override;

private:
    bool connect();
    void disconnect();

    http_t* m_http = nullptr;
    int m_timeoutMs;
    int m_job = 0;
    bool m_broken = false;
    QByteArray m_queue;
    QString m_queueName;
    QString m_connectError;
};
