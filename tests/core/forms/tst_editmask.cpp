// Edit masks: the text shown for a stored value, the value read back from a shown text, and whether a
// text fills the required places.
#include "EditMask.h"

#include <QTest>

// Three table-driven checks feed masks to the free functions of EditMask.h, with no widget
// involved. roundTrip() formats a stored value and reads it back, shownTextToValue() covers shown
// texts that formatting alone would not produce, and complete() covers the required places. The
// functions keep nothing between calls here, so rows can be added in any order.
class TstEditMask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with its _data slot by name and runs it once per row, so both must be
    // renamed together.
    void roundTrip_data();
    void roundTrip();
    void shownTextToValue_data();
    void shownTextToValue();
    void complete_data();
    void complete();
};

namespace {
// After the mask come two fields: 0 leaves literals out of the value and 1 stores them, then the
// character shown for an empty place. A 9 is an optional digit, and a backslash makes the next
// character a literal.
const QString Phone = QStringLiteral("!\\(999\\) 999-9999;0; ");
// The zeros make the last seven digits required, while the area code stays optional.
const QString StorePhone = QStringLiteral("!\\(999\\) 000-0000;0; ");
const QString ItemCode3 = QStringLiteral("ccc-cccccccccccc;0; ");
} // namespace

void TstEditMask::roundTrip_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("telephone, ten digits") << Phone << "5145551234" << "(514) 555-1234";
    // The leading ! fills from the right: seven digits in ten places leave the first three, the
    // area code, blank.
    QTest::newRow("telephone, local number right-aligned") << Phone << "5551234" << "(   ) 555-1234";
    QTest::newRow("telephone, empty") << Phone << "" << "(   )    -    ";
    QTest::newRow("item code with category part") << ItemCode3 << "BEV123" << "BEV-123         ";
    QTest::newRow("item code shorter than the category part") << ItemCode3 << "BE" << "BE -            ";
    QTest::newRow("upper case from the mask") << ">lll;0;_" << "abc" << "ABC";
    QTest::newRow("lower case, then no change") << "<ll<>ll;0;_" << "ABCD" << "abCD";
    QTest::newRow("literals stored") << "00/00;1;_" << "12/05" << "12/05";
    QTest::newRow("blank character shown for empty places") << "9999;0;_" << "12" << "12__";
    // The mask is \0\9-00, so 0 and 9 are printed as they are and only the last two places take
    // the value 42.
    QTest::newRow("escaped mask character as literal") << "\\0\\9-00;0; " << "42" << "09-42";
    QTest::newRow("no mask") << "" << "anything" << "anything";
    QTest::newRow("value longer than the places stays whole") << "999;0; " << "12345" << "12345";
}

void TstEditMask::roundTrip()
{
    QFETCH(QString, mask);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(FormatMaskText(mask, stored), shown);
    // Masks that open with a case marker are checked one way only, as abc cannot be recovered from
    // ABC.
    if (!mask.startsWith(u'>') && !mask.startsWith(u'<'))
        QCOMPARE(MaskTextToValue(mask, shown), stored);
}

void TstEditMask::shownTextToValue_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("value");
    QTest::newRow("telephone typed from the left") << Phone << "(514) 555-1234" << "5145551234";
    QTest::newRow("telephone partly typed") << Phone << "(514) 55 -    " << "51455";
    // The dash is dropped as a literal and the trailing blanks go, but the blank between B and E
    // is part of the value.
    QTest::newRow("item code, blank inside kept") << ItemCode3 << "B E-12          " << "B E12";
    QTest::newRow("shown text shorter than the mask") << Phone << "(514" << "514";
    // With literals stored, only the blanks at the end are cut; the dash before them stays.
    QTest::newRow("literals stored, blanks trail") << "LL-99;1;_" << "AB-__" << "AB-";
}

void TstEditMask::shownTextToValue()
{
    QFETCH(QString, mask);
    QFETCH(QString, shown);
    QFETCH(QString, value);
    QCOMPARE(MaskTextToValue(mask, shown), value);
}

void TstEditMask::complete_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("complete");
    QTest::newRow("optional places only") << Phone << "(   )    -    " << true;
    QTest::newRow("required digits missing") << StorePhone << "(514) 555-12  " << false;
    QTest::newRow("required digits all there") << StorePhone << "(   ) 555-1234" << true;
    QTest::newRow("letter in a digit place") << "000;0;_" << "1a3" << false;
    QTest::newRow("required letter") << "L0;0;_" << "A1" << true;
}

void TstEditMask::complete()
{
    QFETCH(QString, mask);
    QFETCH(QString, shown);
    QFETCH(bool, complete);
    QCOMPARE(MaskIsComplete(mask, shown), complete);
}

QTEST_GUILESS_MAIN(TstEditMask)
#include "tst_editmask.moc"
