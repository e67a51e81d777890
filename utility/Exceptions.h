// The failures that cross the library boundary. what() is exactly the user's text; the program catches
// Exception in its action handlers and shows the message, and ends an action quietly on EAbort.
#pragma once

#include "dUtils06Global.h"

#include <QByteArray>
#include <QString>
#include <exception>

class DUTILS06_EXPORT Exception : public std::exception {
public:
    explicit Exception(QString message);
    ~Exception() override;

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};

// A value that is not what its conversion expects ("'abc' is not a valid floating point value").
class DUTILS06_EXPORT EConvertError : public Exception {
public:
    using Exception::Exception;
    ~EConvertError() override;
};

// Ends an action without a message.
class DUTILS06_EXPORT EAbort : public Exception {
public:
    EAbort();
    ~EAbort() override;
};
