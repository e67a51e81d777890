// The data terminal on a serial port. The terminal's own protocol is outside the program; this link
// speaks the framing below, which the terminal's cradle software answers.
//
// Framing (9600 baud, 8 data bits, no parity, 1 stop bit, no flow control, fixed):
//  (1) a frame is STX (0x02), the terminal's address, a command byte, a length byte, that many bytes of
//      data, then a CRC-16 (CCITT, start 0xFFFF, high byte first) over address, command, length and data;
//  (2) the program sends 'U' (data: the file's name, a NUL, the mode byte) to ask for a file, 'Y' (no
//      data) for the next block, ACK (0x06) when a block was taken, NAK (0x15) to end the transfer;
//  (3) the terminal answers 'U' with 'u' (one byte: 4 when it takes the request), and 'Y' with 'D' (a
//      block of at most 120 bytes) or 'E' (the end of the file); it moves to the next block on ACK only;
//  (4) every answer must arrive within the answer time-out; a late, damaged, unexpected or too long
//      answer is an error answer (never written past the caller's buffer);
//  (5) bytes before an STX are passed over.
#pragma once

#include "PortableLink.h"

#include <QByteArray>
#include <memory>

class QSerialPort;

namespace TerminalFrame {
inline constexpr char Stx = 0x02;
inline constexpr char Ack = 0x06;
inline constexpr char Nak = 0x15;
inline constexpr char Request = 'U';
inline constexpr char RequestAnswer = 'u';
inline constexpr char NextBlock = 'Y';
inline constexpr char Data = 'D';
inline constexpr char End = 'E';

quint16 Crc(QByteArrayView bytes);
// A whole frame of rule 1.
QByteArray Frame(char address, char command, QByteArrayView data);
}  // namespace TerminalFrame

// Error answers of Online_ESC_Y and Online_ESC_U besides the terminal's own.
namespace SerialAnswer {
inline constexpr quint8 TimedOut = 0xF0;
inline constexpr quint8 Damaged = 0xF1;
inline constexpr quint8 Unexpected = 0xF2;
inline constexpr quint8 TooLong = 0xF3;
}  // namespace SerialAnswer

class SerialPortableLink : public PortableLink {
public:
    static constexpr int DefaultAnswerTimeoutMs = 3000;

    explicit SerialPortableLink(QString device, int answerTimeoutMs = DefaultAnswerTimeoutMs);
    ~SerialPortableLink() override;

    quint32 Online_Create() override;
    bool Online_SetupEx(quint32 handle, int comPort, char dataBits, char stopBits, char parity) override;
    bool Online_Connect(quint32 handle) override;
    void Online_ACK(quint32 handle, char address) override;
    void Online_NAK(quint32 handle, char address) override;
    quint8 Online_ESC_U(quint32 handle, char address, const char* remoteName, int mode) override;
    quint8 Online_ESC_Y(quint32 handle, char address, quint8* buffer, quint8* length) override;
    void Online_Disconnect(quint32 handle) override;
    void Online_Destroy(quint32 handle) override;
    QString openFailure() const override { return m_openFailure; }

    const QString& device() const { return m_device; }

private:
    struct Answer {
        quint8 error = 0; // 0: a frame arrived
        char command = 0;
        QByteArray data;
    };
    bool send(char address, char command, QByteArrayView data);
    Answer receive(char address);
    bool readMore(qint64 deadline);

    QString m_device;
    int m_answerTimeoutMs;
    bool m_settingsValid = false;
    std::unique_ptr<QSerialPort> m_port;
    QByteArray m_pending;
    QString m_openFailure;
};
