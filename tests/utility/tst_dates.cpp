// Dates: day serials against the table that data/make_oracles.py writes with Python's datetime, and the
// date texts in the program's formats.
#include "dUtils06.h"

#include <QFile>
#include <QtTest>
#include "TestTools.h"

// Checks the conversions between calendar days, day serials, date-times held as doubles, and
// texts. A serial counts days from 1 January 1600, with -1 for no date; a double counts days from
// 30 December 1899, with the time of day as its fraction. Slots ending in _data fill a table, and
// Qt Test runs the slot of the same name without the ending once for each row. The serial test
// reads its rows from a file instead.
class TstDates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void daySerialsAgainstCalendarTable();
    void invalidDays_data();
    void invalidDays();
    void serialBelowNoDateRaises();
    void sqlDate_data();
    void sqlDate();
    void dateStr_data();
    void dateStr();
    void formatNotation_data();
    void formatNotation();
    void isValidDate_data();
    void isValidDate();
    void dateStringToDateTime_data();
    void dateStringToDateTime();
};

void TstDates::daySerialsAgainstCalendarTable()
{
    QFile file(TestTools::sourcePath("/tests/utility/data/dayserials.csv"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    int rows = 0;
    while (!file.atEnd()) {
        const QList<QByteArray> f = file.readLine().trimmed().split(',');
        // A blank last line splits into one field and is passed over. The row count after the loop
        // keeps this from hiding a damaged table.
        if (f.size() != 5)
            continue;
        const int y = f[0].toInt(), m = f[1].toInt(), d = f[2].toInt();
        const qint32 serial = f[3].toInt();
        // Whole days before day zero are negative and their time is subtracted: 18:00 on day -5 is
        // -5.75, while -4.25 would belong to day -4.
        const double dateTime = f[4].toDouble();
        const QByteArray day = f[0] + '-' + f[1] + '-' + f[2];
        QVERIFY2(DMYtoStDate(d, m, y) == serial, day.constData());
        QVERIFY2(StDateToDateTime(serial) == dateTime, day.constData());
        // Before 30 December 1899 the time of day counts away from zero.
        QVERIFY2(DateToStDate(dateTime < 0 ? dateTime - 0.75 : dateTime + 0.75) == serial, day.constData());
        ++rows;
    }
    // An empty or shortened table would otherwise pass without comparing anything.
    QCOMPARE(rows, 2923);
    QCOMPARE(DMYtoStDate(1, 1, 1600), 0);
    QCOMPARE(DMYtoStDate(1, 2, 1600), 31);
    // 1600 is a leap year, so 31 + 29 days lie before 1 March.
    QCOMPARE(DMYtoStDate(1, 3, 1600), 60);
    // The last day accepted: 2400 years hold 876582 days, and the first of them has serial 0.
    QCOMPARE(DMYtoStDate(31, 12, 3999), 876581);
    // No date becomes 0.0, the same value that stands for 30 December 1899.
    QCOMPARE(StDateToDateTime(-1), 0.0);
}

void TstDates::invalidDays_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    // 1700 divides by 100 but not by 400, so its February has 28 days.
    QTest::newRow("29 Feb 1700, no leap year") << 29 << 2 << 1700;
    // This row and the next lie one day outside the accepted range at either end.
    QTest::newRow("1 Jan 4000") << 1 << 1 << 4000;
    QTest::newRow("31 Dec 1599") << 31 << 12 << 1599;
    QTest::newRow("month 0") << 1 << 0 << 2000;
    QTest::newRow("month 13") << 1 << 13 << 2000;
    QTest::newRow("day 0") << 0 << 5 << 2000;
    QTest::newRow("31 April") << 31 << 4 << 2000;
    QTest::newRow("30 Feb 2000") << 30 << 2 << 2000;
}

void TstDates::invalidDays()
{
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(int, year);
    // A day that does not exist is answered with -1, not with an exception.
    QCOMPARE(DMYtoStDate(day, month, year), -1);
}

void TstDates::serialBelowNoDateRaises()
{
    // -1 still converts, as no date; -2 is the first serial below it.
    QVERIFY_THROWS_EXCEPTION(EConvertError, StDateToDateTime(-2));
    QVERIFY(DMYtoStDate(29, 2, 2000) > 0);
}

void TstDates::sqlDate_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Negative values do not count back to 25 December; the text is that of day 1.
    QTest::newRow("negative") << -5.5 << "1899-12-31";
    QTest::newRow("zero") << 0.0 << "1899-12-30";
    // The fraction is dropped, not rounded: rounding would give 16 March.
    QTest::newRow("with time") << 45366.99 << "2024-03-15";
    QTest::newRow("1 January 1900") << 2.0 << "1900-01-01";
}

