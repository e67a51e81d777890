// Fixed-width texts, tab-separated fields, memos on one line, masks, and names of files and folders.
#include "dUtils06.h"

#include <QtTest>

// Checks string functions against exact expected results. Qt Test runs the private slots in order
// of declaration, and a slot ending in _data first fills the table whose rows its namesake fetches
// one at a time with QFETCH. Slots without a table carry their own input. No state is shared
// through members; functions that take fields off the front of a line are checked both by what
// they return and by what they leave in the line.
class TstTextFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pads_data();
    void pads();
    void centre_data();
    void centre();
    void capitalizeWords_data();
    void capitalizeWords();
    void extractString_data();
    void extractString();
    void tabFieldsOfAnExchangeLine();
    void tabFieldsThatAreNoNumbers();
    void numberOfSubString_data();
    void numberOfSubString();
    void memoOnOneLine();
    void strLenToFit_data();
    void strLenToFit();
    void checkComboValues_data();
    void checkComboValues();
    void masks();
    void isValidFileName_data();
    void isValidFileName();
    void dirStr_data();
    void dirStr();
};

// The two pads differ in the side they fill, not in the side they cut: an overlong text keeps its
// first characters in both, so "12345" in 3 gives "123" twice. A width of zero or less gives an
// empty text.
void TstTextFields::pads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::newRow("cut to 3") << "12345" << 3 << "123" << "123";
    QTest::newRow("empty to 4") << "" << 4 << "----" << "----";
    QTest::newRow("filled") << "ab" << 5 << "---ab" << "ab---";
    QTest::newRow("exact") << "abc" << 3 << "abc" << "abc";
    QTest::newRow("width 0") << "abc" << 0 << "" << "";
    QTest::newRow("negative width") << "abc" << -5 << "" << "";
    // One character in 256 takes 255 fill characters, so neither pad may stop at a total of 255.
    QTest::newRow("width 256") << "x" << 256 << QString(255, QLatin1Char('-')) + "x" << "x" + QString(255, QLatin1Char('-'));
}

void TstTextFields::pads()
{
    QFETCH(QString, text);
    QFETCH(int, len);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QCOMPARE(PadLeft(text, len, QLatin1Char('-')), left);
    QCOMPARE(PadRight(text, len, QLatin1Char('-')), right);
}

// Only the left side is filled, with half the spare width rounded down: "abc" in 8 has 5 to spare
// and gets 2 blanks, and nothing follows the text. A text as wide as the field or wider comes back
// whole.
void TstTextFields::centre_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("2 in 7") << "ab" << 7 << "  ab";
    QTest::newRow("8 in 7 not cut") << "abcdefgh" << 7 << "abcdefgh";
    QTest::newRow("3 in 8") << "abc" << 8 << "  abc";
    QTest::newRow("equal") << "abc" << 3 << "abc";
    QTest::newRow("empty in 6") << "" << 6 << "   ";
    QTest::newRow("width 0") << "abc" << 0 << "abc";
    QTest::newRow("negative width") << "abc" << -4 << "abc";
    QTest::newRow("width 256") << "ab" << 256 << QString(127, QLatin1Char(' ')) + "ab";
}

void TstTextFields::centre()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(Center(text, width), expected);
    // The expected text for CenterCh is derived from the same row by turning the leading blanks
    // into as many stars. The difference in length is exactly that fill, because nothing is added
    // on the right; at zero the replacement changes nothing.
    QString starred = expected;
    starred.replace(0, starred.size() - text.size(), QString(starred.size() - text.size(), QLatin1Char('*')));
    QCOMPARE(CenterCh(text, QLatin1Char('*'), width), starred);
}

