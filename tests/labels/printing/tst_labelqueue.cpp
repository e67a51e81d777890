// The label queue on a SQLite database: resolving each kind of label against its source records, and the
// item labels that the main menu queues from the item limits.
#include "DbTestFixture.h"
#include "ItemTables.h"
#include "LabelFormatTables.h"
#include "LabelQueue.h"
#include "MemoryTables.h"
#include "SaleTables.h"
#include "Table.h"

#include <QTest>

// Runs label resolution and item-label queueing against real tables and compares the resulting
// rows, counts and messages with fixed expectations. One set of source records is created before
// the first test and shared by the whole class, so a test that adds a record has to remove it
// again. The queue lives in a separate in-memory database and is emptied before each test row.
// Resolution tests fill the queue by hand and let ResolveLabelQueue look the codes up; limit tests
// start from an empty queue and let QueueItemLabels fill it from the item table.
Q_DECLARE_METATYPE(ItemLimits)

class TstLabelQueue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    // Qt Test pairs this slot with the one of the same name without "_data": it builds the rows
    // first, then calls the test once per row, with init() before each call.
    void resolvesEachKind_data();
    void resolvesEachKind();
    void fieldsTheSourceLacksAreReported();
    void itemLabelsFollowTheLimits_data();
    void itemLabelsFollowTheLimits();
    void nothingQueuedSaysWhy_data();
    void nothingQueuedSaysWhy();
    void queueingStopsWhenAsked();

private:
    void queueRows(const QList<std::pair<QString, int>>& rows);
    QStringList queued();  // "code/store" of every queued row, in order

    // Declared first so that it is destroyed last, after the databases and the queue table, should
    // cleanupTestCase() not have released them.
    DbTest::Fixture m_fixture;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Database> m_memory;
    std::unique_ptr<Table> m_queue;
};

void TstLabelQueue::initTestCase()
{
    KVEL_FRESH_DATABASE(m_fixture);
    m_db = m_fixture.open();
    const TableDictionary items = KvelItm::dictionary();
    const TableDictionary suppliers = KvelSup::dictionary();
    const TableDictionary repairs = KvelRep::dictionary();
    for (const TableDictionary& d : {items, suppliers, repairs})
        m_db->createTable(d);
    struct Item {
        const char* code;
        int store;
        bool print;
        bool active;
        double qty;
        const char* location;
        const char* supplier;
        const char* category1;
        const char* category2;
        const char* description;
    };
    // Each row serves a case of the limit tests. A at store 2 has no stock, B rounds to zero, C is
    // inactive, D is not marked for labels, E exists at store 2 alone, F differs in location,
    // supplier and categories, G is negative, and h has a lower-case code. Changing a quantity or
    // adding a row changes the expected lists in itemLabelsFollowTheLimits_data().
    const Item rows[] = {
        {"A", 0, true, true, 2.5, "L1", "ACME", "C1", "D1", "Apple"},
        {"A", 2, true, true, 0, "L1", "ACME", "C1", "D1", "Apple at 2"},
        {"B", 0, true, true, 0.4, "L1", "ACME", "C1", "D1", "Bolt"},
        {"C", 0, true, false, 3, "L1", "ACME", "C1", "D1", "Chain"},
        {"D", 0, false, true, 5, "L1", "ACME", "C1", "D1", "Drill"},
        {"E", 2, true, true, 1, "L1", "ACME", "C1", "D1", "Eyelet"},
        {"F", 0, true, true, 3.5, "L2", "BOLT", "C2", "D2", "File"},
        {"G", 0, true, true, -2, "L1", "ACME", "C1", "D1", "Gauge"},
        {"h", 0, true, true, 1, "L1", "ACME", "C1", "D1", "hinge"},
    };
    for (const Item& r : rows)
        QVERIFY(DbTest::insertRow(*m_db, items, KvelItm::TableName,
                                  {{KvelItm::Code, r.code}, {KvelItm::StoreNo, r.store}, {KvelItm::PrintLabels, r.print},
                                   {KvelItm::Active, r.active}, {KvelItm::QtyOnHand, r.qty}, {KvelItm::Location, r.location},
                                   {KvelItm::SubCategory, "S"}, {KvelItm::Supplier, r.supplier},
                                   {KvelItm::Category1, r.category1}, {KvelItm::Category2, r.category2},
                                   {KvelItm::Description1, r.description}}));
    QVERIFY(DbTest::insertRow(*m_db, suppliers, KvelSup::TableName, {{KvelSup::Code, "ACME"}, {KvelSup::Name, "Acme Tools"}}));
    QVERIFY(DbTest::insertRow(*m_db, repairs, KvelRep::TableName, {{KvelRep::RepairNo, 17}, {KvelRep::RepairStr, "17"}, {KvelRep::Telephone, "5551234"}}));
    m_memory = std::make_unique<Database>(ConnectionSpec::memory());
    // The table works through a raw pointer to m_memory, so the database has to outlive it.
    m_queue = std::make_unique<Table>(m_memory.get());
    m_queue->setTableName(LblTmpTable::TableName);
    m_queue->setFieldDefs(LblTmpTable::dictionary());
    m_queue->createTable();
    m_queue->open();
}

