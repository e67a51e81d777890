// The label stock catalogue against its data file, read here independently of the build step that
// compiles it in, and against reference rows written out by hand; look-up by position and name.
#include "LabelStockCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cmath>
#include "TestTools.h"

namespace {

// The path comes back whether or not the file is there; a missing copy shows up later, when
// readAll gives nothing and the tests stop on that.
QString projectCopy()
{
    return TestTools::sourcePath("/labels/stock/label-stocks.tsv");
}

// The catalogue's data file kept beside the project: a "shared/data" folder next to the source tree or
// next to one of the folders above it (a work tree of the clone sits a level or two further down),
// or empty when there is none.
QString sharedCopy()
{
    QDir dir(TestTools::sourcePath());
    // The step up comes before the look, so the source tree itself is not searched, only the
    // folders one, two and three levels above it. The nearest hit wins, and the loop ends early
    // when there is no folder further up.
    for (int up = 0; up < 3 && dir.cdUp(); ++up) {
        const QString candidate = dir.filePath(QStringLiteral("shared/data/label-stocks.tsv"));
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

// A file that cannot be opened and a file without content both give an empty array. Callers have
// to check for that before they compare, since two unreadable files would otherwise count as
// equal.
QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// "6.98" -> "69.8", "-30.16" -> "-301.6", "0" -> "0": the decimal point moved one place by text alone.
QString timesTen(const QString& centimetres)
{
    // Working on the text avoids the rounding that a multiplication of the parsed number by ten
    // can bring in, which matters because the millimetres are compared with == and no tolerance.
    QString digits = centimetres;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    whole += fraction.isEmpty() ? QStringLiteral("0") : fraction.left(1);
    fraction = fraction.mid(1);
    return (negative ? QStringLiteral("-") : QString()) + whole
        + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
}

// The order is a contract: entry c stands for column c + 2 of the data file and for entry c of the
// "cm" lists in referenceRows_data. Moving a member here without moving it there compares the
// wrong lengths.
const StockLength LabelStock::*const Lengths[] = {
    &LabelStock::paperWidth,    &LabelStock::paperHeight,     &LabelStock::leftMargin,
    &LabelStock::topMargin,     &LabelStock::rightMargin,     &LabelStock::bottomMargin,
    &LabelStock::labelWidth,    &LabelStock::labelHeight,     &LabelStock::horizontalGap,
    &LabelStock::verticalGap,   &LabelStock::horizontalPitch, &LabelStock::verticalPitch,
};

} // namespace

// Three kinds of check support each other. The full comparison runs over every row of both copies
// of the file, the byte comparison ties the copies together, and the hand-written rows would catch
// a mistake that the file and the catalogue share. The look-up tests then work on names and
// positions from that same list.
class TstLabelStock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueEqualsFile_data();
    void catalogueEqualsFile();
    void projectCopyIsByteIdentical();
    void referenceRows_data();
    void referenceRows();
    void inchMarksKept();
    void lookUp_data();
    void lookUp();
    void positionsOutsideTheList();
};

void TstLabelStock::catalogueEqualsFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("project copy") << projectCopy();
    // An empty name fails the row: the shared file is looked for, never left out.
    QTest::newRow("shared data file") << sharedCopy();
}

