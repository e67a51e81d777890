// Printer selection by name among real print queues: a private CUPS scheduler with three queues, the
// middle one its default. Skipped where cupsd is not installed. A process of its own, because the CUPS
// client keeps the first server it finds.
#include "PrinterSetup.h"
#include "PrivateCupsd.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtTest>

class TstPrinterSelect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void selectByName_data();
    void selectByName();

private:
    PrivateCupsd m_cups;
};

void TstPrinterSelect::initTestCase()
{
    bool skip = false;
    const QString failure = m_cups.start({ { .name = "Labels", .deviceUri = "file:/dev/null" },
                                             { .name = "Office", .deviceUri = "file:/dev/null", .isDefault = true },
                                             { .name = "Reports", .deviceUri = "file:/dev/null" } },
        &skip);
    if (skip)
        QSKIP(qPrintable(failure));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_COMPARE_WITH_TIMEOUT(QPrinterInfo::availablePrinterNames().size(), 3, 10000);
}

void TstPrinterSelect::selectByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selected");
    QTest::newRow("installed") << "Reports"
                               << "Reports";
    QTest::newRow("another") << "Labels"
                             << "Labels";
    QTest::newRow("not installed: the default") << "Gone Printer"
                                                << "Office";
}

void TstPrinterSelect::selectByName()
{
    QFETCH(QString, name);
    QFETCH(QString, selected);
    const int index = SelectPrinter(name);
    QCOMPARE(Printer().printerName(), selected);
    QCOMPARE(index, QPrinterInfo::availablePrinterNames().indexOf(selected));
    QVERIFY(index >= 0);
    QCOMPARE(Printer().pageLayout().orientation(), QPageLayout::Portrait);
    // An empty name keeps the selection.
    QCOMPARE(SelectPrinter(QString()), -1);
    QCOMPARE(Printer().printerName(), selected);
}

QTEST_MAIN(TstPrinterSelect)
#include "tst_printerselect.moc"