// A letter is raised only at the start or after a blank, so "x-ray,yes.no" changes just its first
// letter. The other letters keep their case, and accented first letters stay as they are.
void TstTextFields::capitalizeWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("words") << "john smith" << "John Smith";
    QTest::newRow("mixed case kept") << "mcDonald o'neil" << "McDonald O'neil";
    QTest::newRow("double blanks") << "a  b" << "A  B";
    QTest::newRow("after other separators") << "x-ray,yes.no" << "X-ray,yes.no";
    QTest::newRow("accented letters stay") << QString::fromUtf8("élan ète") << QString::fromUtf8("élan ète");
    QTest::newRow("digits") << "1st place" << "1st Place";
    QTest::newRow("empty") << "" << "";
}

void TstTextFields::capitalizeWords()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CapitalizeWords(text), expected);
}

void TstTextFields::extractString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("rest");
    QTest::newRow("first of three") << "a;b;c" << "a" << "b;c";
    QTest::newRow("no separator") << "abc" << "abc" << "";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("empty first field") << ";b" << "" << "b";
    QTest::newRow("separator last") << "a;" << "a" << "";
}

void TstTextFields::extractString()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, rest);
    // The call shortens its argument, so the field must be compared before the rest. The separator
    // itself is dropped: "a;b;c" returns "a" and leaves "b;c"; without a separator the whole text
    // is returned and nothing is left.
    QCOMPARE(ExtractString(text, QLatin1Char(';')), field);
    QCOMPARE(text, rest);
}

// Each read consumes one field and its tab, so the order of the comparisons is the order of the
// columns. The decimal comma comes from the local settings passed to the value and date reads.
void TstTextFields::tabFieldsOfAnExchangeLine()
{
    const TFormatSettings saved = FormatSettings();
    TFormatSettings settings;
    settings.decimalSeparator = QLatin1Char(',');
    QString line = QStringLiteral("ITEM01\t12\t3,75\t36526,5\t0\tlast");
    QCOMPARE(ReadTabString(line), QStringLiteral("ITEM01"));
    QCOMPARE(ReadTabInt(line), 12);
    QCOMPARE(ReadTabValue(line, settings), 3.75);
    // The field counts days from 30 December 1899, with the time as the fraction: 36526 is 1
    // January 2000 and ,5 is noon. The zero in the next field means no date and gives an empty
    // text.
    QCOMPARE(ReadTabDate(line, settings), QStringLiteral("1/1/2000 12:00:00 PM"));
    QCOMPARE(ReadTabDate(line, settings), QString());
    QCOMPARE(ReadTabString(line), QStringLiteral("last"));
    QCOMPARE(line, QString());
    QCOMPARE(ReadTabString(line), QString());
    FormatSettings() = saved;
}

// A field that cannot be read yields zero or an empty date but is still consumed, which the
// remaining "end" proves. "1.5" read as an integer gives 0, not 1.
void TstTextFields::tabFieldsThatAreNoNumbers()
{
    QString line = QStringLiteral("x\t1.5\tnone\t-3\tend");
    QCOMPARE(ReadTabInt(line), 0);
    QCOMPARE(ReadTabInt(line), 0);
    QCOMPARE(ReadTabValue(line, FormatSettings()), 0.0);
    QCOMPARE(ReadTabDate(line, FormatSettings()), QString());
    QCOMPARE(line, QStringLiteral("end"));
}

// The result is the number of fields, one more than the separators found, except that an empty
// text has 0. Matches do not overlap: "aa" is found twice in "aaaa", hence 3, and "aba" once in
// "ababa", hence 2.
void TstTextFields::numberOfSubString_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("three fields") << ";" << "a;b;c" << 3;
    QTest::newRow("empty text") << ";" << "" << 0;
    QTest::newRow("overlapping aa in aaaa") << "aa" << "aaaa" << 3;
    QTest::newRow("overlapping aba in ababa") << "aba" << "ababa" << 2;
    QTest::newRow("none") << ";" << "abc" << 1;
    QTest::newRow("empty sub") << "" << "abc" << 1;
    QTest::newRow("case matters") << "A" << "aAa" << 2;
}

void TstTextFields::numberOfSubString()
{
    QFETCH(QString, sub);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(NumberOfSubString(sub, text), expected);
}

