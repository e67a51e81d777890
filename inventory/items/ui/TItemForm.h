// The item file window ("Item File"): the item master table's records in a list and on tabs of
// editors, with the tool bar and the "&Item" menu of the item actions. The rules are the item file's
// (ItemFileLogic); the window binds its editors to the record, forwards each action and shows what
// comes back.
#pragma once

#include "GridColumn.h"
#include "ItemFileLogic.h"
#include "MasterFileWindow.h"

#include <QPointer>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TMaskEdit;
class TPictureBox;
class TableCursorSource;
class TdSearchEdit;
class TdcxGrid;

class TItemForm : public MasterFileWindow {
    Q_OBJECT
public:
    static constexpr int HelpContext = 1000;
    static constexpr int LabelTag = 5070;

    explicit TItemForm(std::unique_ptr<ItemFileLogic> logic, QWidget* parent = nullptr);
    ~TItemForm() override;

    ItemFileLogic& logic() const { return *m_logic; }
    // Moves the window to an item (the "&Item" buttons of other windows).
    bool LocateItem(const QString& code, std::optional<int> storeNo);

    // The window's actions, as the tool bar, the menu and the editors run them.
    void BtnDuplicateClick();
    void BtnSearchClick();
    void BtnFilterClick();
    void BtnLabelClick();
    void BtnRemoteClick();
    void InvReports(int reportCode);
    void TransactionClick(ItemEntry entry);
    void ItemCodeButtonClick();
    void ItemCodeExit();
    void UpdateDescription();
    void BrowsePictureClick();
    void CameraClick();
    // The picture popup's "Save...": writes the picture shown to the file; a failure is told.
    bool SavePictureAs(const QString& fileName);
    void GridHeaderClick(int column);
    void TransactionRowOpen();
    void LayawayRowOpen();
    void OrderRowOpen();

    // What follows a move or a change of the record shown.
    void ShowItemDetails();
    void ShowItemStatus();
    void ShowItemPicture();

    QTabWidget* pages() const { return m_pages; }

protected:
    void showEvent(QShowEvent* event) override;
    void retranslateUi() override;
    void updateStatus() override;
    void refreshData() override;

private:
    void buildToolBar();
    void buildMenu();
    QWidget* buildGeneralTab();
    void buildPictureMenu();
    QWidget* buildInformationTab();
    QWidget* buildDescriptionsTab();
    QWidget* buildPurchasesTab();
    QWidget* buildStatisticsTab();
    QWidget* buildMonthlyTab();
    QWidget* buildLinesTab(TdcxGrid*& grid, TableCursorSource*& source, Table& table, const QList<GridColumn>& columns,
        void (TItemForm::*open)());
    void buildGrid();
    void applyPolicy();
    void openLargeEnough();
    void setToolVisible(QToolButton* button, bool visible);
    void followMode();
    void fillCategories();
    void fillSubCategories();
    void fillSuppliers();
    void linesTabShown();
    void moduleNotAvailable();
    QLabel* label(QWidget* parent, const char* name);

    std::unique_ptr<ItemFileLogic> m_logic;
    TableCursorSource* m_source = nullptr;
    TdcxGrid* m_grid = nullptr;
    QTabWidget* m_pages = nullptr;
    QList<QWidget*> m_tabs; // by ItemTab
    QString m_sortedCaption;
    bool m_sized = false; // opened at least as large as its editors need

    // Tool bar and menu.
    TdSearchEdit* m_search = nullptr;
    QToolButton* m_duplicateButton = nullptr;
    QToolButton* m_searchButton = nullptr;
    QToolButton* m_filterButton = nullptr;
    QToolButton* m_reportButton = nullptr;
    QToolButton* m_transButton = nullptr;
    QToolButton* m_labelButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_helpButton = nullptr;
    QAction* m_duplicateAction = nullptr;
    QAction* m_searchAction = nullptr;
    QAction* m_filterAction = nullptr;
    QMenu* m_reportsMenu = nullptr;
    QMenu* m_transMenu = nullptr;
    QAction* m_labelAction = nullptr;
    QList<QAction*> m_reportActions;      // in menu and drop-down
    QList<QAction*> m_entryActions;       // by ItemEntry

    // General tab.
    TMaskEdit* m_code = nullptr;
    QPushButton* m_next = nullptr;
    QComboBox* m_type = nullptr;
    QGroupBox* m_storeGroup = nullptr;
    QLabel* m_storeNo = nullptr;
    QLineEdit* m_description1 = nullptr;
    QLineEdit* m_description2 = nullptr;
    QComboBox* m_category1 = nullptr;
    QComboBox* m_category2 = nullptr;
    QLabel* m_barcode = nullptr;
    QPushButton* m_updateDescriptions = nullptr;
    QPushButton* m_remote = nullptr;
    QGroupBox* m_pricesGroup = nullptr;
    QList<QLabel*> m_priceLabels;
    QLabel* m_retailPrice = nullptr;
    QWidget* m_costAndSupplier = nullptr;
    QComboBox* m_supplier = nullptr;
    QLabel* m_supplierName = nullptr;
    QGroupBox* m_quantityGroup = nullptr;
    TPictureBox* m_picture = nullptr;
    QLineEdit* m_pictureFile = nullptr;
    QToolButton* m_browsePicture = nullptr;
    QToolButton* m_camera = nullptr;
    QMenu* m_pictureMenu = nullptr;
    QLabel* m_modifiedBy = nullptr;
    QList<QWidget*> m_panels; // General, Retail Prices, Information, Descriptions

    // Descriptions tab.
    QList<QLabel*> m_descriptionLabels;

    // Purchases, statistics and monthly tabs.
    QList<QLabel*> m_slotTotals;
    QLabel* m_totalQuantity = nullptr;
    QLabel* m_totalCost = nullptr;
    QLabel* m_averageCost = nullptr;
    QLabel* m_averagePrice = nullptr;
    QLabel* m_averageSaleCost = nullptr;
    QGroupBox* m_monthlyGroup = nullptr;
    QList<QLabel*> m_soldLabels;

    // Lines tabs.
    TdcxGrid* m_transGrid = nullptr;
    TdcxGrid* m_layGrid = nullptr;
    TdcxGrid* m_orderGrid = nullptr;
    TableCursorSource* m_transSource = nullptr;
    TableCursorSource* m_laySource = nullptr;
    TableCursorSource* m_orderSource = nullptr;

    // Captions set by retranslateUi: (widget, English text).
    QList<std::pair<QPointer<QObject>, const char*>> m_captions;
};

// Opens the item window, or brings the open one to the front, and moves it to the item (by code and
// store, or by code alone); for the "&Item" buttons of other windows. Nullptr when it cannot be opened.
TItemForm* ShowItemForm(const QString& code, std::optional<int> storeNo = std::nullopt);

// Puts the item window behind its entry of the main window's menu (tag 1040).
void RegisterItemForm();