void TstLabelStock::catalogueEqualsFile()
{
    QFETCH(QString, fileName);
    QVERIFY2(!fileName.isEmpty(), qPrintable(QStringLiteral("no shared/data/label-stocks.tsv beside the source tree %1 or above it").arg(TestTools::sourcePath())));
    const QByteArray bytes = readAll(fileName);
    QVERIFY2(!bytes.isEmpty(), qPrintable(fileName));
    // Checked before the last byte is cut off: without a final newline, chopped(1) would take a
    // character of the last row. With it, the cut keeps split from adding an empty line at the
    // end.
    QVERIFY(bytes.endsWith('\n'));
    const QStringList lines = QString::fromUtf8(bytes.chopped(1)).split(QLatin1Char('\n'));
    // The extra line is the heading, which the loop passes over by reading lines[i + 1] for
    // position i.
    QCOMPARE(lines.size(), LabelStockCount + 1);
    QCOMPARE(int(LabelStocks().size()), LabelStockCount);

    for (int i = 0; i < LabelStockCount; ++i) {
        const QStringList f = lines[i + 1].split(QLatin1Char('\t'));
        // Position, name, twelve lengths, columns, rows and a remark make 17 fields. The check has
        // to come first, because the fields are then indexed up to f[16].
        QCOMPARE(f.size(), 17);
        const LabelStock& stock = LabelStocks()[size_t(i)];
        const QByteArray where = QByteArray::number(i) + ' ' + f[1].toUtf8();
        QCOMPARE(f[0].toInt(), i);
        QVERIFY2(stock.displayName() == f[1], where.constData());
        for (int c = 0; c < 12; ++c) {
            const StockLength length = stock.*Lengths[c];
            bool ok = false;
            // The comparison runs before "&& ok" is read, so ok already tells whether the field
            // was a number. Text that is no number parses as 0 and would otherwise pass for a
            // length of 0.
            QVERIFY2(length.centimetres() == f[c + 2].toDouble(&ok) && ok, QByteArray(where + " column " + QByteArray::number(c + 2)).constData());
            QVERIFY2(length.millimetres() == timesTen(f[c + 2]).toDouble(&ok) && ok,
                     QByteArray(where + " millimetres of " + f[c + 2].toUtf8()).constData());
        }
        QVERIFY2(stock.columns == f[14].toInt() && stock.rows == f[15].toInt(), where);
        QVERIFY2(stock.estimate == f[16].startsWith(QLatin1String("estimate:")), where);
    }
}

void TstLabelStock::projectCopyIsByteIdentical()
{
    const QString shared = sharedCopy();
    // Both sides are shown to hold something first, or two failed reads would pass as identical.
    QVERIFY(!readAll(projectCopy()).isEmpty());
    QVERIFY2(!shared.isEmpty(), qPrintable(QStringLiteral("no shared/data/label-stocks.tsv beside the source tree %1 or above it").arg(TestTools::sourcePath())));
    QCOMPARE(readAll(projectCopy()), readAll(shared));
}

void TstLabelStock::referenceRows_data()
{
    // Centimetres: paper W, H; left, top, right, bottom margin; label W, H; gaps H, V; pitches H, V.
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<double>>("cm");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    using L = QList<double>;
    QTest::newRow("Bow Label") << 0 << L{5.6, 1.27, 0.26, 0, 0.26, 0.23, 5.08, 1.04, 0, 0, 5.08, 1.04} << 1 << 1;
    QTest::newRow("Tail Label") << 1 << L{8.6, 1.27, 0.3, 0, 2.71, 0.27, 5.59, 1.0, 0, 0, 5.59, 1.27} << 1 << 1;
    // The numbers fit together: 6.67 label and 0.31 gap give the 6.98 pitch, and 0.48 + 2 x 6.98 +
    // 6.67 + 0.48 gives the paper width of 21.59.
    QTest::newRow("5160=Address") << 15 << L{21.59, 27.94, 0.48, 1.27, 0.48, 1.27, 6.67, 2.54, 0.31, 0, 6.98, 2.54}
                                  << 3 << 10;
    QTest::newRow("L7160=Address") << 165 << L{21.01, 29.69, 0.72, 1.59, 0.74, 1.43, 6.35, 3.81, 0.25, 0, 6.6, 3.81}
                                   << 3 << 7;
    QTest::newRow("ML-0100=Full Sheet") << 264 << L{21.59, 27.94, 0, 0, 0, 0, 21.59, 27.94, 0, 0, 21.59, 27.94} << 1
                                        << 1;
    QTest::newRow("4609=Price Marking") << 359 << L{22.6, 0, 1.27, 0, 1.28, -30.16, 3.81, 0.95, 0.25, 0.32, 4.06, 1.27}
                                        << 5 << 1;
    // The label is wider than the paper here, so the right margin is negative: 11.0 - 22.0 =
    // -11.0. Such values have to come through with their sign.
    QTest::newRow("Env DL=Envelope") << 391 << L{11.0, 22.0, 0, 0, -11.0, 11.0, 22.0, 11.0, 0, 0, 22.0, 11.0} << 1 << 1;
}

