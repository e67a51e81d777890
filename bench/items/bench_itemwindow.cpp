// Speed of the item window over a large item table. Goals at 1,000,000 items on SQLite: the first
// screen and a type-ahead keystroke under 0.3 s each, a move under 20 ms, "Next" and a save under
// 0.1 s. The bare grid's first screen and type-ahead over the same table are measured in the same run.
// Usage: bench_itemwindow [rows] [--pg] [--moves N] (N single moves, 20 unless told; more of them make a
// profile of the moves).
#include "Database.h"
#include "FormUtils.h"
#include "ItemFileLogic.h"
#include "ItemTables.h"
#include "SettingsTables.h"
#include "TDBNavigator.h"
#include "TData.h"
#include "TDataStyle.h"
#include "TItemForm.h"
#include "TMaskEdit.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TableInfo.h"
#include "TdSearchEdit.h"
#include "TdcxGrid.h"
#include "LoginTables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

// categoryCode has codes for exactly this many categories, ten letters times a hundred numbers. A
// larger count would run past "J" and break that pattern.
constexpr int Categories = 1000;

// Category n: three characters, "A00" to "J99".
QString categoryCode(int n)
{
    // For example n = 333 gives 333 / 100 = 3, so "D", and 333 % 100 = 33, so "D33". The padding
    // to two digits keeps the code at three characters, which the left(3) calls rely on.
    return QChar(u'A' + n / 100) + QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
}

// Item i (0-based) of rows: its category and its number in it, six digits.
QString itemCode(qint64 i, qint64 rows)
{
    // Rounded up, so that i / perCategory stays below Categories for every i below rows. With
    // 1,500 rows it is 2, and only the first 750 categories get items.
    const qint64 perCategory = (rows + Categories - 1) / Categories;
    // With 1,000,000 rows there are 1,000 items per category, so item 333,333 is "D33" and number
    // 333: "D33000333". The zero padding makes the order of the codes as text the same as the
    // order of i, so rows / 2 is the middle of the list.
    return categoryCode(int(i / perCategory)) + QStringLiteral("%1").arg(i % perCategory, 6, 10, QLatin1Char('0'));
}

// A goalSeconds of 0 prints the time alone. A time equal to its goal still counts as "ok".
void report(const char* what, qint64 ns, double goalSeconds = 0)
{
    const double s = double(ns) / 1e9;
    if (goalSeconds > 0)
        std::printf("%-44s %9.4f s   (goal %.2f s) %s\n", what, s, goalSeconds, s <= goalSeconds ? "ok" : "SLOW");
    else
        std::printf("%-44s %9.4f s\n", what, s);
}

// Handles the waiting events and then what those have posted, so that a grab or a clock reading
// after it includes the work the action left to the event loop.
void settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents();
}

