// The library's own texts: English keys looked up in the program's catalogue, with "%s" places filled
// in order. Not exported.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <initializer_list>

namespace LibraryText {

inline QString tr(const char* english)
{
    return QCoreApplication::translate("Kvel", english);
}

// Each "%s" of pattern, from the left, takes the next argument; the arguments are not scanned again.
inline QString fill(const QString& pattern, std::initializer_list<QString> args)
{
    QString out;
    auto next = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('s')
            && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace LibraryText
