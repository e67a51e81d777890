// The shared look: the grid style sheets chosen by number (a number outside 0..24 changes nothing), the
// sheets themselves, and the colours as the settings store them.
#include "TDataStyle.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

// Qt Test runs each private slot as a test, and a slot with a _data partner runs once per row of
// that table. Where a test needs state, it builds its own TDataStyle on the stack, so a sheet
// chosen in one row can't leak into the next. The sheet lists, captions and colour conversions are
// static and are called without an object. Signal spies count how often a change is announced.
class TstDataStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selectGridStyleSheet_data();
    void selectGridStyleSheet();
    void outOfRangeChangesNothing_data();
    void outOfRangeChangesNothing();
    void sheetsAreDistinctAndReadable();
    void settingColours_data();
    void settingColours();
    void editStyles();
};

void TstDataStyle::selectGridStyleSheet_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("banded");
    QTest::addColumn<QString>("caption");
    QTest::newRow("0") << 0 << "StyleDalvenorDefault"
                       << "BandedStyleDalvenor"
                       << "DevExpress";
    QTest::newRow("1") << 1 << "StyleBrick"
                       << "BandedBrick"
                       << "Brick";
    QTest::newRow("10") << 10 << "StyleRedWhiteandBlueVGA"
                        << "BandedRedWhiteandBlueVGA"
                        << "Red, White, and Blue (VGA)";
    QTest::newRow("20") << 20 << "StyleWindowsDefaults"
                        << "BandedWindowsDefaults"
                        << "Windows (Default)";
    QTest::newRow("24") << 24 << "StyleUserFormat4"
                        << "BandedUserFormat4"
                        << "UserFormat4";
}

void TstDataStyle::selectGridStyleSheet()
{
    QFETCH(int, number);
    TDataStyle style;
    // DataStyle() must return the object just built. This runs for every row, so a new instance
    // has to take over from the one destroyed when the previous row ended.
    QCOMPARE(DataStyle(), &style);
    QSignalSpy changed(&style, &TDataStyle::gridStyleChanged);
    style.SelectGridStyleSheet(number);
    QTEST(style.StyleCurrent.name, "style");
    QTEST(style.BandedStyleCurrent.name, "banded");
    QTEST(style.StyleCurrent.caption, "caption");
    QTEST(TDataStyle::gridStyleCaption(number), "caption");
    QVERIFY(!style.StyleCurrent.banded);
    QVERIFY(style.BandedStyleCurrent.banded);
    // One choice sets both the plain and the banded sheet but is announced once. Row 0 expects
    // this too, so choosing 0 on a fresh object must also signal.
    QCOMPARE(changed.count(), 1);
}

void TstDataStyle::outOfRangeChangesNothing_data()
{
    QTest::addColumn<int>("number");
    // -1 and 25 lie directly outside the valid range, where an off-by-one check would slip.
    QTest::newRow("-1") << -1;
    QTest::newRow("25") << 25;
    QTest::newRow("large") << 1000;
}

void TstDataStyle::outOfRangeChangesNothing()
{
    QFETCH(int, number);
    TDataStyle style;
    // Starting from sheet 7 makes a silent fallback to another sheet visible. The spy comes after
    // this call, so this signal is not counted.
    style.SelectGridStyleSheet(7);
    QSignalSpy changed(&style, &TDataStyle::gridStyleChanged);
    style.SelectGridStyleSheet(number);
    QCOMPARE(style.StyleCurrent, TDataStyle::tableViewSheets()[7]);
    QCOMPARE(style.BandedStyleCurrent, TDataStyle::bandedSheets()[7]);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(TDataStyle::gridStyleCaption(number), QString());
}

