// Splitting the port off a server address.
#include "SplitPort.h"

#include "Exceptions.h"

#include <QCoreApplication>

void SplitPort(QString& address, quint16& port)
{
    // Walks back over the trailing digits: for "host:9100" i stops at 5, just after the colon.
    qsizetype i = address.size();
    while (i > 0 && address.at(i - 1) >= u'0' && address.at(i - 1) <= u'9')
        --i;
    if (i == 0 || address.at(i - 1) != u':')
        return;
    const QString digits = address.mid(i);
    if (!digits.isEmpty()) {
        bool ok = false;
        const qulonglong value = digits.toULongLong(&ok);
        // A number too long for 64 bits fails the conversion and is refused as well. The throw
        // comes before either argument is changed.
        if (!ok || value > 65535)
            throw Exception(QCoreApplication::translate("Kvel", "Invalid server port: %1").arg(digits));
        port = quint16(value);
    }
    address.truncate(i - 1);
}