void TstDates::sqlDate()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(SQLDate(value), expected);
}

void TstDates::dateStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Zero and negative values count as no date here, unlike in SQLDate, and give an empty text.
    QTest::newRow("zero") << 0.0 << "";
    QTest::newRow("negative") << -3.25 << "";
    // A value without a fraction shows the date alone.
    QTest::newRow("midnight") << 45366.0 << "3/15/2024";
    QTest::newRow("afternoon") << 45366.75 << "3/15/2024 6:00:00 PM";
    // 61 seconds as a part of the 86400 in a day; hour 0 is written as 12 AM.
    QTest::newRow("just after midnight") << 45366.0 + 61.0 / 86400 << "3/15/2024 12:01:01 AM";
    QTest::newRow("noon") << 45366.5 << "3/15/2024 12:00:00 PM";
}

void TstDates::dateStr()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(DateStr(value), expected);
}

void TstDates::formatNotation_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // 5 March 2024 at 14:07:09.045 (a Tuesday)
    QTest::newRow("short date") << "m/d/yyyy" << "3/5/2024";
    QTest::newRow("padded") << "dd/mm/yy" << "05/03/24";
    QTest::newRow("names") << "dddd, mmmm d, yyyy" << "Tuesday, March 5, 2024";
    QTest::newRow("short names") << "ddd mmm" << "Tue Mar";
    QTest::newRow("m after h is minutes") << "hh:mm:ss.zzz" << "14:07:09.045";
    QTest::newRow("12 hour") << "h:nn AMPM" << "2:07 PM";
    QTest::newRow("am/pm") << "h am/pm" << "2 pm";
    // The quoted m is copied as it stands, and the mm after it is still the month because no hour
    // comes before it.
    QTest::newRow("quoted") << "yyyy\"m\"mm" << "2024m03";
    QTest::newRow("default") << "c" << "3/5/2024 2:07:09 PM";
}

void TstDates::formatNotation()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // The last argument of QTime is milliseconds, so 45 must come back as .045 after the trip
    // through a double.
    const TDateTime value = DateTimeConv::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)));
    QCOMPARE(DateText::format(format, value), expected);
}

void TstDates::isValidDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("month first") << "12/31/2024" << true;
    QTest::newRow("blanks around") << " 1/2/2024 " << true;
    QTest::newRow("two-digit year") << "1/2/24" << true;
    QTest::newRow("two numbers, this year") << "2/29" << true;  // unless this year has no 29 February
    QTest::newRow("day first is no date") << "31/12/2024" << false;
    QTest::newRow("29 Feb 2023") << "2/29/2023" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("wrong separator") << "1-2-2024" << false;
    QTest::newRow("four numbers") << "1/2/3/4" << false;
}

void TstDates::isValidDate()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // The row's answer holds for leap years only. QFETCH made a local copy, so changing it here
    // leaves the table alone.
    if (text == QLatin1String("2/29") && !QDate::isLeapYear(QDate::currentDate().year()))
        valid = false;
    QCOMPARE(IsValidDate(text), valid);
}

void TstDates::dateStringToDateTime_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("day first") << "dd/mm/yyyy" << "31/12/2024" << 45657.0;
    QTest::newRow("year first with dashes") << "yyyy-mm-dd" << "2024-12-31" << 45657.0;
    QTest::newRow("month first") << "m/d/yyyy" << "12/31/2024" << 45657.0;
    QTest::newRow("two-digit year") << "dd/mm/yy" << "31/12/24" << 45657.0;
    // The given format decides the order: 31 is read as the month, and the failure gives 0.0
    // without raising.
    QTest::newRow("not a date") << "dd/mm/yyyy" << "12/31/2024" << 0.0;
    QTest::newRow("garbage") << "dd/mm/yyyy" << "soon" << 0.0;
}

void TstDates::dateStringToDateTime()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(double, expected);
    // The short date format is a shared setting. Comparing it afterwards, for failing texts too,
    // shows that the call leaves it as it was.
    const QString before = FormatSettings().shortDateFormat;
    QCOMPARE(DateStringToDateTime(format, text), expected);
    QCOMPARE(FormatSettings().shortDateFormat, before);
}

QTEST_GUILESS_MAIN(TstDates)
#include "tst_dates.moc"
