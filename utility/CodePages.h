// Explicit one-byte code pages for the places where bytes matter. A character that a page lacks is
// written as its closest look-alike, else '?'.
#pragma once

#include "dUtils06Global.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace CodePage {

DUTILS06_EXPORT QString fromWindows1252(QByteArrayView bytes);
DUTILS06_EXPORT QByteArray toWindows1252(QStringView text);
DUTILS06_EXPORT QString fromCp850(QByteArrayView bytes);
DUTILS06_EXPORT QByteArray toCp850(QStringView text);
DUTILS06_EXPORT bool inWindows1252(QChar c);

}  // namespace CodePage