void TstLabelQueue::init()
{
    // Without this, rows queued by one test or data row would be counted in the next.
    if (m_queue)
        m_queue->emptyTable();
}

void TstLabelQueue::cleanupTestCase()
{
    // The queue table goes before the in-memory database it points to.
    m_queue.reset();
    m_memory.reset();
    m_db.reset();
}

void TstLabelQueue::queueRows(const QList<std::pair<QString, int>>& rows)
{
    for (const auto& [code, store] : rows) {
        // append() starts a new row, the two values fill it and post() stores it, so rows keep the
        // order of the list.
        m_queue->append();
        m_queue->setValue(QLatin1String(LblTmpField::Code), code);
        m_queue->setValue(QLatin1String(LblTmpField::Storno), store);
        m_queue->post();
    }
}

QStringList TstLabelQueue::queued()
{
    QStringList out;
    // Moves the queue's cursor past the last row, so a check of the current row has to come before
    // such a walk.
    for (m_queue->first(); !m_queue->eof(); m_queue->next())
        out << m_queue->value(QLatin1String(LblTmpField::Code)).toString() + u'/'
                   + m_queue->value(QLatin1String(LblTmpField::Storno)).toString();
    return out;
}

void TstLabelQueue::resolvesEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("codes");       // "code/store" queued, separated by blanks
    QTest::addColumn<QString>("line1");       // the resolved Line1 of each row, separated by '|'
    QTest::addColumn<QString>("barcodes");
    QTest::addColumn<QString>("images");
    QTest::addColumn<QStringList>("notFound");
    // The codes are deliberately out of index order: results must follow the queue, and A/2 must
    // find the store 2 record rather than the one at store 0.
    QTest::newRow("items by code and store")
        << 1 << "A/2 A/0 E/2" << "Apple at 2|Apple|Eyelet" << "A|A|E" << "pic:A|pic:A|pic:E" << QStringList();
    // Store 0 falls back to the code alone, so E/0 finds the record at store 2. E/5 names a store
    // without such a record and gets no fallback: its texts stay empty and E is reported. ZZ
    // matches nothing at all.
    QTest::newRow("items by code alone for store 0")
        << 1 << "E/0 E/5 ZZ/0" << "Eyelet||" << "E||" << "pic:E||" << QStringList({"E", "ZZ"});
    // A fixed image file is given even to the row whose supplier is not found; its text and
    // barcode stay empty.
    QTest::newRow("suppliers by code") << 3 << "ACME/0 NONE/0" << "Acme Tools|" << "ACME|" << "fixed.png|fixed.png"
                                       << QStringList({"NONE"});
    // The repair number is an integer in the source, and x7, which is not a number, has to end as
    // not found.
    QTest::newRow("repairs by number") << 4 << "17/0 x7/0" << "5551234|" << "17|" << "fixed.png|fixed.png"
                                       << QStringList({"x7"});
    // Kind 5 takes the barcode straight from the queued code without needing a record: 99 has no
    // repair, yet yields barcode 99 and no report. Lines and image stay empty although the format
    // names both.
    QTest::newRow("repairs, barcode only") << 5 << "17/0 99/0" << "|" << "17|99" << "|" << QStringList();
}

