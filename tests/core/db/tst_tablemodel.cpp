// The grid model over a cursor: rows in the cursor's order read by blocks, only the columns shown,
// ranges and column sorts done by the cursor, and a reset whenever the rows change.
#include "TableFixture.h"
#include "TableModel.h"

#include <QSignalSpy>

namespace {

// One scenario runs for each backend on a table of 600 rows, with the model and the test sharing a
// single cursor. Sorts and row changes go in through the model, ranges and new records through the
// cursor, and each side is then checked for what the other did. The steps build on each other: the
// sort and the range are undone before later checks count on the full table in code order.
TableDictionary itemsDict()
{
    TableDictionary d;
    d.tableName = QStringLiteral("Items");
    d.fields = {
        {.name = "Code", .type = FieldType::ShortString, .size = 10, .required = true},
        {.name = "Name", .type = FieldType::ShortString, .size = 30, .label = "Description"},
        {.name = "Price", .type = FieldType::Currency, .size = 16},
        {.name = "Active", .type = FieldType::Boolean},
    };
    d.indexes = {{.name = "By Code", .unique = true, .keys = {{.field = "Code"}}}};
    return d;
}

}  // namespace

class TstTableModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsCursor_data();
    void followsCursor();
};

void TstTableModel::followsCursor_data()
{
    addBackendColumn();
    for (const auto& [name, b] : backends())
        QTest::newRow(name) << b;
}

void TstTableModel::followsCursor()
{
    QFETCH(Backend, backend);
    SKIP_WITHOUT_BACKEND(backend);
    TestDatabase tdb(backend);
    auto t = tdb.open(tdb.create(itemsDict()), "By Code");
    constexpr int Rows = 600;
    tdb.db().startTransaction();
    for (int i = 0; i < Rows; ++i) {
        t->append();
        // 37 and 600 have no common factor, so the 600 codes are all different, as the unique
        // index requires, yet are written out of order: item 1 is C0037 and item 17 is C0029 (629
        // - 600).
        t->setValue("Code", QString("C%1").arg((i * 37) % Rows, 4, 10, QChar('0')));
        // Fifty names, N00 to N49, each used twelve times.
        t->setValue("Name", QString("N%1").arg(i % 50, 2, 10, QChar('0')));
        t->fieldByName("Price").setAsCurrency(Currency::fromCents(i * 5));
        t->post();
    }
    tdb.db().commit();

    TableModel model(t.get());
    model.setColumns({"Code", "Name", "Price"});
    QCOMPARE(model.rowCount(), Rows);
    QCOMPARE(model.columnCount(), 3);
    // The header shows the label where the field has one, otherwise the field name.
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), "Description");
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), "Code");

    // Every row, read from the end backwards so that blocks are dropped and read again, in the
    // cursor's order.
    QStringList walk;
    for (t->first(); !t->eof(); t->next())
        walk << t->value("Code").toString();
    for (int r = Rows - 1; r >= 0; --r)
        QCOMPARE(model.data(model.index(r, 0)).toString(), walk[r]);
    QCOMPARE(model.data(model.index(0, 2)).toString(), "0.00");
    // C0001 is the 373rd item written (37 x 373 = 23 x 600 + 1).
    QCOMPARE(model.data(model.index(1, 2), Qt::EditRole).value<Currency>(), Currency::fromCents(5 * 373));

    // Created after setColumns, so the count of one below belongs to the sort alone.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.sort(1, Qt::DescendingOrder);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.data(model.index(0, 1)).toString(), "N49");
    QCOMPARE(model.data(model.index(Rows - 1, 1)).toString(), "N00");
    // Column -1 drops the sort and brings back the order of the index, on which the walk list
    // relies below.
    model.sort(-1);
    QCOMPARE(model.data(model.index(0, 0)).toString(), "C0000");

    QVERIFY(model.setCurrentRow(250));
    QCOMPARE(t->value("Code").toString(), walk[250]);
    t->next();
    QCOMPARE(model.currentRow(), 251);

    // Both ends belong to the range: C0100 to C0199 is 100 rows, the last at index 99.
    t->setRange({"C0100"}, {"C0199"});
    QCOMPARE(model.rowCount(), 100);
    QCOMPARE(model.data(model.index(99, 0)).toString(), "C0199");
    t->cancelRange();

    resets.clear();
    t->append();
    // A sorts before C0000, so the new record must appear as row 0 and the count become 601.
    t->setValue("Code", "A");
    t->post();
    QVERIFY(!resets.isEmpty());
    QCOMPARE(model.rowCount(), Rows + 1);
    QCOMPARE(model.data(model.index(0, 0)).toString(), "A");
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, model.setColumns({"Colour"}));
}

QTEST_GUILESS_MAIN(TstTableModel)
#include "tst_tablemodel.moc"