void TstLabelStock::referenceRows()
{
    QFETCH(int, index);
    QFETCH(QList<double>, cm);
    QFETCH(int, columns);
    QFETCH(int, rows);
    // The row's tag doubles as the expected name, so a tag must be spelt exactly as the catalogue
    // lists it.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QCOMPARE(FindLabelStock(name), index);
    const LabelStock* stock = LabelStockAt(index);
    QVERIFY(stock);
    QCOMPARE(stock->displayName(), name);
    for (int c = 0; c < 12; ++c)
        QCOMPARE(stock->*Lengths[c], StockLength{int(std::lround(cm[c] * 10000))});
    QCOMPARE(stock->columns, columns);
    QCOMPARE(stock->rows, rows);
    QVERIFY(!stock->estimate);
}

void TstLabelStock::inchMarksKept()
{
    QStringList withInchMark;
    for (const LabelStock& stock : LabelStocks()) {
        // The whole catalogue is searched and hits are kept in list order, so a lost mark, an
        // additional one or a changed order each fail the comparison below.
        if (stock.name.find('"') != std::string_view::npos)
            withInchMark << stock.displayName();
    }
    QCOMPARE(withInchMark, (QStringList{
                               QStringLiteral("Ready Index Spine 1\"=Tabs"),
                               QStringLiteral("Ready Index Spine 1 1/2\"=Tabs"),
                               QStringLiteral("Ready Index Spine 2\"=Tabs"),
                               QStringLiteral("Ready Index Spine 3\"=Tabs"),
                               QStringLiteral("Self Adhesive Tab 1\"=Tabs"),
                               QStringLiteral("Self Adhesive Tab 1 1/2\"=Tabs"),
                               QStringLiteral("Self Adhesive Tab 2\"=Tabs"),
                               QStringLiteral("TitleFrames Spine 1\"=Tabs"),
                               QStringLiteral("TitleFrames Spine 1 1/2\"=Tabs"),
                           }));
    QCOMPARE(FindLabelStock(u"ready index spine 1\"=tabs"), 147);
}

void TstLabelStock::lookUp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("index");
    QTest::newRow("as listed") << "5160=Address" << 15;
    QTest::newRow("lower case") << "5160=address" << 15;
    QTest::newRow("upper case") << "ENV MONARCH=ENVELOPE" << 401;
    QTest::newRow("first") << "bow label" << 0;
    QTest::newRow("apostrophe") << "6460=remove'em" << 99;
    // Case is ignored but the whole name has to match: a beginning, a trailing blank or an empty
    // text gives -1, not the nearest entry.
    QTest::newRow("start of a name only") << "5160" << -1;
    QTest::newRow("trailing blank") << "5160=Address " << -1;
    QTest::newRow("empty") << "" << -1;
}

void TstLabelStock::lookUp()
{
    QFETCH(QString, typed);
    QFETCH(int, index);
    QCOMPARE(FindLabelStock(typed), index);
    // Rows that expect -1 stop here, as there is no stock to read a name from.
    if (index >= 0)
        QCOMPARE(LabelStockAt(index)->displayName().toLower(), typed.toLower());
}

void TstLabelStock::positionsOutsideTheList()
{
    // Valid positions run from 0 to LabelStockCount - 1; one step outside at either end gives a
    // null pointer, which callers can test for.
    QVERIFY(!LabelStockAt(-1));
    QVERIFY(!LabelStockAt(LabelStockCount));
    QCOMPARE(LabelStockAt(LabelStockCount - 1)->displayName(), QStringLiteral("Env Monarch=Envelope"));
}

QTEST_GUILESS_MAIN(TstLabelStock)
#include "tst_labelstock.moc"