void TstLabelQueue::resolvesEachKind()
{
    QFETCH(int, kind);
    QFETCH(QString, codes);
    QList<std::pair<QString, int>> rows;
    for (const QString& entry : codes.split(u' ')) {
        // Every entry needs a slash, since both parts are read without a check.
        const QStringList parts = entry.split(u'/');
        rows.append({parts[0], parts[1].toInt()});
    }
    queueRows(rows);
    const LabelKind* k = FindLabelKind(kind);
    // Stops here on an unknown kind, before k is dereferenced for its source table.
    QVERIFY(k);
    auto source = OpenTable(*m_db, QLatin1String(k->sourceTable), QString(), true);
    source->setIndexName(source->dictionary().indexes.first().name);
    LabelFormatData format;
    // The format is set up per kind: items go through an image field, the others through a fixed
    // file. Kinds 4 and 5 share the last branch, so their different results come from the kind
    // alone.
    if (kind == 1) {
        format.lines[0].field = KvelItm::Description1;
        format.barcodeField = KvelItm::Code;
        format.imageField = QStringLiteral("Picture");
    } else if (kind == 3) {
        format.lines[0].field = KvelSup::Name;
        format.barcodeField = KvelSup::Code;
        format.imageFile = QStringLiteral("fixed.png");
    } else {
        format.lines[0].field = KvelRep::Telephone;
        format.barcodeField = KvelRep::RepairNo;
        format.imageFile = QStringLiteral("fixed.png");
    }
    ResolveReport report;
    // The callback stands in for loading a picture. It reads the code from the table it is handed,
    // so the expected "pic:E" also proves that the source stood on the matching record.
    const QList<QueuedLabel> labels = ResolveLabelQueue(
        *m_queue, *source, format, kind,
        [](const Table& t) { return QStringLiteral("pic:%1").arg(t.value(QLatin1String(KvelItm::Code)).toString()); }, report);
    QCOMPARE(m_queue->currentRow(), 0);  // the queue is left on its first row
    // Joining with '|' keeps empty results visible: "Eyelet||" means three labels, the last two
    // blank.
    QStringList line1, barcodes, images;
    for (const QueuedLabel& l : labels) {
        line1 << l.lines[0];
        barcodes << l.barcode;
        images << l.image;
    }
    QTEST(line1.join(u'|'), "line1");
    QTEST(barcodes.join(u'|'), "barcodes");
    QTEST(images.join(u'|'), "images");
    QTEST(report.codesNotFound, "notFound");
    // The queue's rows hold what was resolved.
    QStringList stored;
    for (m_queue->first(); !m_queue->eof(); m_queue->next())
        stored << m_queue->value(LblTmpField::Line(1)).toString();
    QCOMPARE(stored.join(u'|'), line1.join(u'|'));
}

void TstLabelQueue::fieldsTheSourceLacksAreReported()
{
    queueRows({{QStringLiteral("A"), 0}, {QStringLiteral("E"), 2}});
    auto source = OpenTable(*m_db, QLatin1String(KvelItm::TableName), QLatin1String(KvelItm::ByItemCode), true);
    LabelFormatData format;
    format.lines[0].field = QStringLiteral("NoSuchField");
    format.lines[1].field = KvelItm::Description1;
    ResolveReport report;
    // No image callback is passed, which works here because the format names no image.
    const QList<QueuedLabel> labels = ResolveLabelQueue(*m_queue, *source, format, 1, {}, report);
    // Two rows are queued but the missing field is listed once, not once per label.
    QCOMPARE(report.problems, QStringList{QStringLiteral("Field 'NoSuchField' not found")});
    QCOMPARE(labels.at(1).lines[1], QStringLiteral("Eyelet"));
    QCOMPARE(labels.at(1).lines[0], QString());
}

void TstLabelQueue::itemLabelsFollowTheLimits_data()
{
    // ItemLimits can be a column type because it is declared as a metatype above.
    QTest::addColumn<ItemLimits>("limits");
    QTest::addColumn<QStringList>("queued");
    // Default limits accept every store, supplier, location and code but leave out inactive items.
    // The cases below copy them and change one condition each.
    const ItemLimits all;
    // One queue row stands for one label. Halves round to the even number: 2.5 gives two labels
    // for A and 3.5 gives four for F. A at store 2, B and G give none, C is inactive and D is not
    // marked.
    QTest::newRow("every item marked, quantities rounded")
        << all << QStringList({"A/0", "A/0", "E/2", "F/0", "F/0", "F/0", "F/0", "h/0"});
    ItemLimits inactive = all;
    inactive.IncludeNonActive = true;
    QTest::newRow("non-active items asked for")
        << inactive << QStringList({"A/0", "A/0", "C/0", "C/0", "C/0", "E/2", "F/0", "F/0", "F/0", "F/0", "h/0"});
    ItemLimits location = all;
    location.AllLocations = false;
    // Lower case on purpose: "l2" has to match the stored "L2", as "c2" has to match "C2" further
    // down.
    location.Location = QStringLiteral("l2");
    QTest::newRow("one location") << location << QStringList({"F/0", "F/0", "F/0", "F/0"});
    ItemLimits supplier = all;
    supplier.AllSuppliers = false;
    supplier.Supplier = QStringLiteral("ACME");
    QTest::newRow("one supplier") << supplier << QStringList({"A/0", "A/0", "E/2", "h/0"});
    ItemLimits store = all;
    // A at store 2 lies within this limit too, but its zero quantity leaves E alone.
    store.AllStores = false;
    store.StoreNo = 2;
    QTest::newRow("one store") << store << QStringList({"E/2"});
    ItemLimits categories = all;
    categories.Category1 = QStringLiteral("c2");
    categories.Category2 = QStringLiteral("D2");
    QTest::newRow("category and sub-category") << categories << QStringList({"F/0", "F/0", "F/0", "F/0"});
    ItemLimits range = all;
    // Both ends belong to the range: B is read but rounds to zero, C and D are ruled out, and F
    // still gives its four labels.
    range.Start = QStringLiteral("B");
    range.End = QStringLiteral("F");
    QTest::newRow("a code range") << range << QStringList({"E/2", "F/0", "F/0", "F/0", "F/0"});
}

