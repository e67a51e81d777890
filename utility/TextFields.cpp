// Texts of fixed-width receipt and report lines, fields of tab-separated exchange lines, memos kept on
// one line, edit masks and names of files and folders.
#include "NumberText.h"
#include "dUtils06.h"

// Short text is filled in front, but long text loses its end, not its start: with len 5 and '0',
// "42" becomes "00042", while "1234567" becomes "12345".
QString PadLeft(const QString& s, int len, QChar ch)
{
    // This test must come first, because left() with a negative count returns the whole text.
    if (len <= 0)
        return QString();
    if (s.size() < len)
        return QString(len - s.size(), ch) + s;
    return s.left(len);
}

// The blanks or other fill go behind the text, so "Tea" with len 5 keeps its start in column 1.
// The result has exactly len characters for any positive len.
QString PadRight(const QString& s, int len, QChar ch)
{
    if (len <= 0)
        return QString();
    if (s.size() < len)
        return s + QString(len - s.size(), ch);
    return s.left(len);
}

QString CenterCh(const QString& s, QChar ch, int width)
{
    // Width 8 and "abc" give (8 - 3) / 2 = 2 fill characters, so the result has 5 characters. With
    // a single spare column the division gives 0 and nothing is added.
    if (s.size() < width)
        return QString((width - s.size()) / 2, ch) + s;
    return s;
}

QString Center(const QString& s, int width)
{
    return CenterCh(s, QLatin1Char(' '), width);
}

QString CapitalizeWords(const QString& s)
{
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Only a blank starts a new word, so "anne-marie o'neil" becomes "Anne-marie O'neil".
        // Accented letters fall outside a to z and keep their case.
        if ((i == 0 || out[i - 1] == QLatin1Char(' ')) && out[i] >= QLatin1Char('a') && out[i] <= QLatin1Char('z'))
            out[i] = QChar(out[i].unicode() - 'a' + 'A');
    }
    return out;
}

// The caller's text is shortened in place, so repeated calls walk through a line: "a\t\tb" yields
// "a", an empty field, then "b". Once the text is used up, further calls yield empty fields.
QString ExtractString(QString& s, QChar sep)
{
    const qsizetype p = s.indexOf(sep);
    QString field;
    if (p >= 0) {
        field = s.left(p);
        // The separator goes along with the field; left in place, it would make the next call
        // return an empty field.
        s.remove(0, p + 1);
    } else {
        field = s;
        s.clear();
    }
    return field;
}

QString ReadTabString(QString& s)
{
    return ExtractString(s, QLatin1Char('\t'));
}

int ReadTabInt(QString& s)
{
    // A field that does not parse reads as 0, so the caller cannot tell it from a real 0.
    return NumberText::parseInt(ReadTabString(s)).value_or(0);
}

double ReadTabValue(QString& s, const TFormatSettings& settings)
{
    // Only the decimal separator of settings affects the parsing here.
    return NumberText::parseFloat(ReadTabString(s), settings.decimalSeparator).value_or(0.0);
}

QString ReadTabDate(QString& s, const TFormatSettings& settings)
{
    // The field holds the date as a number. Zero, a negative number and a field that does not
    // parse all give an empty text.
    const double value = ReadTabValue(s, settings);
    return value > 0 ? DateText::dateTimeText(value, settings) : QString();
}

int NumberOfSubString(const QString& sub, const QString& s)
{
    if (s.isEmpty())
        return 0;
    int count = 1;
    // An empty sub must leave here, since the loop below would step on by 0 characters and never
    // end.
    if (sub.isEmpty())
        return count;
    // The search resumes behind each match: "," in "a,b,,c" gives 1 + 3 = 4, and "aa" in "aaa"
    // gives 2.
    for (qsizetype p = s.indexOf(sub); p >= 0; p = s.indexOf(sub, p + sub.size()))
        ++count;
    return count;
}

// A line end of carriage return and line feed becomes characters 2 and 1. StrToMemo restores the
// memo exactly as long as it held neither of these characters itself.
QString MemoToStr(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('\n'), QChar(1));
    out.replace(QLatin1Char('\r'), QChar(2));
    return out;
}

QString StrToMemo(const QString& s)
{
    QString out = s;
    out.replace(QChar(1), QLatin1Char('\n'));
    out.replace(QChar(2), QLatin1Char('\r'));
    return out;
}

int StrLenToFit(const QString& s, int n)
{
    if (s.size() <= n)
        return n;
    // The blank found counts in the length: for "ab cd" and n = 4 the scan passes 'c' and stops at
    // position 3. A result of 0 means that the first n characters hold no blank to break at.
    for (int p = n; p >= 1; --p)
        if (s[p - 1] == QLatin1Char(' '))
            return p;
    return 0;
}

namespace {

// The items of a list: split at ';' and at line breaks, except inside quotes; trimmed of blanks and
// control characters at both ends; empty items dropped.
QStringList comboItems(const QString& list)
{
    QStringList items;
    QString current;
    // A null character means outside quotes; otherwise this holds the quote that must come again
    // to close the item.
    QChar quote;
    auto flush = [&] {
        qsizetype b = 0, e = current.size();
        while (b < e && current[b].unicode() <= ' ')
            ++b;
        while (e > b && current[e - 1].unicode() <= ' ')
            --e;
        if (e > b)
            items << current.mid(b, e - b);
        current.clear();
    };
    for (QChar c : list) {
        if (!quote.isNull()) {
            // Quotes stay part of the item, so "a;b";c gives the items "a;b" (with its quotes) and
            // c. A quote that is never closed takes in the rest of the list.
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            current += c;
            quote = c;
        } else if (c == QLatin1Char(';') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            flush();
        } else {
            current += c;
        }
    }
    // The last item has no separator behind it and is stored only by this call.
    flush();
    return items;
}

}  // namespace

// The value itself is not trimmed, and case counts. An empty value never matches, because
// comboItems drops empty items.
bool CheckComboValues(const QString& value, const QString& list)
{
    return comboItems(list).contains(value, Qt::CaseSensitive);
}

QString TelephoneMask(bool withCountry)
{
    // Each doubled backslash is a single one in the mask itself. The two masks differ only in the
    // leading \+999.
    return withCountry ? QStringLiteral("!\\+999\\(999\\)\\ 999-9999;0; ")
                       : QStringLiteral("!\\(999\\)\\ 999-9999;0; ");
}

bool IsValidFileName(const QString& name)
{
    // Null and empty differ here: an empty name that is not null passes the loop and is accepted.
    if (name.isNull())
        return false;
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    for (QChar c : name)
        if (forbidden.contains(c))
            return false;
    return true;
}

QString DirStr(const QString& dir)
{
    // Paths here use '/'; a trailing backslash would become part of the file names made from the folder.
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')))
        return dir;
    return dir + QLatin1Char('/');
}
