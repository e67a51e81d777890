// Raw jobs written straight to a device (a serial or USB printer port, a pseudo-terminal, a FIFO) or
// appended to a file. Nothing here may block: the port is opened without waiting and every write has a
// deadline, so a printer that is switched off costs the window at most one time-out per job.
#pragma once

#include "RawTransport.h"

class DeviceTransport final : public RawTransport {
public:
    explicit DeviceTransport(int writeTimeoutMs);
    ~DeviceTransport() override;

    QString defaultPrinterName() override { return {}; }
    // Paths under /dev/ must exist; any other path is created when missing and appended to.
    bool open(const QString& path) override;
    bool startDocument(const QString&) override { return m_fd >= 0; }
    bool startPage() override { return m_fd >= 0; }
    qint64 write(const char* data, qint64 count) override;
    bool endPage() override { return true; }
    // False when a write of this document failed, or a port did not send out its queue in time: the
    // device did not get the whole document.
    bool endDocument() override;
    bool abortDocument() override;
    bool close() override;

private:
    int m_fd = -1;
    int m_writeTimeoutMs;
    bool m_broken = false;
    bool m_tty = false;
    QString m_path;
};
