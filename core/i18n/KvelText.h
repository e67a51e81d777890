// The program's own texts are looked up in one catalogue context, "Kvel", whatever class shows them, so
// that a text has one French form wherever it appears. Windows call Kvel::tr (QObject::tr would look in
// the class's own context); logic files may bring it in with `using Kvel::tr;`.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace Kvel {

// The text in the language in force; the English text itself when the catalogue lacks it.
inline QString tr(const char* text)
{
    return QCoreApplication::translate("Kvel", text);
}

}  // namespace Kvel
