// The modulo-10 check digit of the EAN/UPC numbers and of EAN128 data.
#include "BarcodeCheckSum.h"

#include "Exceptions.h"

#include <QCoreApplication>

// CheckSumModulo10 refuses any character but '0' to '9', then appends the digit mod10CheckDigit
// works out: "12345" sums to 15 + 4 + 9 + 2 + 3 = 33 from the right, giving 7.
int mod10CheckDigit(std::string_view digits)
{
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = 4 - weight;
    }
    const int r = sum % 10;
    return r == 0 ? 0 : 10 - r;
}

QString CheckSumModulo10(const QString& s)
{
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw EConvertError(QCoreApplication::translate("Kvel", "'%1' is not a valid integer value").arg(c));
    }
    return s + QChar(u'0' + mod10CheckDigit(s.toLatin1().toStdString()));
}
