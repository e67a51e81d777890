// The single-instance test. A lock file in the user's runtime folder stands for the named mutex: the
// process that takes it keeps it for the rest of its life and listens on a local socket beside it; a
// later start finds the lock taken, sends its title over the socket, and the first process brings its
// window whose caption holds that title to the front.
//
// Rules:
//  (1) only a lock held by a live process means "already running"; the lock of a process that died
//      (even by SIGKILL) is stale and is taken over, its socket file removed;
//  (2) an error in taking the lock (a folder that cannot be written, a name that is a folder) is not
//      another instance: the answer is false, and the error goes to the log;
//  (3) the lock does not grow stale with age: a program may run for months.
#include "dUtils06.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QWidget>
#include <memory>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "kvel.utility.instance")

struct HeldInstance {
    std::unique_ptr<QLockFile> lock;
    QLocalServer* server = nullptr;  // owned by the application object when there is one
};

std::vector<HeldInstance>& heldInstances()
{
    static std::vector<HeldInstance> held;
    return held;
}

QString runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

// The name as a file name: letters, digits, '.', '-' and '_' kept, anything else '_'.
QString fileSafe(const QString& name)
{
    QString out;
    for (QChar c : name)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.') || c == QLatin1Char('-')
                       || c == QLatin1Char('_')
                   ? c
                   : QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// The first top-level window whose caption holds title, the active one first: shown normally when it is
// hidden or minimised, raised and activated.
void bringForward(const QString& title)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QList<QWidget*> windows;
    if (QWidget* active = QApplication::activeWindow())
        windows << active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!windows.contains(w))
            windows << w;
    for (QWidget* w : windows) {
        if (!w->isWindow() || !w->windowTitle().contains(title, Qt::CaseInsensitive))
            continue;
        if (!w->isVisible() || w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
        return;
    }
}

void listen(HeldInstance& held, const QString& socketPath)
{
    QLocalServer::removeServer(socketPath);  // left by a process that died; the lock is ours now
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath)) {
        qCWarning(lcInstance) << "cannot listen on" << socketPath << server->errorString();
        delete server;
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                while (socket->canReadLine())
                    bringForward(QString::fromUtf8(socket->readLine()).chopped(1));
            });
        }
    });
    held.server = server;
}

void askFirstToComeForward(const QString& socketPath, const QString& title)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000)) {
        qCWarning(lcInstance) << "the running instance does not answer on" << socketPath;
        return;
    }
    socket.write(title.toUtf8().replace('\n', ' ') + '\n');
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
}

}  // namespace

bool ApplicationIsRunning(const QString& mutexName, const QString& title)
{
    const QString base = runtimeFolder() + QLatin1Char('/') + fileSafe(mutexName);
    const QString socketPath = base + QStringLiteral(".socket");
    auto lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        HeldInstance held;
        held.lock = std::move(lock);
        listen(held, socketPath);
        heldInstances().push_back(std::move(held));
        return false;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        qCWarning(lcInstance) << "cannot take the lock" << base << "error" << int(lock->error());
        return false;
    }
    askFirstToComeForward(socketPath, title);
    return true;
}
