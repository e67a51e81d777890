// "Item Report Limits".
#include "TItemPrintDialog01.h"

#include "ItemTables.h"
#include "LimitsDialogParts.h"
#include "ProgramSettings.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TdIndexSelect.h"
#include "WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Rows are read a page at a time.
constexpr int PageRows = 256;

// Collects the sort order, key range and filters of an item report and returns them with the
// button chosen. Execute runs setUp, the modal loop and readBack in that order, and setUp resets
// the controls, so one dialog can serve several runs. The sort order chooser works on the caller's
// table, which must live as long as the dialog may use it, and the range is checked against that
// table's index when a button closes the dialog. Supplier and category lists are read page by page
// through tables the dialog opens for itself.
template <typename Visit>
void forEachRow(const Table& table, const QStringList& fields, Visit visit)
{
    for (qint64 first = 0;; first += PageRows) {
        const QList<QVariantList> rows = table.readRows(first, PageRows, fields);
        for (const QVariantList& row : rows)
            visit(row);
        // A page that is not full is the last. 300 rows come as 256 and 44; exactly 256 rows need
        // a second, empty page to end the loop.
        if (rows.size() < PageRows)
            return;
    }
}

}  // namespace

TItemPrintDialog01::TItemPrintDialog01(QWidget* owner)
    : TLimitsDialog(QStringLiteral("ItemPrintDialog01"), owner)
{
    setWindowTitle(tr("Item Report Limits"));

    auto* rangeGroup = new QGroupBox(tr("Item Limits:"), this);
    m_sortOrder = new TdIndexSelect(rangeGroup);
    m_start = NewKeyRangeEdit(rangeGroup);
    m_end = NewKeyRangeEdit(rangeGroup);
    auto* rangeForm = new QFormLayout(rangeGroup);
    rangeForm->addRow(tr("Sort Order:"), m_sortOrder);
    rangeForm->addRow(tr("Start:"), m_start);
    rangeForm->addRow(tr("End:"), m_end);

    auto* categoryGroup = new QGroupBox(tr("Limit to categories"), this);
    m_category = new QComboBox(categoryGroup);
    m_categorySub = new QComboBox(categoryGroup);
    auto* categoryForm = new QFormLayout(categoryGroup);
    categoryForm->addRow(tr("Category:"), m_category);
    categoryForm->addRow(tr("Sub-Category:"), m_categorySub);

    m_allSubcategories = new QCheckBox(tr("All Subcategories"), this);
    m_subCategoryLabel = new QLabel(tr("Sub-Category:"), this);
    m_subCategory = new QLineEdit(this);
    m_subCategoryLabel->setBuddy(m_subCategory);
    m_allLocations = new QCheckBox(tr("Include all locations"), this);
    m_locationLabel = new QLabel(tr("Location:"), this);
    m_location = new QLineEdit(this);
    m_locationLabel->setBuddy(m_location);
    m_allSuppliers = new QCheckBox(tr("Include all suppliers"), this);
    m_supplier = new QComboBox(this);
    m_zeroQty = new QCheckBox(tr("Include zero quantities"), this);
    // Has no caption yet, because its wording depends on the mode; setUp supplies it.
    m_detailed = new QCheckBox(this);
    m_nonActive = new QCheckBox(tr("Include non-active items"), this);
    m_printBarcodes = new QCheckBox(tr("Print barcodes"), this);
    for (QLineEdit* box : {m_subCategory, m_location}) {
        box->setMinimumWidth(70);
        box->setMaximumWidth(90);
    }

    auto* filters = new QGridLayout;
    filters->addWidget(m_allSubcategories, 0, 0);
    filters->addWidget(m_subCategoryLabel, 0, 1);
    filters->addWidget(m_subCategory, 0, 2);
    filters->addWidget(m_allLocations, 1, 0);
    filters->addWidget(m_locationLabel, 1, 1);
    filters->addWidget(m_location, 1, 2);
    filters->addWidget(m_allSuppliers, 2, 0);
    filters->addWidget(m_supplier, 2, 1, 1, 2);
    filters->addWidget(m_zeroQty, 3, 0);
    filters->addWidget(m_detailed, 4, 0);
    filters->addWidget(m_nonActive, 5, 0);
    filters->addWidget(m_printBarcodes, 6, 0);
    filters->setRowStretch(7, 1);

    m_storeGroup = new QGroupBox(this);
    m_allStores = new QCheckBox(tr("Include all stores"), m_storeGroup);
    m_storeNoLabel = new QLabel(tr("Store No:"), m_storeGroup);
    m_storeNo = new QDoubleSpinBox(m_storeGroup);
    m_storeNo->setDecimals(1);
    m_storeNo->setRange(0, 32767);
    m_storeNoLabel->setBuddy(m_storeNo);
    m_headOffice = new QCheckBox(tr("All Stores includes head office"), m_storeGroup);
    auto* storeRow = new QHBoxLayout(m_storeGroup);
    storeRow->addWidget(m_allStores);
    storeRow->addWidget(m_storeNoLabel);
    storeRow->addWidget(m_storeNo);
    storeRow->addStretch();
    storeRow->addWidget(m_headOffice);

    auto* left = new QVBoxLayout;
    left->addWidget(rangeGroup);
    left->addWidget(categoryGroup);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(filters);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(m_storeGroup);
    // This creates the buttons, so it must run before setUp, which uses okButton() and the others
    // without a null test.
    layout->addLayout(makeButtonRow(OkButton::With, ButtonsAlign::Right));

    // The supplier box lists code and name; its text is the code.
    auto* supplierList = new QTableView(m_supplier);
    supplierList->horizontalHeader()->hide();
    supplierList->verticalHeader()->hide();
    supplierList->setSelectionBehavior(QAbstractItemView::SelectRows);
    supplierList->setShowGrid(false);
    // A combo box shows model column 0 unless told otherwise, so each row must have the code first
    // and the name second.
    m_supplier->setModel(new QStandardItemModel(0, 2, m_supplier));
    m_supplier->setView(supplierList);
    m_supplier->setMinimumWidth(120);

    // activated fires only when the user picks an entry, so filling the chooser from code does not
    // replace End. The category box uses currentIndexChanged, which also fires on changes made by
    // code.
    connect(m_sortOrder, &QComboBox::activated, this, [this] { SortOrderChange(); });
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { CategoryChange(); });
    for (QCheckBox* box : {m_allSubcategories, m_allLocations, m_allSuppliers, m_allStores})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateVisibility(); });
    InstallEnterAsTab(this);
}

