// Conversions between the program's texts and the OEM page of the receipt printer.
#include "dUtils06.h"

QByteArray StrToOem(const QString& s)
{
    return CodePage::toCp850(s);
}

QString OemToStr(const QByteArray& s)
{
    return CodePage::fromCp850(s);
}
