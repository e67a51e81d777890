// The data terminal on a serial port (framing in the header).
#include "SerialPortableLink.h"
#include "KvelText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSerialPort>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kvel::tr;

// Carries out the terminal link's operations over a QSerialPort, one framed question and answer at
// a time. Each request goes out through send, which wraps it with TerminalFrame::Frame; receive
// then collects bytes in m_pending until a whole frame is there and checks its CRC and address.
// Set-up must succeed before connect, and connect before any exchange. Failures come back as
// SerialAnswer codes, while the reason for a port that did not open is kept in m_openFailure.
constexpr quint32 LinkHandle = 1;
// The frame gives its data size in a single byte, hence 255.
constexpr int MaxFrameData = 255;

// Why the device does not open for this user, as the second line of "Cannot open COM Port.".
QString deviceRefusal(const QString& device)
{
    const QByteArray path = QFile::encodeName(device);
    // A trial open, made for the errno it leaves. O_NONBLOCK keeps it from waiting for a carrier
    // signal, and O_NOCTTY keeps the device from becoming the program's controlling terminal. An
    // empty result means the device opened.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    // Saved at once, since later calls may overwrite errno.
    const int code = errno;
    if (code == ENOENT || code == ENXIO || code == ENODEV)
        return tr("%1: the device does not exist.").arg(device);
    if (code == EACCES || code == EPERM) {
        struct stat st {};
        QString group;
        // Names the group that owns the device file, so the message can tell the user which one to
        // join; if the lookup fails, the shorter message is used.
        if (::stat(path.constData(), &st) == 0) {
            if (const struct group* g = ::getgrgid(st.st_gid))
                group = QString::fromLocal8Bit(g->gr_name);
        }
        if (group.isEmpty())
            return tr("%1: this user may not use the device.").arg(device);
        return tr("%1: this user may not use the device; join the group \"%2\".").arg(device, group);
    }
    if (code == EBUSY)
        return tr("%1: the device is in use by another program.").arg(device);
    return device + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

namespace TerminalFrame {

// A bitwise CRC-16, highest bit first, with polynomial 0x1021 and start value 0xFFFF. The ASCII
// digits "123456789" give 0x29B1. Sender and receiver must both use exactly this form.
quint16 Crc(QByteArrayView bytes)
{
    quint16 crc = 0xFFFF;
    for (const char byte : bytes) {
        // The cast to quint8 stops a negative char from spreading its sign into the upper bits.
        crc ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QByteArray Frame(char address, char command, QByteArrayView data)
{
    // The body is address, command, size and data; the CRC covers these but not the leading Stx.
    // The caller keeps the data within 255 bytes, or the size byte would wrap.
    QByteArray body;
    body.append(address).append(command).append(char(quint8(data.size()))).append(data);
    const quint16 crc = Crc(body);
    QByteArray frame;
    // The CRC goes high byte first, the order in which receive puts it together again. A frame
    // without data is 6 bytes long.
    frame.append(Stx).append(body).append(char(crc >> 8)).append(char(crc & 0xFF));
    return frame;
}

}  // namespace TerminalFrame

SerialPortableLink::SerialPortableLink(QString device, int answerTimeoutMs)
    : m_device(std::move(device)), m_answerTimeoutMs(answerTimeoutMs)
{
}

SerialPortableLink::~SerialPortableLink() = default;

quint32 SerialPortableLink::Online_Create()
{
    m_port = std::make_unique<QSerialPort>();
    return LinkHandle;
}

bool SerialPortableLink::Online_SetupEx(quint32 handle, int, char dataBits, char stopBits, char parity)
{
    // The port number is ignored, as the device was fixed in the constructor. The result is
    // remembered because Online_Connect refuses to open without it.
    m_settingsValid = handle == LinkHandle && m_port && dataBits == '8' && stopBits == '1' && parity == 'N';
    if (!m_settingsValid)
        m_openFailure = tr("%1: the data terminal speaks 8 data bits, 1 stop bit, no parity.").arg(m_device);
    return m_settingsValid;
}

bool SerialPortableLink::Online_Connect(quint32 handle)
{
    if (handle != LinkHandle || !m_settingsValid)
        return false;
    m_openFailure = deviceRefusal(m_device);
    if (!m_openFailure.isEmpty())
        return false;
    m_port->setPortName(m_device);
    if (!m_port->open(QIODevice::ReadWrite)) {
        // The trial open has just succeeded, so a permission error here is reported as another
        // program holding the port.
        m_openFailure = m_port->error() == QSerialPort::PermissionError
            ? tr("%1: the device is in use by another program.").arg(m_device)
            : m_device + QStringLiteral(": ") + m_port->errorString();
        return false;
    }
    if (!m_port->setBaudRate(QSerialPort::Baud9600) || !m_port->setDataBits(QSerialPort::Data8)
        || !m_port->setParity(QSerialPort::NoParity) || !m_port->setStopBits(QSerialPort::OneStop)
        || !m_port->setFlowControl(QSerialPort::NoFlowControl)) {
        m_openFailure = m_device + QStringLiteral(": ") + m_port->errorString();
        m_port->close();
        return false;
    }
    // Bytes left in the port or in m_pending from before the connection must not be taken for the
    // first answer.
    m_port->clear();
    m_pending.clear();
    return true;
}

bool SerialPortableLink::send(char address, char command, QByteArrayView data)
{
    if (!m_port || !m_port->isOpen())
        return false;
    const QByteArray frame = TerminalFrame::Frame(address, command, data);
    if (m_port->write(frame) != frame.size())
        return false;
    // One deadline covers the whole frame, however many partial writes it takes. At expiry the
    // result still counts as sent if nothing is left to write.
    QDeadlineTimer deadline(m_answerTimeoutMs);
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))) || deadline.hasExpired())
            return m_port->bytesToWrite() == 0;
    }
    return true;
}

