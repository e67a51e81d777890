// Speed of the sale screen's item code drop-down over the items table (KvelItm, 146 fields; BenchItems)
// on SQLite or the server, read as the sale screen reads it (the store's items in code order: the range of
// the store on the index by store and code).
// Goal: each keystroke, the list opened at the typed code and the choice under 0.3 s.
#include "BenchItems.h"
#include "Database.h"
#include "GridCellEditors.h"
#include "GridModel.h"
#include "ItemTables.h"
#include "Table.h"
#include "TableCursorSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>
#include <cstdio>

namespace {

void report(const char* what, qint64 ns, double goalSeconds)
{
    const double s = double(ns) / 1e9;
    std::printf("%-40s %8.3f s   (goal %.1f s) %s\n", what, s, goalSeconds, s <= goalSeconds ? "ok" : "SLOW");
}

void settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qint64 rows = 1000000;
    bool pg = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--pg")
            pg = true;
        else
            rows = QByteArray(argv[i]).toLongLong();
    }
    BenchItems bench = OpenBenchItems(rows, pg);
    std::printf("engine %s, %lld items\n", pg ? "PostgreSQL" : "SQLite", qlonglong(rows));
    const QString Code = QString::fromLatin1(KvelItm::Code);

    QElapsedTimer timer;
    timer.start();
    Table table(bench.db.get());
    table.setTableName(QString::fromLatin1(KvelItm::TableName));
    table.setIndexName(QString::fromLatin1(KvelItm::ByStore));
    table.open();
    table.setRange({ 0 }, { 0 });
    TableCursorSource source(&table);
    auto lookup = std::make_shared<GridLookup>(GridLookup {
        .list = &source,
        .textField = Code,
        .keyField = Code,
        .lineField = Code,
        .columns = { GridColumn { .field = Code, .caption = QStringLiteral("Item Code"), .width = 110 },
            GridColumn { .field = KvelItm::Description1, .caption = QStringLiteral("Description"), .width = 200 },
            GridColumn { .field = KvelItm::QtyOnHand, .caption = QStringLiteral("On Hand"), .type = FieldType::Double, .width = 70 },
            GridColumn { .field = KvelItm::RegularPrice, .caption = QStringLiteral("Regular Price"), .type = FieldType::Currency, .width = 100 } },
        .dropDownWidth = 500,
    });
    const GridColumn column { .field = Code, .editable = true, .upperCase = true, .maxLength = 15, .lookup = lookup };
    GridLookupEdit box(lookup, column);
    box.resize(120, 24);
    box.show();
    settle();
    report("the box ready over the items", timer.nsecsElapsed(), 0.3);

    const QString code = BenchItemCode(rows / 2);
    qint64 slowest = 0;
    box.lineEdit()->setFocus();
    for (QChar ch : code) {
        QElapsedTimer key;
        key.start();
        QTest::keyClick(box.lineEdit(), ch.toLatin1());
        settle();
        slowest = std::max(slowest, key.nsecsElapsed());
    }
    report("typing the code, slowest keystroke", slowest, 0.3);

    timer.restart();
    QTest::keyClick(box.lineEdit(), Qt::Key_F4);
    settle();
    box.listView()->viewport()->grab();
    report("list opened at the typed code", timer.nsecsElapsed(), 0.3);
    std::printf("  typed %s, the list on %s (row %d of the %d rows it holds)\n", qPrintable(code),
        qPrintable(box.listView()->currentIndex().data().toString()), box.listView()->currentIndex().row(),
        box.listView()->model()->rowCount());

    timer.restart();
    QTest::keyClick(box.listView(), Qt::Key_Return);
    settle();
    report("code chosen", timer.nsecsElapsed(), 0.3);
    std::printf("  chosen %s\n", qPrintable(box.key().toString()));

    // A code typed and stood for without the list: what Enter in the cell checks.
    timer.restart();
    const bool has = box.listHas(code);
    report("typed code checked against the list", timer.nsecsElapsed(), 0.3);
    std::printf("  %s %s\n", qPrintable(code), has ? "found" : "NOT FOUND");
    return 0;
}
