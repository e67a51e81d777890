// Out-of-line members give the exception types one home, so their type information is shared by the
// library and the program.
#include "Exceptions.h"

#include <utility>

Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return m_utf8.constData();
}

EConvertError::~EConvertError() = default;

EAbort::EAbort() : Exception(QStringLiteral("Operation aborted")) {}

EAbort::~EAbort() = default;
