// The link to a portable data terminal: the nine operations the import asks of it, in the terminal
// library's names and types. A link serves one import at a time; a handle of 0 means no link.
//
// Answers relied on:
//  (1) Online_ESC_U answers 4 when the terminal takes the request for a file;
//  (2) Online_ESC_Y answers 1 when a block arrived (length tells how many bytes of the buffer hold it),
//      3 at the end of the file, anything else on an error;
//  (3) the buffer holds PortableBlockBytes bytes; a link never writes more.
#pragma once

#include <QString>
#include <QtGlobal>

inline constexpr int PortableBlockBytes = 120;

namespace PortableAnswer {
inline constexpr quint8 RequestTaken = 4;
inline constexpr quint8 Block = 1;
inline constexpr quint8 EndOfFile = 3;
}  // namespace PortableAnswer

class PortableLink {
public:
    virtual ~PortableLink();

    virtual quint32 Online_Create() = 0;
    // dataBits, stopBits, parity as character codes: '8' (56), '1' (49), 'N' (78).
    virtual bool Online_SetupEx(quint32 handle, int comPort, char dataBits, char stopBits, char parity) = 0;
    virtual bool Online_Connect(quint32 handle) = 0;
    virtual void Online_ACK(quint32 handle, char address) = 0;
    virtual void Online_NAK(quint32 handle, char address) = 0;
    virtual quint8 Online_ESC_U(quint32 handle, char address, const char* remoteName, int mode) = 0;
    virtual quint8 Online_ESC_Y(quint32 handle, char address, quint8* buffer, quint8* length) = 0;
    virtual void Online_Disconnect(quint32 handle) = 0;
    virtual void Online_Destroy(quint32 handle) = 0;

    // Why the port did not open: the device and the reason, for the second line of the message; empty
    // when the link has nothing to add.
    virtual QString openFailure() const { return {}; }
};