// Runs one statement on the database's own connection, and so inside a transaction begun there. A
// failure is printed and returned; the caller decides whether to go on.
bool exec(Database& db, const QString& sql)
{
    QSqlQuery q(db.connection());
    if (q.exec(sql))
        return true;
    // Cut to 200 characters because an INSERT from fill carries up to 1,000 rows of literals,
    // which would bury the error text.
    std::fprintf(stderr, "%s\n  %s\n", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
    return false;
}

// Every table of the program, the defaults record, one user with every right, the categories and the
// items, written in blocks of literal rows (generated here, never typed by anybody).
bool fill(TData& data, qint64 rows)
{
    Database& db = *data.dbKvel;
    // The name is passed with its length, so it need not end in a zero. Tables already there are
    // left as they are.
    for (const TnxcgTableInfo& info : TableInfo)
        if (!db.tableExists(QString::fromLatin1(info.tableName.data(), qsizetype(info.tableName.size()))))
            db.createTable(info.build());
    QElapsedTimer t;
    t.start();
    // One transaction spans the records and all the blocks. Without it each INSERT would be
    // committed on its own, which makes filling a large table much slower. The early returns below
    // leave before the commit.
    db.startTransaction();
    Table& defaults = *data.DefFile;
    defaults.open();
    defaults.append();
    // The two lengths describe the codes itemCode builds: three characters of category and six
    // digits make nine.
    defaults.setValue(KvelDef::CatLength, 3);
    defaults.setValue(KvelDef::ItemLength, 9);
    // The highest barcode number the items below get: the last n is rows - 1, and 10000000 + n + 1
    // is then 10000000 + rows. main puts this same value back at its end.
    defaults.setValue(KvelDef::LastBarcodeNo, 10000000 + rows);
    defaults.post();
    Table& users = *data.UsrFile;
    users.open();
    users.append();
    users.setValue(QStringLiteral("UserName"), QStringLiteral("Bench"));
    // The rights are not named one by one: every Boolean field in the table's dictionary is
    // switched on, so a field added there is covered too.
    for (const FieldDef& f : users.dictionary().fields)
        if (f.type == FieldType::Boolean)
            users.setValue(f.name, true);
    users.post();
    QStringList values;
    for (int c = 0; c < Categories; ++c)
        values << QStringLiteral("('%1','Category %2')").arg(categoryCode(c)).arg(c);
    if (!exec(db, QStringLiteral("INSERT INTO \"KvelCat\" (\"Code\",\"Description1\") VALUES ") + values.join(u',')))
        return false;
    // Rows per INSERT. The inner loop's bound cuts the last block short: 2,500 rows go out as
    // 1,000, 1,000 and 500.
    constexpr int Block = 1000;
    for (qint64 from = 0; from < rows; from += Block) {
        values.clear();
        for (qint64 i = from; i < std::min(rows, from + Block); ++i) {
            // 7919 is prime, so each n comes up exactly once as long as rows is not a multiple of
            // it. With 1,000,000 rows, i = 1 gives 7919 and i = 127 gives 1,005,713 % 1,000,000 =
            // 5713.
            const qint64 n = (i * 7919) % rows; // rows written in an order unlike the codes'
            const QString code = itemCode(n, rows);
            // The values stand in the order of the column list in the INSERT below, so change both
            // together. The price is in ten-thousandths: n = 0 gives 9900, which is 0.99, and n =
            // 9999 gives 1,009,800, which is 100.98.
            values << QStringLiteral("('%1',0,'Item %2 hardware','Size %3','%4',%5,%6,%7,'%8',TRUE,0)")
                          .arg(code)
                          .arg(n)
                          .arg(n % 12)
                          .arg(code.left(3))
                          .arg((n % 10000) * 100 + 9900)
                          .arg(n % 50)
                          .arg(10000000 + n + 1)
                          .arg(10000000 + n + 1);
        }
        if (!exec(db, QStringLiteral("INSERT INTO \"KvelItm\" (\"Code\",\"StoreNo\",\"Description1\",\"Description2\","
                                     "\"Category1\",\"RegularPrice\",\"QtyOnHand\",\"BarcodeVal\",\"Barcode\","
                                     "\"Active\",\"Type\") VALUES ")
                + values.join(u',')))
            return false;
    }
    db.commit();
    // PostgreSQL plans its queries from statistics, and a table just filled may have none yet. A
    // failure here is printed but does not stop the run.
    if (db.engine() == DatabaseEngine::PostgreSQL)
        exec(db, QStringLiteral("ANALYZE"));
    std::printf("  written in %.1f s\n", double(t.elapsed()) / 1000);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin as it is constructed. A
    // platform set by the caller is kept.
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Line buffering lets each result appear as soon as it is measured, also when the output goes
    // to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qint64 rows = 1000000;
    bool pg = false;
    int moves = 20;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--pg")
            pg = true;
        else if (QByteArray(argv[i]) == "--moves" && i + 1 < argc)
            moves = std::max(1, QByteArray(argv[++i]).toInt());
        else
            rows = QByteArray(argv[i]).toLongLong();
    }
    // The settings files go to a folder that is removed at the end, so a run starts without
    // settings left by an earlier one. It has to outlive the window.
    QTemporaryDir home;
    ProgramFolder = home.path() + QLatin1Char('/');
    GridSettingsFile = home.filePath(QStringLiteral("KvelGrid.ini"));
    TDataStyle style;
    style.FormStore = FormStore(home.filePath(QStringLiteral("KvelStore.ini")));

    TData data;
    if (pg) {
        data.connect(ConnectionSpec::server(qEnvironmentVariable("KVEL_PG_HOST"),
            quint16(qEnvironmentVariableIntValue("KVEL_PG_PORT")), QStringLiteral("KLBL")));
    } else {
        // The row count is part of the folder's name, so a later run of the same size finds its
        // items already written and another size gets its own database.
        const QString folder = QStringLiteral("/tmp/kvel-bench-items-%1").arg(rows);
        QDir().mkpath(folder);
        data.connect(ConnectionSpec::embedded(folder));
    }
    // Only the table's presence is checked, not how many rows it has. On the server, rows must be
    // the number it was filled with, since the codes looked for below are computed from it.
    if (!data.dbKvel->tableExists(QLatin1String(KvelItm::TableName))) {
        std::printf("Writing %lld items in %d categories ...\n", rows, Categories);
        if (!fill(data, rows))
            return 1;
    }
    // After fill both tables are already open; on a database from an earlier run they may not be.
    for (Table* t : { data.DefFile, data.UsrFile })
        if (!t->active())
            t->open();
    data.DefFile->first();
    data.UsrFile->first();
    std::printf("engine %s, %lld items\n", pg ? "PostgreSQL" : "SQLite", rows);
    // With 1,000,000 rows this is "F00000000". It is typed into both grids, and its first three
    // characters are the prefix for the new item.
    const QString middle = itemCode(rows / 2, rows);

    // The bare grid over the same table, as bench_grid measures it.
    qint64 gridOpen = 0, gridKey = 0;
    {
        // The inner block destroys grid, source and table, in that order, before the item window
        // is built. Only the two times outlive it, for the ratios.
        Table table(data.dbKvel.get());
        table.setTableName(QLatin1String(KvelItm::TableName));
        table.setIndexName(QLatin1String(KvelItm::ByItemCode));
        TableCursorSource source(&table);
        TdcxGrid grid;
        grid.resize(900, 600);
        const QList<GridColumn> columns {
            { .field = "Code", .caption = "Item Code", .type = FieldType::ShortString, .width = 100 },
            { .field = "Description1", .caption = "Description", .type = FieldType::ShortString, .width = 300 },
            { .field = "RegularPrice", .caption = "Price", .type = FieldType::Currency, .width = 80 },
            { .field = "QtyOnHand", .caption = "Quantity", .type = FieldType::Double, .width = 80 },
        };
        QElapsedTimer timer;
        timer.start();
        table.open();
        grid.setSource(&source, columns);
        grid.show();
        settle();
        // Painting into a pixmap forces the drawing to happen within the time measured, even on
        // the offscreen platform.
        grid.viewport()->grab();
        gridOpen = timer.nsecsElapsed();
        report("bare grid: first screen", gridOpen, 0.3);
        for (QChar ch : middle) {
            timer.restart();
            QTest::keyClick(&grid, ch.toLatin1());
            settle();
            grid.viewport()->grab();
            gridKey = std::max(gridKey, timer.nsecsElapsed());
        }
        report("bare grid: type-ahead, slowest keystroke", gridKey, 0.3);
        std::printf("  landed on %s\n", qPrintable(table.value(QStringLiteral("Code")).toString()));
    }

    // A main window, so that a save's refresh broadcast reaches the item window as in the program.
    QWidget mainForm;
    SetMainForm(&mainForm);

    QElapsedTimer timer;
    timer.start();
    auto logic = std::make_unique<ItemFileLogic>(
        data, ItemFileContext { .variant = 4, .rights = ItemUserRights::all(), .userName = QStringLiteral("Bench") });
    logic->open();
    // The form takes over the logic, and the local pointer is empty from here on; it is reached
    // through form->logic().
    auto* form = new TItemForm(std::move(logic));
    form->resize(1200, 800);
    form->show();
    settle();
    form->grab();
    const qint64 open = timer.nsecsElapsed();
    report("item window: open to the first screen", open, 0.3);
    // The lower bound of 1 ns keeps the ratio from dividing by zero.
    std::printf("  ratio to the bare grid's first screen: %.2f\n", double(open) / double(std::max<qint64>(gridOpen, 1)));

    ItemFileLogic& file = form->logic();
    // Found by object name, as are the search box and the code field below. findChild gives null
    // when the name in the window differs, so a rename there has to be followed here.
    auto* grid = form->findChild<TdcxGrid*>(QStringLiteral("ItmGrid"));
    grid->setFocus();
    qint64 slowest = 0;
    for (QChar ch : middle) {
        timer.restart();
        QTest::keyClick(grid, ch.toLatin1());
        settle();
        form->grab();
        slowest = std::max(slowest, timer.nsecsElapsed());
    }
    report("item window: type-ahead, slowest keystroke", slowest, 0.3);
    std::printf("  landed on %s; ratio to the bare grid's: %.2f\n", qPrintable(file.value(KvelItm::Code).toString()),
        double(slowest) / double(std::max<qint64>(gridKey, 1)));

    auto* search = form->findChild<TdSearchEdit*>(QStringLiteral("dSearchEdit1"));
    const QString sought = itemCode(rows / 3, rows);
    timer.restart();
    search->setText(sought);
    search->Search();
    settle();
    form->grab();
    report("item window: search box", timer.nsecsElapsed(), 0.3);
    std::printf("  found %s\n", qPrintable(file.value(KvelItm::Code).toString()));

    // A move: the cursor and everything the window shows of the item, then the window painted again.
    const int Moves = moves;
    qint64 slowestMove = 0, allMoves = 0, allPaints = 0, allClicks = 0;
    for (int i = 0; i < Moves; ++i) {
        timer.restart();
        // Every fourth move goes back, so both directions are measured: 20 moves are 15 forward
        // and 5 back, ending ten rows further on.
        form->navigator()->click(i % 4 == 3 ? TDBNavigator::Button::Prior : TDBNavigator::Button::Next);
        // One clock is read three times per move. With readings of 3, 5 and 9 ms, the click counts
        // 3, the painting 9 - 5 = 4, and the event loop between them the remaining 2.
        const qint64 clicked = timer.nsecsElapsed();
        settle();
        const qint64 moved = timer.nsecsElapsed();
        form->grab();
        const qint64 ns = timer.nsecsElapsed();
        slowestMove = std::max(slowestMove, ns);
        allMoves += ns;
        allClicks += clicked;
        allPaints += ns - moved;
    }
    report("item window: single move, average", allMoves / Moves, 0.02);
    report("  of which the move and the window following", allClicks / Moves);
    report("  of which the screen updated (changed parts)", (allMoves - allClicks - allPaints) / Moves);
    report("  of which painting the whole window again", allPaints / Moves);
    report("item window: single move, slowest", slowestMove, 0.02);

    // A new item: "Next" on a category's prefix, then the save.
    form->navigator()->click(TDBNavigator::Button::Insert);
    settle();
    auto* code = form->findChild<TMaskEdit*>(QStringLiteral("ItemCode"));
    const QString prefix = middle.left(3);
    code->setValue(prefix);
    timer.restart();
    form->ItemCodeButtonClick();
    settle();
    report("item window: \"Next\"", timer.nsecsElapsed(), 0.1);
    std::printf("  proposed %s\n", qPrintable(file.value(KvelItm::Code).toString()));
    file.setFieldValue(KvelItm::Description1, QStringLiteral("Bench item"));
    timer.restart();
    const bool saved = form->navigator()->click(TDBNavigator::Button::Post);
    // Read before the events are handled, so that the post can be told apart from the refresh and
    // painting that follow it.
    const qint64 posted = timer.nsecsElapsed();
    settle();
    form->grab();
    report("item window: save of a new item", timer.nsecsElapsed(), 0.1);
    report("  of which the post itself (transaction, list)", posted);
    std::printf("  %s %s, barcode %s\n", saved ? "saved" : "NOT saved", qPrintable(file.value(KvelItm::Code).toString()),
        qPrintable(file.value(KvelItm::Barcode).toString()));
    // The item just saved is edited again, so this post updates a row where the one before
    // inserted it.
    file.setFieldValue(KvelItm::Description2, QStringLiteral("changed"));
    timer.restart();
    form->navigator()->click(TDBNavigator::Button::Post);
    settle();
    report("item window: save of a change", timer.nsecsElapsed(), 0.1);

    // Leaves the database as it was for the next run.
    const QString added = file.value(KvelItm::Code).toString();
    delete form;
    SetMainForm(nullptr);
    exec(*data.dbKvel, QStringLiteral("DELETE FROM \"KvelItm\" WHERE \"Code\" = '%1'").arg(added));
    // Taking back the barcode number along with the item lets the next run start from the same
    // state as this one.
    exec(*data.dbKvel, QStringLiteral("UPDATE \"KvelDef\" SET \"LastBarcodeNo\" = %1").arg(10000000 + rows));
    return 0;
}
