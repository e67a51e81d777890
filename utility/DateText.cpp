// Formatting and reading dates in the program's format notation.
#include "DateText.h"

#include "DateNames.h"

#include <QDate>
#include <array>

namespace {

// Writes a date-time as text by walking a format from left to right, and reads a typed date back
// into a date-time. Both format overloads end in one Formatter, whose append handles runs of
// format letters and calls itself for codes that stand for a format of the settings. Names and
// marks come from a DateNames, so the same walk serves English and other languages. The reading
// side takes the order of the numbers and a second separator from the short date format and gives
// nothing for text that does not fit.
constexpr std::array<const char*, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> LongMonthNames = {"January", "February", "March",     "April",
                                                        "May",     "June",     "July",      "August",
                                                        "September", "October", "November", "December"};

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// Near the end of s, mid() returns a shorter text, which then compares unequal, so callers need no
// length check.
bool startsWithCI(const QString& s, qsizetype at, QLatin1StringView word)
{
    return s.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// True when an AM/PM marker follows position `from` of the format, which makes hours 12-hour ones. The
// locale's mark "ampm" counts only when there is one (localeMarks).
bool twelveHourAfter(const QString& fmt, qsizetype from, bool localeMarks)
{
    // The first marker found decides. Quoted text is stepped over, so the letters of "a/p" inside
    // quotes do not switch the clock, and an unclosed quote ends the search, as the rest is
    // literal.
    for (qsizetype i = from; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = fmt.indexOf(c, i + 1);
            if (end < 0)
                return false;
            i = end;
            continue;
        }
        if (startsWithCI(fmt, i, QLatin1StringView("am/pm")) || startsWithCI(fmt, i, QLatin1StringView("a/p")))
            return true;
        if (startsWithCI(fmt, i, QLatin1StringView("ampm")))
            return localeMarks;
    }
    return false;
}

// Counts letters in either case as one run: "Mmm" gives 3. Position at must lie inside fmt; the
// result is at least 1, so a caller that advances by it makes progress.
qsizetype runLength(const QString& fmt, qsizetype at)
{
    const QChar c = fmt[at].toLower();
    qsizetype n = 1;
    while (at + n < fmt.size() && fmt[at + n].toLower() == c)
        ++n;
    return n;
}

// The English names and the settings' marks, as a DateNames.
DateNames englishNames(const TFormatSettings& settings)
{
    DateNames names;
    for (size_t m = 0; m < 12; ++m) {
        names.shortMonths[m] = QLatin1StringView(ShortMonthNames[m]);
        names.longMonths[m] = QLatin1StringView(LongMonthNames[m]);
    }
    // Sunday sits at 0 because the lookup uses dayOfWeek() % 7, and Qt numbers Monday 1 to Sunday
    // 7.
    for (size_t d = 0; d < 7; ++d) {
        names.shortDays[d] = QLatin1StringView(ShortDayNames[d]);
        names.longDays[d] = QLatin1StringView(LongDayNames[d]);
    }
    names.am = settings.timeAMString;
    names.pm = settings.timePMString;
    return names;
}

// The state of one formatting call. It holds references to the settings and names, so it must not
// outlive them; the date must be valid, since month() - 1 is used as an index.
struct Formatter {
    const TFormatSettings& settings;
    const DateNames& names;
    QDate date;
    QTime time;
    bool midnight;

