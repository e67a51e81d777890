// A CUPS scheduler of the test's own: configuration, spool and socket in a temporary folder, its queues
// written into its printers.conf before it starts, and CUPS_SERVER pointed at its socket. The CUPS client
// keeps the first server it finds, so one scheduler serves a whole test executable.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateCupsd {
public:
    struct Queue {
        QByteArray name;
        QByteArray deviceUri;
        bool isDefault = false; // the server's default destination
    };

    PrivateCupsd() = default;
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    // A folder the scheduler's unprivileged user may write to, for the files a backend writes.
    QString outputFolder() const;

    // A backend of the test's own for device URIs "<name>:...", a shell script the scheduler runs as
    // it runs its own backends. Written when the scheduler starts.
    void addBackend(const QString& name, const QByteArray& script);

    // Lays out the folders and configuration, starts cupsd and waits until its socket is there. Sets
    // skip when cupsd (or, with backends, the helper that starts them) is not installed; answers what
    // went wrong (cupsd's own log when it ends before it listens), empty when the server is up.
    QString start(const QList<Queue>& queues, bool* skip);

    // Ends the scheduler; the destructor does the same.
    void stop();

private:
    struct Backend {
        QString name;
        QByteArray script;
    };

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QList<Backend> m_backends;
};