void TstLabelQueue::itemLabelsFollowTheLimits()
{
    QFETCH(ItemLimits, limits);
    QFETCH(QStringList, queued);
    auto items = OpenTable(*m_db, QLatin1String(KvelItm::TableName), QLatin1String(KvelItm::ByItemCode), true);
    QCOMPARE(QueueItemLabels(*items, limits, *m_queue).labels, qint64(queued.size()));
    // The fetched list hides the method of the same name, hence the explicit this.
    QCOMPARE(this->queued(), queued);
}

void TstLabelQueue::nothingQueuedSaysWhy_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("chosen");
    QTest::addColumn<QString>("text");
    const QString noQuantity = QStringLiteral("No label was queued: the items chosen have no quantity on hand.");
    // The item counts as chosen although 0.4 rounds to no label; that count is what selects
    // between the two messages.
    QTest::newRow("a quantity that rounds to none") << "B" << qint64(1) << noQuantity;
    QTest::newRow("a quantity below none") << "G" << qint64(1) << noQuantity;
    QTest::newRow("an item not marked to print labels")
        << "D" << qint64(0) << "No label was queued: no item within the limits is marked to print labels.";
}

void TstLabelQueue::nothingQueuedSaysWhy()
{
    QFETCH(QString, code);
    ItemLimits limits;
    // Equal ends narrow the range to a single code, so the count of chosen items can be just 0 or
    // 1.
    limits.Start = limits.End = code;
    auto items = OpenTable(*m_db, QLatin1String(KvelItm::TableName), QLatin1String(KvelItm::ByItemCode), true);
    const ItemLabelsQueued result = QueueItemLabels(*items, limits, *m_queue);
    QCOMPARE(result.labels, 0);
    QVERIFY(!result.stopped);
    QTEST(result.itemsChosen, "chosen");
    QTEST(NothingQueuedText(result), "text");
}

void TstLabelQueue::queueingStopsWhenAsked()
{
    // A quantity no queue can hold: counted in 64 bits, it runs until the user stops it.
    const TableDictionary dictionary = KvelItm::dictionary();
    QVERIFY(DbTest::insertRow(*m_db, dictionary, KvelItm::TableName,
                              {{KvelItm::Code, "Z"}, {KvelItm::StoreNo, 0}, {KvelItm::PrintLabels, true},
                               {KvelItm::Active, true}, {KvelItm::QtyOnHand, 1e300}}));
    auto items = OpenTable(*m_db, QLatin1String(KvelItm::TableName), QLatin1String(KvelItm::ByItemCode), true);
    ItemLimits limits;
    limits.Start = limits.End = QStringLiteral("Z");
    QList<qint64> seen;
    // Returning true lets the queueing go on. The callback comes after every ProgressLabelStep
    // labels, even within a single item, so it answers true at one and two steps and false at
    // three. Requiring read to be 1 would end the run early if the item count were wrong, and the
    // comparisons below would then fail.
    const ItemLabelsQueued result = QueueItemLabels(*items, limits, *m_queue, [&](qint64 read, qint64, qint64 queued) {
        seen << queued;
        return read == 1 && queued < 3 * ProgressLabelStep;
    });
    QVERIFY(result.stopped);
    QCOMPARE(result.labels, 3 * ProgressLabelStep);
    QCOMPARE(seen, QList<qint64>({ProgressLabelStep, 2 * ProgressLabelStep, 3 * ProgressLabelStep}));
    QCOMPARE(m_queue->recordCount(), 3 * ProgressLabelStep);  // the caller decides what a stop keeps
    // The item table is closed before its row is deleted through the same database.
    items.reset();
    // The record has to go because the item table is shared: a test without a code range would
    // otherwise pick up Z and queue labels with no callback to stop it.
    QVERIFY(DbTest::run(*m_db, QStringLiteral("DELETE FROM ") + DbTest::from(QLatin1String(KvelItm::TableName))
                                   + QStringLiteral(" WHERE ") + QLatin1String(KvelItm::Code) + QStringLiteral(" = 'Z'")));
}

QTEST_MAIN(TstLabelQueue)
#include "tst_labelqueue.moc"