void TstDataStyle::sheetsAreDistinctAndReadable()
{
    QSet<QString> names, captions;
    for (int i = 0; i < TDataStyle::GridStyleSheetCount; ++i) {
        const GridStyleSheet& sheet = TDataStyle::tableViewSheets()[i];
        const GridStyleSheet& banded = TDataStyle::bandedSheets()[i];
        names << sheet.name << banded.name;
        captions << sheet.caption;
        QCOMPARE(banded.caption, sheet.caption);
        // Names and captions were collected above, so sheet 20 still counts in the totals below;
        // only its colour checks are skipped.
        if (i == 20)
            continue; // the system's palette
        QVERIFY2(sheet.content.isValid() && sheet.selection.isValid(), qPrintable(sheet.name));
        // Text must stand out from its ground.
        QVERIFY2(qAbs(sheet.content.lightness() - sheet.contentText.lightness()) > 100, qPrintable(sheet.name));
        // Lightness runs from 0 to 255. Selected text needs a difference of at least 61, less than
        // the 101 asked of ordinary text.
        QVERIFY2(qAbs(sheet.selection.lightness() - sheet.selectionText.lightness()) > 60, qPrintable(sheet.name));
        QVERIFY2(banded.bandHeader.isValid() && banded.bandHeader != banded.header, qPrintable(banded.name));
    }
    // A set drops duplicates: with 25 sheets it must hold 50 names, and one name shared by a plain
    // and a banded sheet would leave 49.
    QCOMPARE(names.size(), 2 * TDataStyle::GridStyleSheetCount);
    QCOMPARE(captions.size(), TDataStyle::GridStyleSheetCount);
    QVERIFY(TDataStyle::tableViewSheets()[8].fontPointSize > 0); // Pumpkin (large)
    QVERIFY(TDataStyle::tableViewSheets()[12].fontPointSize > 0); // Rose (large)
    QCOMPARE(TDataStyle::tableViewSheets()[11].fontPointSize, 0); // Rose
    for (const GridStyleSheet& large : TDataStyle::largeBandedSheets()) {
        QVERIFY(large.fontPointSize > 0);
        QVERIFY(!names.contains(large.name));
    }
}

void TstDataStyle::settingColours_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("back");
    QTest::newRow("blue") << 16711680 << QColor(0, 0, 255) << 16711680;
    // Blue sits in the high byte and red in the low one: 15780518 is 0xF0CAA6, so blue is F0,
    // green CA and red A6.
    QTest::newRow("light sky blue") << 15780518 << QColor(0xA6, 0xCA, 0xF0) << 15780518;
    QTest::newRow("red") << 255 << QColor(255, 0, 0) << 255;
    QTest::newRow("system colour") << -1 << QColor() << -1;
    // The cast gives a negative int. Like -1 it becomes an invalid colour, and it comes back as
    // -1, so the original number does not survive the round trip.
    QTest::newRow("named system colour") << int(0x80000005u) << QColor() << -1;
}

void TstDataStyle::settingColours()
{
    QFETCH(int, setting);
    QTEST(TDataStyle::colorFromSetting(setting), "colour");
    QTEST(TDataStyle::settingFromColor(TDataStyle::colorFromSetting(setting)), "back");
}

void TstDataStyle::editStyles()
{
    TDataStyle style;
    QCOMPARE(style.objectName(), QStringLiteral("DataStyle"));
    QCOMPARE(style.EditStyle.fontFamily, QStringLiteral("Tahoma"));
    QVERIFY(style.EditStyle.bold);
    QVERIFY(!style.ChkStyle.bold);
    QCOMPARE(style.EditStyle.borderColor, QColor(0, 0, 255));
    QCOMPARE(style.HintStyle.cornerRadius, 5);

    ProgramSettings settings;
    settings.editShadow = true;
    settings.editBorderStyle = 1;
    QSignalSpy changed(&style, &TDataStyle::editStyleChanged);
    style.applyEditSettings(settings);
    QCOMPARE(changed.count(), 1);
    ProgramSettings back;
    // Set to false first, so the true found below can only come from storeEditSettings.
    back.editShadow = false;
    style.storeEditSettings(back);
    QCOMPARE(back.editShadow, true);
    QCOMPARE(back.editBorderStyle, 1);
    QCOMPARE(back.editBackgroundColor, -1);
}

// This main creates a QCoreApplication, so the tests run without a display. The moc file is
// included below it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstDataStyle)
#include "tst_datastyle.moc"