TItemPrintDialog01::~TItemPrintDialog01() = default;

void TItemPrintDialog01::setUp(Table& table, int mode, const ItemLimits& limits)
{
    const ItemPrintDialogSetup setup = ItemPrintDialogSetupFor(mode, ProgramVariant);
    m_table = &table;
    // A repeated run drops the source of the run before; on the first run the pointer is null,
    // which delete accepts.
    delete m_source;
    m_source = new TableCursorSource(&table, this);
    QStringList hidden;
    QStringList indexNames;
    for (const IndexDef& index : table.dictionary().indexes)
        indexNames << index.name;
    // ItemSortOrders answers the names to offer while the chooser takes the names to hide, so the
    // loop below builds the complement: of A, B and C with A and C offered, B is hidden.
    const QStringList offered = ItemSortOrders(indexNames, setup);
    for (const QString& name : indexNames)
        if (!offered.contains(name))
            hidden << name;
    m_sortOrder->setHiddenIndexes(hidden);
    m_sortOrder->setDataSource(m_source);

    m_start->clear();
    // The text default is used whatever the key type, since a default End counts as no upper
    // bound; an untouched dialog therefore covers all records.
    m_end->setText(DefaultTextEnd());
    m_allSubcategories->setChecked(limits.AllSubcategories);
    m_allLocations->setChecked(limits.AllLocations);
    m_allSuppliers->setChecked(limits.AllSuppliers);
    m_zeroQty->setChecked(limits.IncludeZeroQty);
    m_detailed->setChecked(limits.Detailed);
    m_nonActive->setChecked(limits.IncludeNonActive);
    // Unlike the six boxes above, these controls ignore limits and start from the same values on
    // each run.
    m_printBarcodes->setChecked(false);
    m_allStores->setChecked(true);
    m_headOffice->setChecked(false);
    m_storeNo->setValue(0);
    m_subCategory->clear();
    m_location->clear();

    m_printBarcodes->setVisible(setup.printBarcodesBox);
    // Without a caption the box is only hidden. It keeps the state set above, so readBack returns
    // the caller's Detailed value unchanged.
    m_detailed->setVisible(setup.detailedCaption != nullptr);
    if (setup.detailedCaption)
        m_detailed->setText(tr(setup.detailedCaption));
    okButton()->setVisible(setup.okButton);
    viewButton()->setVisible(setup.viewButton);
    printButton()->setVisible(setup.printButton);
    m_storeGroup->setVisible(setup.storeGroup);
    setFixedHeight(int(ScaleToScreen(setup.heightAt96Dpi)));

    // Both fills reach the database through m_table, so it must be set by now.
    fillSuppliers();
    fillCategories();
    // Needed even though the boxes are connected to it: toggled is not sent when setChecked leaves
    // a box as it was, so on a first run some fields could stay wrongly shown or hidden.
    UpdateVisibility();
    m_start->setFocus();
}

void TItemPrintDialog01::fillSuppliers()
{
    // The cast holds because the constructor installed a QStandardItemModel; another model class
    // there would break it.
    auto* model = static_cast<QStandardItemModel*>(m_supplier->model());
    model->removeRows(0, model->rowCount());
    // The blank first row means no particular supplier, which readBack turns into all suppliers.
    // It is also the only row when the table is not active.
    model->appendRow({new QStandardItem(), new QStandardItem()});
    m_suppliers = OpenTable(*m_table->database(), QLatin1String(KvelSup::TableName),
                            QLatin1String(KvelSup::BySupplierCode), true);
    if (m_suppliers->active())
        forEachRow(*m_suppliers, {QLatin1String(KvelSup::Code), QLatin1String(KvelSup::Name)},
                   [model](const QVariantList& row) {
                       model->appendRow({new QStandardItem(row[0].toString()), new QStandardItem(row[1].toString())});
                   });
    m_supplier->setCurrentIndex(0);
    auto* list = static_cast<QTableView*>(m_supplier->view());
    list->resizeColumnsToContents();
    // Widens the list to hold both columns, as the box itself may be narrower than a code and name
    // together.
    list->setMinimumWidth(list->horizontalHeader()->length() + 24);
}