    // Adds the text of fmt to what out already holds. depth is 0 for the caller's format and grows
    // by one for a format taken from the settings; at depth 2 the codes that expand such a format
    // write nothing. This ends the recursion when, say, the short date format itself contains c.
    void append(QString& out, const QString& fmt, int depth) const
    {
        // Tells minutes from months for m and mm. Separators, blanks and quoted text leave it set,
        // so "h:mm" writes minutes, while the other codes clear it. It is local to one level, so
        // an hour in a nested format does not affect the outer one.
        bool afterHour = false;
        for (qsizetype i = 0; i < fmt.size();) {
            const QChar c = fmt[i];
            // Characters outside ASCII become 0 and fall to the default case, which copies them as
            // they are.
            const char lc = char(c.toLower().unicode() < 128 ? c.toLower().unicode() : 0);
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                // Without a closing quote the rest of the format is literal; i then passes the end
                // and the loop stops.
                qsizetype end = fmt.indexOf(c, i + 1);
                if (end < 0)
                    end = fmt.size();
                out += fmt.mid(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            if (c == QLatin1Char('/')) {
                out += settings.dateSeparator;
                ++i;
                continue;
            }
            if (c == QLatin1Char(':')) {
                out += settings.timeSeparator;
                ++i;
                continue;
            }
            const qsizetype n = lc ? runLength(fmt, i) : 1;
            switch (lc) {
            case 'c':
                if (depth < 2) {
                    append(out, settings.shortDateFormat, depth + 1);
                    // midnight belongs to the value, so a time of 0:00 drops both the blank and
                    // the time.
                    if (!midnight) {
                        out += QLatin1Char(' ');
                        append(out, settings.longTimeFormat, depth + 1);
                    }
                }
                i += 1;
                afterHour = false;
                continue;
            case 'd':
                if (n == 1)
                    out += QString::number(date.day());
                else if (n == 2)
                    out += twoDigits(date.day());
                else if (n == 3)
                    out += names.shortDays[size_t(date.dayOfWeek() % 7)];
                else if (n == 4)
                    out += names.longDays[size_t(date.dayOfWeek() % 7)];
                else if (depth < 2)
                    append(out, n == 5 ? settings.shortDateFormat : settings.longDateFormat, depth + 1);
                // Takes at most six letters, the longest code: of seven d, six write the long date
                // and the last one the day number.
                i += qMin<qsizetype>(n, 6);
                afterHour = false;
                continue;
            case 'm':
                // Three or more m mean a month name even right after an hour.
                if (afterHour && n <= 2) {
                    out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
                } else if (n == 1) {
                    out += QString::number(date.month());
                } else if (n == 2) {
                    out += twoDigits(date.month());
                } else if (n == 3) {
                    out += names.shortMonths[size_t(date.month() - 1)];
                } else {
                    out += names.longMonths[size_t(date.month() - 1)];
                }
                i += qMin<qsizetype>(n, 4);
                afterHour = false;
                continue;
            case 'y':
                // One or two letters give the last two digits of the year, three or more at least
                // four: 2026 becomes "26" or "2026".
                out += n <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
                i += n;
                afterHour = false;
                continue;
            case 'h': {
                int hour = time.hour();
                // The search starts at the hour, so a marker standing before it has no effect. On
                // the 12-hour clock 0 and 12 both become 12, and 13 becomes 1.
                if (twelveHourAfter(fmt, i, !names.am.isEmpty() || !names.pm.isEmpty())) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                out += n == 1 ? QString::number(hour) : twoDigits(hour);
                i += qMin<qsizetype>(n, 2);
                afterHour = true;
                continue;
            }
            case 'n':
                out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
                i += qMin<qsizetype>(n, 2);
                afterHour = false;
                continue;
            case 's':
                out += n == 1 ? QString::number(time.second()) : twoDigits(time.second());
                i += qMin<qsizetype>(n, 2);
                afterHour = false;
                continue;
            case 'z':
                out += n < 3 ? QString::number(time.msec())
                             : QString::number(time.msec()).rightJustified(3, QLatin1Char('0'));
                i += n < 3 ? 1 : 3;
                afterHour = false;
                continue;
            case 't':
                if (depth < 2)
                    append(out, n == 1 ? settings.shortTimeFormat : settings.longTimeFormat, depth + 1);
                i += qMin<qsizetype>(n, 2);
                afterHour = false;
                continue;
            case 'a': {
                const bool pm = time.hour() >= 12;
                // The two forms with a slash write English letters whatever the names hold, in the
                // case of their first letter in the format: "AM/PM" gives "PM", "am/pm" gives
                // "pm".
                if (startsWithCI(fmt, i, QLatin1StringView("am/pm"))) {
                    const QString word = pm ? QStringLiteral("pm") : QStringLiteral("am");
                    out += fmt[i].isUpper() ? word.toUpper() : word;
                    i += 5;
                } else if (startsWithCI(fmt, i, QLatin1StringView("a/p"))) {
                    const QChar letter = pm ? QLatin1Char('p') : QLatin1Char('a');
                    out += fmt[i].isUpper() ? letter.toUpper() : letter;
                    i += 3;
                } else if (startsWithCI(fmt, i, QLatin1StringView("ampm"))) {
                    // Without marks the hour is on the 24-hour clock: the blank before the mark goes too.
                    if (names.am.isEmpty() && names.pm.isEmpty() && out.endsWith(QLatin1Char(' ')))
                        out.chop(1);
                    // If just one of the marks is empty, the hour still runs to 12 and the empty
                    // mark adds nothing.
                    out += pm ? names.pm : names.am;
                    i += 4;
                } else {
                    // An a that starts none of the three markers is ordinary text.
                    out += c;
                    ++i;
                }
                afterHour = false;
                continue;
            }
            default:
                // Does not touch afterHour, so "h.mm" still means minutes after the point.
                out += c;
                ++i;
                continue;
            }
        }
    }
};

}  // namespace

namespace DateText {

QString format(const QString& fmt, TDateTime value, const TFormatSettings& settings)
{
    return format(fmt, value, settings, englishNames(settings));
}

QString format(const QString& fmt, TDateTime value, const TFormatSettings& settings, const DateNames& names)
{
    const QTime time = DateTimeConv::toTime(value);
    // The values follow the order of Formatter's fields. Midnight is judged on the time already
    // rounded to milliseconds, so a tiny remainder in the fraction does not bring out a time of
    // 0:00:00.
    const Formatter f{settings, names, DateTimeConv::toDate(value), time, time.msecsSinceStartOfDay() == 0};
    QString out;
    // An empty format means the default date-time text.
    f.append(out, fmt.isEmpty() ? QStringLiteral("c") : fmt, 0);
    return out;
}

QString dateTimeText(TDateTime value, const TFormatSettings& settings)
{
    return format(QStringLiteral("c"), value, settings);
}

std::optional<TDateTime> parseDate(const QString& text, const TFormatSettings& settings)
{
    enum class Order { MDY, DMY, YMD };
    Order order = Order::MDY;
    QChar formatSeparator;
    // The first of the letters d, m and y settles the whole order: "dd.mm.yyyy" gives day, month,
    // year. A format with none of them leaves month, day, year.
    for (QChar c : settings.shortDateFormat) {
        const QChar l = c.toLower();
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y')) {
            order = l == QLatin1Char('d') ? Order::DMY : l == QLatin1Char('y') ? Order::YMD : Order::MDY;
            break;
        }
    }
    for (QChar c : settings.shortDateFormat) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('"') && c != QLatin1Char('\'')) {
            // In a format '/' stands for the separator of the settings; another character stands
            // for itself, so "dd.mm.yyyy" lets "3.4.2026" through even when the settings say '/'.
            formatSeparator = c == QLatin1Char('/') ? settings.dateSeparator : c;
            break;
        }
    }
    const QString t = text.trimmed();
    int numbers[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    while (count < 3) {
        qsizetype start = i;
        int v = 0;
        // A number ends after four digits, which also keeps v below 10000. A fifth digit is then
        // met where a separator must stand, and the text is refused.
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9') && i - start < 4) {
            v = v * 10 + (t[i].unicode() - '0');
            ++i;
        }
        // No digit here means an empty text or a leading, doubled or trailing separator.
        if (i == start)
            return std::nullopt;
        numbers[count] = v;
        digits[count] = int(i - start);
        ++count;
        if (i == t.size())
            break;
        if (t[i] != settings.dateSeparator && t[i] != formatSeparator)
            return std::nullopt;
        ++i;
        // A separator after the third number is refused, even with nothing behind it.
        if (count == 3)
            return std::nullopt;
    }
    if (i != t.size() || count < 2)
        return std::nullopt;

    const QDate today = QDate::currentDate();
    // The four year digits set here keep the current year out of the two-digit rule below when no
    // year was typed.
    int day = 0, month = 0, year = today.year(), yearDigits = 4;
    // With two numbers the day comes first just for the day-month-year order; a year-first format
    // reads them as month and day.
    if (count == 2) {
        if (order == Order::DMY) {
            day = numbers[0];
            month = numbers[1];
        } else {
            month = numbers[0];
            day = numbers[1];
        }
    } else if (order == Order::MDY) {
        month = numbers[0], day = numbers[1], year = numbers[2], yearDigits = digits[2];
    } else if (order == Order::DMY) {
        day = numbers[0], month = numbers[1], year = numbers[2], yearDigits = digits[2];
    } else {
        year = numbers[0], month = numbers[1], day = numbers[2], yearDigits = digits[0];
    }
    // The count of typed digits decides, not the value: "25" is moved near today, "0025" stays the
    // year 25. In 2026, 76 becomes 2076, exactly 50 years ahead, while 77 first becomes 2077 and
    // then 1977.
    if (yearDigits <= 2 && year <= 99) {
        const int window = 50;
        year += today.year() / 100 * 100;
        if (year < today.year() - window)
            year += 100;
        else if (year > today.year() + window)
            year -= 100;
    }
    const QDate date(year, month, day);
    // QDate does the calendar check, so 30 February and month 13 end here.
    if (!date.isValid() || year < 1)
        return std::nullopt;
    return DateTimeConv::fromDate(date);
}

}  // namespace DateText
