// "Enter Sales": the sale screen, a thin window over SaleModel. Each control hands the cashier's change
// to one call of the model (or of the mode routines of SaleModes) and then shows what the model holds;
// a posted sale is shown in view mode, where nothing the cashier does changes it.
//
// Window rules:
//  (1) the lines grid shows one flat row per line, the columns in the order of the line's fields; the
//      six secondary columns are shown or hidden together ("Show Details");
//  (2) Enter moves to the next control, except in the lines grid, OrderTotal and Deposit, which have
//      their own use of it;
//  (3) closing drops an unposted sale unasked, keeps the grid's layout and the window's placement, hands
//      the till back to the user who started the program and leaves the pole display idle.
#pragma once

#include "SaleModel.h"
#include "SaleModes.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QAbstractTableModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class CursorSource;
class SaleCheckout;
class SaleGridDelegate;
class SaleLinesModel;
class TData;
class Table;
struct ProgramSettings;

class TSaleForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int HelpContext = 5000;
    // The last sale screen created; cleared when it is destroyed.
    static QPointer<TSaleForm> SaleForm;

    // Builds the window (FormCreate); the caller checks the sale log-in first (SaleScreenLogin).
    TSaleForm(TData& data, const ProgramSettings& settings, int variant, QWidget* parent = nullptr);
    ~TSaleForm() override;

    SaleModel& model() { return *m_sale; }
    const SaleScreenShown& shown() const { return m_shown; }

    bool StartNewSale(bool revise = false);
    // "Revise Sale" from another window: the posted sale `header` loaded here for re-entry.
    bool StartRevisedSale(const PostedSaleHeader& header);
    bool StartRepairSale(const QString& repairNo);
    // View mode for the sale salFile stands on.
    void ShowPostedSale(Table& salFile);

    // Tool buttons.
    void BtnClearClick();
    void BtnDetailClick();
    void BtnItemClick();
    void BtnNewItemClick();
    void BtnPostClick();
    void BtnPrintClick();
    void BtnEditClick();
    void BtnDrawerClick();
    void SubMenuProcess(int tag);

    // The posting, receipt, revision and drawer of this window's sale (what the four buttons reach).
    SaleCheckout& checkout() { return *m_checkout; }

    // What the sale log-in of "Clear Screen" answers (the log-in window by default).
    std::function<int()> saleLogin;
    // The value dialog of the popup menu: nullopt when cancelled (TInputValueForm by default).
    std::function<std::optional<Currency>(bool rate, Currency maxAmount)> inputValue;

    // Controls, named as the cashier knows them.
    QLineEdit *SalesPerson = nullptr, *TransDate = nullptr, *TransNo = nullptr, *DayTransNo = nullptr;
    QLabel *DateLabel = nullptr, *TransLabel = nullptr;
    QToolButton *NavInsert = nullptr, *NavDelete = nullptr, *NavPost = nullptr, *NavCancel = nullptr;
    QPushButton *BtnClear = nullptr, *BtnDetail = nullptr, *BtnItem = nullptr, *BtnNewItem = nullptr,
                *BtnDrawer = nullptr, *BtnPrint = nullptr, *BtnEdit = nullptr, *BtnExit = nullptr,
                *BtnHelp = nullptr, *BtnPost = nullptr;
    QTabWidget* cxPageControl1 = nullptr;
    QTableView* DetGrid = nullptr;
    QAbstractTableModel* DetGridView = nullptr; // the lines, one row each
    QLabel* Footer = nullptr; // the grid's five sums
    QMenu* PopupMenu = nullptr;
    // Client page.
    QLineEdit *Telephone = nullptr, *CustName = nullptr, *Address1 = nullptr, *Address2 = nullptr,
              *City = nullptr, *Province = nullptr, *PostCode = nullptr, *Telephone1 = nullptr,
              *Telephone2 = nullptr, *Ext1 = nullptr, *Ext2 = nullptr, *FaxNumber = nullptr,
              *CellNumber = nullptr, *Region = nullptr, *ClientRemarks = nullptr;
    QLabel* Email = nullptr; // a "mailto:" link
    QLineEdit* EmailEdit = nullptr; // in its place while a new client is typed
    QComboBox* Language = nullptr;
    std::array<QLineEdit*, 4> MailDate = {};
    QGroupBox* ClientBox = nullptr;
    QPushButton* BtnClient = nullptr;
    // Layaway page.
    QGroupBox *LayawayInfoBox = nullptr, *LayawayBox = nullptr;
    QCheckBox *Layaway = nullptr, *ExistingLayaway = nullptr;
    QLineEdit* LayawayNo = nullptr;
    QComboBox* LayawayNoLookup = nullptr;
    QLineEdit *Deposit = nullptr, *edDepositGST = nullptr, *edDepositPST = nullptr, *TotalDeposit = nullptr,
              *Balance = nullptr;
    std::array<QLineEdit*, 10> LayawayDeposit = {}; // Deposit0 ("Other Payments"), Deposit1..Deposit9
    // Repair page.
    QGroupBox* RepairBox = nullptr;
    QComboBox* RepairNoLookup = nullptr;
    QLineEdit *RepairNo = nullptr, *RepairPrice = nullptr;
    QCheckBox *RepGSTTaxable = nullptr, *RepPSTTaxable = nullptr, *RepCommission = nullptr;
    QPlainTextEdit *RepairDescription = nullptr, *RepairDescription2 = nullptr;
    // Payment page.
    QGroupBox *PaymentsBox = nullptr, *ChangeBox = nullptr, *CurrencyBox = nullptr, *MiscBox = nullptr,
              *AddDiscountBox = nullptr;
    std::array<QComboBox*, 3> PaymentType = {};
    std::array<QLineEdit*, 3> Amount = {};
    std::array<QComboBox*, 3> CreditNoRec = {};
    QLabel* CreditNoLabel = nullptr;
    QLineEdit *ChangeDue = nullptr, *CreditNoGiven = nullptr;
    QLabel* CreditNoGivenLabel = nullptr;
    QLabel *CurrName1 = nullptr, *CurrName2 = nullptr;
    QLineEdit *CurrRate1 = nullptr, *CurrRate2 = nullptr, *TotalCurrency1 = nullptr, *TotalCurrency2 = nullptr;
    QLineEdit *Commission = nullptr, *Discount = nullptr;
    QLineEdit *edAddDiscountPass = nullptr, *edAddDiscount = nullptr, *edAddDiscountAmt = nullptr;
    // Bottom panel.
    QWidget* BottomPanel = nullptr;
    QLabel* LineRemarks = nullptr;
    QGroupBox *SubTotalBox = nullptr, *TotalBox = nullptr, *StoreBox = nullptr;
    QLineEdit *SubTotal = nullptr, *TotalGST = nullptr, *TotalPST = nullptr, *OrderTotal = nullptr, *StoreNo = nullptr;
    QLabel *lbGSTRate = nullptr, *lbPSTRate = nullptr, *StoreNoLabel = nullptr;

    // Shows the model's values in the controls.
    void showModel();
    // The pole display follows the sale.
    void ShowPoleDisplayLine();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildWindow();
    QWidget* buildClientPage();
    QWidget* buildLayawayPage();
    QWidget* buildRepairPage();
    QWidget* buildPaymentPage();
    void buildBottomPanel(QWidget* panel);
    void retranslate();
    void applyShown();
    void makeCheckout();
    void showNewSale(bool revise);
    void showCheckoutNumbers();
    void applyRights();
    void applyClientEditable();
    void placeTotalBoxes();
    void moneyEdited(QLineEdit* edit, const std::function<void(Currency)>& apply);
    void currentLineChanged();
    void buildGridEditors();
    // The picture of a line in the picture cell's pop-up; when it closes or cannot open, the grid
    // goes on at the line's quantity (its code when it has none).
    void openLinePicture(int row);
    void linePictureClosed(int row);
    void restoreGridLayout();
    void saveGridLayout() const;
    QString iniFolderFile(const QString& name) const;

    TData& m_data;
    const ProgramSettings& m_settings;
    int m_variant;
    std::unique_ptr<Table> m_salFile, m_sldFile;
    std::unique_ptr<SaleModel> m_sale;
    SaleScreenShown m_shown;
    std::unique_ptr<SaleCheckout> m_checkout;
    QWidget* m_waitBox = nullptr;
    bool m_updating = false;
    bool m_placed = false;
    bool m_showDetails = true;
    QByteArray m_defaultLayout;
    SaleLinesModel* m_lines = nullptr;
    // The item code and barcode drop-downs read the store's items through these.
    std::unique_ptr<Table> m_itemLook, m_itemLookByBarcode;
    QPointer<CursorSource> m_itemList, m_barcodeList;
    SaleGridDelegate* m_gridEditors = nullptr;
};