void TstTextFields::memoOnOneLine()
{
    const QString memo = QStringLiteral("line 1\r\nline 2\nend\r");
    const QString one = MemoToStr(memo);
    // Carriage return becomes \x02 and line feed \x01, each on its own, so mixed line ends survive
    // the way back. The literal is split before "end" because the e would otherwise be read as
    // another hex digit of \x01.
    QCOMPARE(one, QStringLiteral("line 1\x02\x01line 2\x01" "end\x02"));
    QVERIFY(!one.contains(QLatin1Char('\n')) && !one.contains(QLatin1Char('\r')));
    QCOMPARE(StrToMemo(one), memo);
}

// The result counts the characters up to and including the last blank within the first n: in "one
// two three" with 9 that is the blank at 8. A text that fits returns n itself, not its length, and
// 0 means no place to break.
void TstTextFields::strLenToFit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");
    QTest::newRow("break after two") << "one two three" << 9 << 8;
    QTest::newRow("no blank") << "abcdefghijk" << 5 << 0;
    QTest::newRow("fits") << "abc" << 9 << 9;
    QTest::newRow("exactly") << "abc de" << 6 << 6;
    QTest::newRow("blank at n") << "abcd efgh" << 5 << 5;
    QTest::newRow("n below 1") << "a b" << 0 << 0;
}

void TstTextFields::strLenToFit()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(int, expected);
    QCOMPARE(StrLenToFit(text, n), expected);
}

// Items end at semicolons or line breaks outside quotes and are trimmed before a case-sensitive
// comparison. Quotes remain part of the item, so the value must carry them too. Empty items never
// match, not even an empty value.
void TstTextFields::checkComboValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("expected");
    QTest::newRow("an item") << "Cash" << "Cash;Cheque;Card" << true;
    QTest::newRow("trimmed items") << "Cheque" << " Cash ; Cheque\t;Card" << true;
    QTest::newRow("line breaks") << "Card" << "Cash\r\nCard" << true;
    QTest::newRow("case matters") << "cash" << "Cash;Card" << false;
    QTest::newRow("quoted separator") << "\"A;B\"" << "\"A;B\";C" << true;
    QTest::newRow("quoted part is one item") << "A" << "'A;B';C" << false;
    QTest::newRow("empty list") << "Cash" << "" << false;
    QTest::newRow("empty value, empty items") << "" << ";;" << false;
    QTest::newRow("part of an item") << "Cas" << "Cash" << false;
}

void TstTextFields::checkComboValues()
{
    QFETCH(QString, value);
    QFETCH(QString, list);
    QFETCH(bool, expected);
    QCOMPARE(CheckComboValues(value, list), expected);
}

void TstTextFields::masks()
{
    QCOMPARE(TelephoneMask(true), QStringLiteral("!\\+999\\(999\\)\\ 999-9999;0; "));
    QCOMPARE(TelephoneMask(false), QStringLiteral("!\\(999\\)\\ 999-9999;0; "));
}

void TstTextFields::isValidFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Report 2024.txt" << true;
    QTest::newRow("empty") << "" << true;
    // Null and empty compare equal as QString, yet here they must give different answers, so the
    // function has to tell them apart.
    QTest::newRow("null") << QString() << false;
    const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    for (QChar c : forbidden)
        QTest::newRow(qPrintable(QStringLiteral("holds %1").arg(c))) << QStringLiteral("a%1b").arg(c) << false;
}

void TstTextFields::isValidFileName()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(IsValidFileName(name), valid);
}

void TstTextFields::dirStr_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder") << "/home/shop/Data" << "/home/shop/Data/";
    QTest::newRow("already ends") << "/home/shop/Data/" << "/home/shop/Data/";
    // An empty folder stays empty; adding the slash would turn it into the root.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("root") << "/" << "/";
}

void TstTextFields::dirStr()
{
    QFETCH(QString, dir);
    QFETCH(QString, expected);
    QCOMPARE(DirStr(dir), expected);
}

QTEST_GUILESS_MAIN(TstTextFields)
#include "tst_textfields.moc"