bool SerialPortableLink::readMore(qint64 deadlineMs)
{
    QDeadlineTimer deadline(deadlineMs);
    if (deadline.hasExpired())
        return false;
    // Bytes already buffered are taken without waiting, since waitForReadyRead waits for new ones
    // to arrive.
    if (m_port->bytesAvailable() == 0 && !m_port->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    const QByteArray got = m_port->readAll();
    m_pending.append(got);
    return !got.isEmpty();
}

SerialPortableLink::Answer SerialPortableLink::receive(char address)
{
    if (!m_port || !m_port->isOpen())
        return {.error = SerialAnswer::TimedOut, .command = 0, .data = {}};
    // The deadline is set once for the whole answer, so bytes trickling in do not extend it.
    const QDeadlineTimer deadline(m_answerTimeoutMs);
    for (;;) {
        // Drops everything ahead of the next Stx, so that the fixed positions used below count
        // from the start of a frame.
        const qsizetype stx = m_pending.indexOf(TerminalFrame::Stx);
        if (stx < 0)
            m_pending.clear();
        else if (stx > 0)
            m_pending.remove(0, stx);
        // The size byte stands at index 3, so four bytes are needed before the frame's length is
        // known.
        if (m_pending.size() >= 4) {
            const int dataSize = quint8(m_pending.at(3));
            // Stx, three header bytes, the data and two CRC bytes: 120 data bytes make a frame of
            // 126.
            const qsizetype frameSize = 1 + 3 + dataSize + 2;
            if (m_pending.size() >= frameSize) {
                const QByteArrayView body(m_pending.constData() + 1, 3 + dataSize);
                const quint16 crc = quint16(quint8(m_pending.at(frameSize - 2)) << 8) | quint8(m_pending.at(frameSize - 1));
                Answer answer;
                // A frame for another address is treated like one with a wrong CRC; in both cases
                // the whole frame is consumed.
                if (crc != TerminalFrame::Crc(body) || m_pending.at(1) != address) {
                    answer.error = SerialAnswer::Damaged;
                } else {
                    answer.command = m_pending.at(2);
                    answer.data = m_pending.mid(4, dataSize);
                }
                // Removed only after the body has been checked and the data copied, as the view
                // points into m_pending. Bytes after the frame stay for the next call.
                m_pending.remove(0, frameSize);
                return answer;
            }
        }
        if (!readMore(deadline.remainingTime()))
            return {.error = SerialAnswer::TimedOut, .command = 0, .data = {}};
    }
}

void SerialPortableLink::Online_ACK(quint32 handle, char address)
{
    if (handle == LinkHandle)
        send(address, TerminalFrame::Ack, {});
}

void SerialPortableLink::Online_NAK(quint32 handle, char address)
{
    if (handle == LinkHandle)
        send(address, TerminalFrame::Nak, {});
}

quint8 SerialPortableLink::Online_ESC_U(quint32 handle, char address, const char* remoteName, int mode)
{
    if (handle != LinkHandle)
        return SerialAnswer::Unexpected;
    QByteArray data(remoteName);
    // The name ends with a zero byte, followed by the mode. "Inventry.txt" has 12 characters, so
    // the data is 14 bytes and the frame 20.
    data.append('\0').append(char(quint8(mode)));
    if (data.size() > MaxFrameData || !send(address, TerminalFrame::Request, data))
        return SerialAnswer::TimedOut;
    const Answer answer = receive(address);
    if (answer.error)
        return answer.error;
    if (answer.command != TerminalFrame::RequestAnswer || answer.data.size() != 1)
        return SerialAnswer::Unexpected;
    // The terminal's own answer byte is passed on unjudged; the import goes on only if it is 4.
    return quint8(answer.data.at(0));
}

quint8 SerialPortableLink::Online_ESC_Y(quint32 handle, char address, quint8* buffer, quint8* length)
{
    *length = 0;
    if (handle != LinkHandle)
        return SerialAnswer::Unexpected;
    if (!send(address, TerminalFrame::NextBlock, {}))
        return SerialAnswer::TimedOut;
    const Answer answer = receive(address);
    if (answer.error)
        return answer.error;
    if (answer.command == TerminalFrame::End && answer.data.isEmpty())
        return PortableAnswer::EndOfFile;
    if (answer.command != TerminalFrame::Data)
        return SerialAnswer::Unexpected;
    // The caller's buffer holds 120 bytes while a frame can carry 255, so this must precede the
    // copy.
    if (answer.data.size() > PortableBlockBytes)
        return SerialAnswer::TooLong;
    std::memcpy(buffer, answer.data.constData(), size_t(answer.data.size()));
    *length = quint8(answer.data.size());
    return PortableAnswer::Block;
}

void SerialPortableLink::Online_Disconnect(quint32 handle)
{
    if (handle == LinkHandle && m_port && m_port->isOpen())
        m_port->close();
}

void SerialPortableLink::Online_Destroy(quint32 handle)
{
    // Afterwards m_port is null, and send and receive fail until Online_Create makes a new port.
    if (handle == LinkHandle)
        m_port.reset();
}
