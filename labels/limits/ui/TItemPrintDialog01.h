// "Item Report Limits": the sort order and code range of an item report or of the item labels, with the
// item filters (sub-category, location, supplier, zero quantities, non-active items, categories and,
// in the multi-store variant, the store), and whether to view or print.
#pragma once

#include "TLimitsDialog.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class Table;
class TableCursorSource;
class TMaskEdit;
class TdIndexSelect;

class TItemPrintDialog01 : public TLimitsDialog {
    Q_OBJECT
public:
    explicit TItemPrintDialog01(QWidget* owner = nullptr);
    ~TItemPrintDialog01() override;

    // Shows the dialog in a mode (1 item list, 2 worksheet and price list, 9 item labels) over the item
    // table (its sort order chooser switches the table's index) and answers the choice
    // (ReportLimits.h). The check boxes start from limits' "in" fields; every field is written back.
    QChar Execute(Table& table, int Mode, ItemLimits& limits);

    // Sets the dialog up without showing it (Execute does this first), and reads its boxes back.
    void setUp(Table& table, int mode, const ItemLimits& limits);
    void readBack(ItemLimits& limits) const;

    // The handlers, as the controls call them (the buttons' are TLimitsDialog's).
    void SortOrderChange();
    void CategoryChange();
    void UpdateVisibility();

    // Controls, for the tests.
    TdIndexSelect* sortOrder() const { return m_sortOrder; }
    TMaskEdit* startEdit() const { return m_start; }
    TMaskEdit* endEdit() const { return m_end; }
    QCheckBox* allSubcategoriesBox() const { return m_allSubcategories; }
    QLineEdit* subCategoryEdit() const { return m_subCategory; }
    QCheckBox* allLocationsBox() const { return m_allLocations; }
    QLineEdit* locationEdit() const { return m_location; }
    QCheckBox* allSuppliersBox() const { return m_allSuppliers; }
    QComboBox* supplierBox() const { return m_supplier; }
    QCheckBox* zeroQtyBox() const { return m_zeroQty; }
    QCheckBox* detailedBox() const { return m_detailed; }
    QCheckBox* nonActiveBox() const { return m_nonActive; }
    QCheckBox* printBarcodesBox() const { return m_printBarcodes; }
    QComboBox* categoryBox() const { return m_category; }
    QComboBox* categorySubBox() const { return m_categorySub; }
    QGroupBox* storeGroup() const { return m_storeGroup; }
    QCheckBox* allStoresBox() const { return m_allStores; }
    QDoubleSpinBox* storeNoBox() const { return m_storeNo; }
    QCheckBox* headOfficeBox() const { return m_headOffice; }

protected:
    bool limitsFit() override;

private:
    void fillSuppliers();
    void fillCategories();

    Table* m_table = nullptr;
    TableCursorSource* m_source = nullptr;
    // The dialog's own cursors, so that the program's shared ones keep their record.
    std::unique_ptr<Table> m_suppliers;
    std::unique_ptr<Table> m_categories;
    std::unique_ptr<Table> m_descriptions;

    TdIndexSelect* m_sortOrder = nullptr;
    TMaskEdit* m_start = nullptr;
    TMaskEdit* m_end = nullptr;
    QCheckBox* m_allSubcategories = nullptr;
    QLabel* m_subCategoryLabel = nullptr;
    QLineEdit* m_subCategory = nullptr;
    QCheckBox* m_allLocations = nullptr;
    QLabel* m_locationLabel = nullptr;
    QLineEdit* m_location = nullptr;
    QCheckBox* m_allSuppliers = nullptr;
    QComboBox* m_supplier = nullptr;
    QCheckBox* m_zeroQty = nullptr;
    QCheckBox* m_detailed = nullptr;
    QCheckBox* m_nonActive = nullptr;
    QCheckBox* m_printBarcodes = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_categorySub = nullptr;
    QGroupBox* m_storeGroup = nullptr;
    QCheckBox* m_allStores = nullptr;
    QLabel* m_storeNoLabel = nullptr;
    QDoubleSpinBox* m_storeNo = nullptr;
    QCheckBox* m_headOffice = nullptr;
};
