// The data terminal import (rules in the header).
#include "PortableImport.h"
#include "KvelText.h"

#include "Dialogs.h"
#include "ExchangeFileIO.h"
#include "IniFile.h"
#include "PortableLink.h"
#include "ProgramSettings.h"
#include "SerialPortableLink.h"
#include "WorkEvents.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QThread>

// Fetches one file from the data terminal and puts it in place of a local one, telling the user of
// each failure in an error box. ImportFromPortable takes the link through a fixed order: create,
// set up, connect, ACK, settle wait, file request, then a loop that fetches, acknowledges and
// writes one block at a time. Data goes to a QSaveFile, so the old file stays until commit. The
// shorter overload at the end builds the serial link from the settings and runs the same import
// over it.
PortableLink::~PortableLink() = default;

namespace {

using Kvel::tr;

constexpr char TerminalAddress = 'A';
constexpr const char* RemoteFileName = "Inventry.txt";
constexpr int RequestMode = 15;

// The error boxes have an empty head.
void showError(const QString& message)
{
    ShowError(message, QLatin1String(""));
}

// Rule 1.
class LinkGuard {
public:
    // Built only for a nonzero handle; the link must outlive the guard, which holds a reference to
    // it.
    LinkGuard(PortableLink& link, quint32 handle) : m_link(link), m_handle(handle) {}
    ~LinkGuard()
    {
        // Disconnect comes before destroy, because the serial link frees its port object in the
        // second step.
        m_link.Online_Disconnect(m_handle);
        m_link.Online_Destroy(m_handle);
    }
    LinkGuard(const LinkGuard&) = delete;
    LinkGuard& operator=(const LinkGuard&) = delete;

private:
    PortableLink& m_link;
    quint32 m_handle;
};

PortableClock steadyClock(WorkEvents& events)
{
    // Shared, because the returned closure outlives this function and std::function needs a
    // copyable target.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // The pause closure refers to events, so the clock must not be used after that object is gone.
    return {
        .monotonicMs = [timer] { return timer->elapsed(); },
        .pause = [&events](int ms) {
            events.run();
            QThread::msleep(ulong(ms));
        },
    };
}

}  // namespace

QString PortableFileName()
{
    return Exchange::ExistingFileName(QDir(ProgramFolder).filePath(QStringLiteral("PhyItem.txt")));
}

QString ComPortDevice(int comPort, const QString& deviceSetting)
{
    if (!deviceSetting.trimmed().isEmpty())
        return deviceSetting.trimmed();
    // Port 1 gives /dev/ttyS0, port 3 gives /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(comPort - 1);
}

bool ImportFromPortable(int comPort, const QString& fileName, PortableLink& link, const PortableClock& givenClock)
{
    // Painting between blocks (rule 5); no click reaches a window meanwhile.
    WorkEvents events(nullptr, WorkEvents::OtherWork::Runs);
    // A given clock counts only when both its functions are set; with one missing, the steady
    // clock replaces it whole.
    const PortableClock clock = givenClock.monotonicMs && givenClock.pause ? givenClock : steadyClock(events);

    const QString localName = fileName.isEmpty() ? PortableFileName() : fileName;

    const quint32 handle = link.Online_Create();
    if (handle == 0) {
        showError(tr("COM data cannot be initialized."));
        return false;
    }
    const LinkGuard guard(link, handle);
    bool ok = link.Online_SetupEx(handle, comPort, '8', '1', 'N');
    if (ok)
        ok = link.Online_Connect(handle);
    if (!ok) {
        QString message = tr("Cannot open COM Port.");
        // A setup failure also lands here, so the link's reason can concern the settings as well
        // as the device.
        if (const QString why = link.openFailure(); !why.isEmpty())
            message += QLatin1Char('\r') + why;
        showError(message);
        return false;
    }

    link.Online_ACK(handle, TerminalAddress);
    const qint64 waitStart = clock.monotonicMs();
    // The loop compares elapsed time rather than counting rounds, as painting can make a pause(10)
    // last longer than 10 ms.
    while (clock.monotonicMs() - waitStart < PortableSettleMs)
        clock.pause(10);

    QSaveFile file(localName);
    if (!file.open(QIODevice::WriteOnly)) {
        showError(tr("Cannot create %1 file.").arg(QDir::toNativeSeparators(localName)) + QLatin1Char('\r')
                  + file.errorString());
        return false;
    }

    if (link.Online_ESC_U(handle, TerminalAddress, RemoteFileName, RequestMode) != PortableAnswer::RequestTaken) {
        file.cancelWriting();
        showError(tr("Portable does not acknowledge.") + QLatin1Char('\r') + tr("Try again."));
        return false;
    }

    qint64 count = 0;
    qint64 received = 0;
    bool interrupted = false;
    for (;;) {
        quint8 buffer[PortableBlockBytes] = {};
        quint8 length = 0;
        const quint8 answer = link.Online_ESC_Y(handle, TerminalAddress, buffer, &length);
        // The length is checked before the buffer is read, and the total before anything is
        // written. With full blocks of 120 bytes, 139810 of them make 16777200 bytes; a further
        // block may then hold 16 bytes at most.
        if (answer == PortableAnswer::Block && length <= PortableBlockBytes
            && received + length <= MaxPortableFileBytes) {
            link.Online_ACK(handle, TerminalAddress);
            if (file.write(reinterpret_cast<const char*>(buffer), length) != length) {
                link.Online_NAK(handle, TerminalAddress); // the terminal stops sending
                interrupted = true;                        // the write error is shown below, with the file's name
                break;
            }
            received += length;
            // A block of 120 bytes counts as 118, though all 120 are written.
            count += length - 2;
        } else if (answer == PortableAnswer::EndOfFile) {
            link.Online_ACK(handle, TerminalAddress);
            break;
        } else {
            link.Online_NAK(handle, TerminalAddress);
            interrupted = true;
            break;
        }
        clock.pause(0);
    }

    if (interrupted) {
        // The error is read before cancelWriting, which sets an error of its own on the file and
        // would hide whether a write had failed.
        const QString writeError = file.error() != QFileDevice::NoError ? file.errorString() : QString();
        file.cancelWriting();
        if (!writeError.isEmpty()) {
            showError(tr("Cannot create %1 file.").arg(QDir::toNativeSeparators(localName)) + QLatin1Char('\r')
                      + writeError);
        } else {
            showError(tr("Transfer from the data terminal was interrupted.") + QLatin1Char('\r') + tr("Try again."));
        }
        return false;
    }
    if (!file.commit()) {
        showError(tr("Cannot create %1 file.").arg(QDir::toNativeSeparators(localName)) + QLatin1Char('\r')
                  + file.errorString());
        return false;
    }
    // Tested after the commit, so an empty transfer has already replaced the old file when this
    // message appears.
    if (count == 0) {
        showError(tr("No invoice data to import.") + QLatin1Char('\r') + tr("Try again later."));
        return false;
    }
    return true;
}

QString ComPortDeviceSetting()
{
    const IniFile ini(SettingsFolder() + QStringLiteral("Kvel.ini"));
    return ini.readString(QStringLiteral("General"), QStringLiteral("Com Port Device"), QString());
}

bool ImportFromPortable(int comPort, const QString& fileName)
{
    // The device setting is read anew for each import, so a changed setting applies to the next
    // one.
    SerialPortableLink link(ComPortDevice(comPort, ComPortDeviceSetting()));
    return ImportFromPortable(comPort, fileName, link);
}