void TItemPrintDialog01::fillCategories()
{
    // Without the blocker, clearing and refilling the box would call CategoryChange while
    // m_descriptions is still null or left from the last run. The call at the end does that work
    // once, when everything is open.
    const QSignalBlocker quiet(m_category);
    m_category->clear();
    m_category->addItem(QString());
    m_categories = OpenTable(*m_table->database(), QLatin1String(KvelCat::TableName),
                             QLatin1String(KvelCat::ByCategoryCode), true);
    if (m_categories->active())
        forEachRow(*m_categories, {QLatin1String(KvelCat::Code)},
                   [this](const QVariantList& row) { m_category->addItem(row[0].toString()); });
    m_descriptions = OpenTable(*m_table->database(), QLatin1String(KvelDes::TableName),
                               QLatin1String(KvelDes::ByCategory), true);
    m_category->setCurrentIndex(0);
    CategoryChange();
}

void TItemPrintDialog01::CategoryChange()
{
    // Emptied before the test below, so choosing the blank category leaves just the blank
    // sub-category and none from the previous choice.
    m_categorySub->clear();
    m_categorySub->addItem(QString());
    const QString category = m_category->currentText();
    // m_descriptions is null until the first setUp has run.
    if (category.isEmpty() || !m_descriptions || !m_descriptions->active())
        return;
    // Categories are matched without regard to case, as they are typed on the items.
    forEachRow(*m_descriptions, {QLatin1String(KvelDes::Category), QLatin1String(KvelDes::SubCategory)},
               [&](const QVariantList& row) {
                   if (row[0].toString().compare(category, Qt::CaseInsensitive) == 0)
                       m_categorySub->addItem(row[1].toString());
               });
}

void TItemPrintDialog01::SortOrderChange()
{
    // Replaces whatever was typed in End, as a bound meant for one key seldom suits another. Start
    // is kept, and is checked against the new key when a button closes the dialog.
    m_end->setText(ItemRangeEndFor(m_sortOrder->currentData().toString()));
}

void TItemPrintDialog01::UpdateVisibility()
{
    // Hiding does not clear: a sub-category typed earlier is still read back, so AllSubcategories
    // has to be looked at before SubCategory. The same goes for location, supplier and store.
    const bool subCategory = !m_allSubcategories->isChecked();
    m_subCategoryLabel->setVisible(subCategory);
    m_subCategory->setVisible(subCategory);
    const bool location = !m_allLocations->isChecked();
    m_locationLabel->setVisible(location);
    m_location->setVisible(location);
    m_supplier->setVisible(!m_allSuppliers->isChecked());
    const bool store = !m_allStores->isChecked();
    m_storeNoLabel->setVisible(store);
    m_storeNo->setVisible(store);
}

void TItemPrintDialog01::readBack(ItemLimits& limits) const
{
    limits.Start = m_start->text();
    limits.End = m_end->text();
    limits.AllSubcategories = m_allSubcategories->isChecked();
    limits.AllLocations = m_allLocations->isChecked();
    limits.IncludeZeroQty = m_zeroQty->isChecked();
    limits.Detailed = m_detailed->isChecked();
    limits.IncludeNonActive = m_nonActive->isChecked();
    limits.PrintBarcodes = m_printBarcodes->isChecked();
    limits.SubCategory = m_subCategory->text();
    limits.Location = m_location->text();
    limits.Supplier = m_supplier->currentText();
    // A blank supplier counts as all suppliers even with the box unticked. Supplier must be read
    // first, as on the line above.
    limits.AllSuppliers = m_allSuppliers->isChecked() || limits.Supplier.isEmpty();
    // These two come from the category lists; SubCategory above is the separate typed filter.
    limits.Category1 = m_category->currentText();
    limits.Category2 = m_categorySub->currentText();
    // Halves go to the even store (the rounding mode in force is to nearest, ties to even).
    limits.StoreNo = int(std::nearbyint(m_storeNo->value()));
    limits.AllStores = m_allStores->isChecked();
    limits.AllStoresWithHeadOffice = m_headOffice->isChecked();
}

QChar TItemPrintDialog01::Execute(Table& table, int Mode, ItemLimits& limits)
{
    setUp(table, Mode, limits);
    const QChar choice = ChoiceForModalResult(exec());
    // Runs after Cancel too, so limits is overwritten either way and only the returned choice
    // tells whether the user went ahead.
    readBack(limits);
    return choice;
}

bool TItemPrintDialog01::limitsFit()
{
    // Before the first setUp there is no table to check against, so closing is allowed; the order
    // of the test also guards the dereference.
    return !m_table || RangeBoxesFit(*m_table, m_start, m_end);
}
