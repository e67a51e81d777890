// Money amounts written in words, English and French, for receipts (short form) and cheques (words,
// dashes to column 66, then the cents over 100). Both languages share the digit split and the choice of
// building block; they differ in their word tables and in how pairs, hundreds and thousands are joined.
#include "dUtils06.h"

#include <array>

namespace {

using Words = std::array<const char*, 20>;

constexpr Words EnglishUnits = {"",        "One",     "Two",       "Three",    "Four",
                                "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
constexpr std::array<const char*, 10> EnglishTens = {"",      "",      "Twenty",  "Thirty", "Forty",
                                                     "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
constexpr Words FrenchUnits = {"",       "Un",     "Deux",     "Trois",    "Quatre",
                               "Cinq",   "Six",    "Sept",     "Huit",     "Neuf",
                               "Dix",    "Onze",   "Douze",    "Treize",   "Quatorze",
                               "Quinze", "Seize",  "Dix-Sept", "Dix-Huit", "Dix-Neuf"};
// 70 to 79 and 90 to 99 are the tens 6 and 8 followed by 10 to 19, hence the hyphens.
constexpr std::array<const char*, 10> FrenchTens = {"",          "",         "Vingt",     "Trente",
                                                    "Quarante",  "Cinquante", "Soixante", "Soixante-",
                                                    "Quatre-Vingt", "Quatre-Vingt-"};

// The seven whole digits (millions down to units) and the two cent digits of an amount in cents.
struct Digits {
    int m, c, x, t, h, d, u;
    int cents;
};

Digits split(qint64 amount)
{
    const qint64 whole = amount / 100;
    auto digit = [whole](int power) { qint64 v = whole; for (int i = 0; i < power; ++i) v /= 10; return int(v % 10); };
    return {digit(6), digit(5), digit(4), digit(3), digit(2), digit(1), digit(0), int(amount % 100)};
}

QString w(const char* word)
{
    return QString::fromLatin1(word);
}

struct English {
    static QString pair(int t, int u)
    {
        if (t <= 1)
            return w(EnglishUnits[10 * t + u]);
        if (u == 0)
            return w(EnglishTens[t]);
        return w(EnglishTens[t]) + QLatin1Char('-') + w(EnglishUnits[u]);
    }
    static QString hundreds(int h, int t, int u)
    {
        if (h == 0)
            return (t == 0 && u != 0) ? QStringLiteral("and ") + pair(t, u) : pair(t, u);
        if (t == 0 && u == 0)
            return w(EnglishUnits[h]) + QStringLiteral(" Hundred");
        if (t == 0)
            return w(EnglishUnits[h]) + QStringLiteral(" Hundred and ") + pair(t, u);
        return w(EnglishUnits[h]) + QStringLiteral(" Hundred ") + pair(t, u);
    }
    static QString thousands(qint64 part, const Digits& g)
    {
        const QString rest = pair(g.x, g.t) + QStringLiteral(" Thousand ") + hundreds(g.h, g.d, g.u);
        if (part >= 10000000)
            return w(EnglishUnits[g.c]) + QStringLiteral(" Hundred ") + rest;
        return rest;
    }
    static QString millions(const Digits& g) { return w(EnglishUnits[g.m]) + QStringLiteral(" Million "); }
};

struct French {
    static QString pair(int t, int u)
    {
        if (t <= 1)
            return w(FrenchUnits[10 * t + u]);
        if (t == 7 || t == 9)
            return w(FrenchTens[t]) + w(FrenchUnits[10 + u]);
        if (u == 0)
            return w(FrenchTens[t]);
        if (u == 1)
            return w(FrenchTens[t]) + QStringLiteral(" et Un");
        return w(FrenchTens[t]) + QLatin1Char(' ') + w(FrenchUnits[u]);
    }
    static QString hundreds(int h, int t, int u)
    {
        if (h == 0)
            return pair(t, u);
        if (h == 1)
            return QStringLiteral("Cent ") + pair(t, u);
        if (t == 0 && u == 0)
            return w(FrenchUnits[h]) + QStringLiteral(" Cents");
        return w(FrenchUnits[h]) + QStringLiteral(" Cent ") + pair(t, u);
    }
    static QString thousands(qint64 part, const Digits& g)
    {
        const QString below = hundreds(g.h, g.d, g.u);
        if (part >= 10000000) {
            const QString rest = pair(g.x, g.t) + QStringLiteral(" Mille ") + below;
            if (g.c == 1)
                return QStringLiteral("Cent ") + rest;
            return w(FrenchUnits[g.c]) + QStringLiteral(" Cents ") + rest;
        }
        if (part >= 1000000)
            return pair(g.x, g.t) + QStringLiteral(" Mille ") + below;
        if (g.t == 1)
            return QStringLiteral("Mille ") + below;
        return w(FrenchUnits[g.t]) + QStringLiteral(" Mille ") + below;
    }
    static QString millions(const Digits& g) { return w(FrenchUnits[g.m]) + QStringLiteral(" Million "); }
};

// The words of the part of an amount below one million, by its size in cents.
template <typename Language>
QString belowMillion(qint64 part, const Digits& g)
{
    if (part < 10000)
        return Language::pair(g.d, g.u);
    if (part < 100000)
        return Language::hundreds(g.h, g.d, g.u);
    return Language::thousands(part, g);
}

template <typename Language>
QString words(qint64 amount, const Digits& g)
{
    if (amount < 100000000)
        return belowMillion<Language>(amount, g);
    return Language::millions(g) + belowMillion<Language>(amount % 100000000, g);
}

QString chequeForm(QString words, const QString& cents)
{
    constexpr int Column = 66;
    if (words.size() > Column - 1)
        words.truncate(Column);
    return words + QString(Column - words.size(), QLatin1Char('-')) + QLatin1Char('.') + cents
           + QStringLiteral("/100");
}

template <typename Language>
QString writtenAmount(bool shortForm, qint64 amount, const char* dollars, const char* andWord)
{
    // Outside 0 to 999,999,999 cents the caller broke its contract; the digits are taken modulo the
    // range so that nothing worse than wrong words comes of it.
    amount %= 1000000000;
    if (amount < 0)
        amount = -amount;
    const Digits g = split(amount);
    const QString cents = QString::number(g.cents).rightJustified(2, QLatin1Char('0'));
    const QString text = words<Language>(amount, g);
    if (shortForm)
        return text + QLatin1Char(' ') + w(dollars) + QLatin1Char(' ') + w(andWord) + QLatin1Char(' ') + cents
               + QStringLiteral(" cents");
    return chequeForm(text, cents);
}

}  // namespace

QString EnglishWrittenAmount(bool shortForm, qint64 amount)
{
    return writtenAmount<English>(shortForm, amount, "Dollars", "and");
}

QString FrenchWrittenAmount(bool shortForm, qint64 amount)
{
    return writtenAmount<French>(shortForm, amount, "dollars", "et");
}
