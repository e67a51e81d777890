// The repairs window "Enter New Repair" / "Repair No n": a view over RepairFile, which holds the repair
// and does the work. An MDI child; one window per repair (found by its caption).
#pragma once

#include "RepairFile.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class TMaskEdit;

class TfrmRepair : public QWidget {
    Q_OBJECT
public:
    TfrmRepair(TData& data, RepairContext context, QWidget* parent = nullptr);
    ~TfrmRepair() override;

    RepairFile& repair() { return m_repair; }

    // An empty repair of a store ("Enter New Repair").
    void NewRepair(int storeNo);
    // False when the repair is not on file (told; the caller drops the window).
    bool LoadRepair(const QString& repairNo, int storeNo);

    // The handlers, as the controls call them.
    void BtnSaveClick();
    void BtnDeleteClick();
    void BtnClientClick();
    void BtnPrintClick();
    void BtnLabelClick();
    void BtnSaleClick();
    void BtnPostClick();

    // Controls, for the tests.
    QLineEdit* repairNoEdit() const { return m_repairNo; }
    QLineEdit* storeNoEdit() const { return m_storeNo; }
    QLabel* storeNoLabel() const { return m_storeLabel; }
    TMaskEdit* telephoneEdit() const { return m_telephone; }
    QLineEdit* estimationEdit() const { return m_price; }
    QLineEdit* orderTotalEdit() const { return m_orderTotal; }
    QLineEdit* gstEdit() const { return m_totalGst; }
    QLineEdit* pstEdit() const { return m_totalPst; }
    QLineEdit* datePromisedEdit() const { return m_datePromised; }
    QLineEdit* costEdit() const { return m_cost; }
    QComboBox* supplierBox() const { return m_suppCode; }
    QLineEdit* clientNameEdit() const { return m_clientName; }
    QLineEdit* supplierNameEdit() const { return m_suppName; }
    QPlainTextEdit* descriptionEdit() const { return m_description; }
    QCheckBox* gstBox() const { return m_gstTaxable; }
    QCheckBox* pstBox() const { return m_pstTaxable; }
    QAction* saveAction() const { return m_save; }
    QAction* deleteAction() const { return m_delete; }
    QAction* menuDeleteAction() const { return m_menuDelete; }
    QAction* postAction() const { return m_post; }
    QAction* saleAction() const { return m_sale; }
    QAction* printAction() const { return m_print; }
    QToolBar* toolBar() const { return m_toolBar; }
    QTabWidget* tabs() const { return m_tabs; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void retranslate();
    void applyColours();
    void showValues();
    void showClient();
    void showSupplier();
    void showTotals();
    void showButtons();
    void fitToolBar();
    void loadSuppliers();
    // The boxes into the repair; false when a typed date or amount is refused (the focus goes there).
    bool takeValues();
    void changed();

    RepairFile m_repair;
    bool m_placed = false;
    bool m_filling = false;
    bool m_closing = false;
    bool m_fitting = false;

    QMenuBar* m_menuBar = nullptr;
    QMenu* m_menu = nullptr;
    QToolBar* m_toolBar = nullptr;
    QAction *m_save = nullptr, *m_delete = nullptr, *m_client = nullptr, *m_print = nullptr, *m_label = nullptr,
            *m_sale = nullptr, *m_exit = nullptr, *m_help = nullptr, *m_post = nullptr;
    QAction *m_menuSave = nullptr, *m_menuDelete = nullptr, *m_menuPrint = nullptr, *m_menuPost = nullptr,
            *m_showToolButtons = nullptr;

    QLabel *m_repairNoLabel = nullptr, *m_storeLabel = nullptr, *m_dateLabel = nullptr, *m_salesPersonLabel = nullptr,
           *m_promisedLabel = nullptr, *m_transNoLabel = nullptr;
    QLineEdit *m_repairNo = nullptr, *m_storeNo = nullptr, *m_transDate = nullptr, *m_salesPerson = nullptr,
              *m_datePromised = nullptr, *m_transNo = nullptr;
    QTabWidget* m_tabs = nullptr;

    // "&Repair Details"
    QLabel *m_descriptionLabel = nullptr, *m_priceLabel = nullptr, *m_gstLabel = nullptr, *m_pstLabel = nullptr,
           *m_totalLabel = nullptr, *m_telephoneLabel = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit *m_price = nullptr, *m_totalGst = nullptr, *m_totalPst = nullptr, *m_orderTotal = nullptr;
    QCheckBox *m_estimation = nullptr, *m_gstTaxable = nullptr, *m_pstTaxable = nullptr, *m_commission = nullptr,
              *m_completed = nullptr, *m_cancelled = nullptr;
    TMaskEdit* m_telephone = nullptr;

    // "&Client Details"
    QWidget* m_clientGroup = nullptr;
    QList<QLabel*> m_clientLabels;
    QLineEdit *m_clientName = nullptr, *m_address1 = nullptr, *m_address2 = nullptr, *m_city = nullptr,
              *m_province = nullptr, *m_postCode = nullptr, *m_telephone2 = nullptr, *m_telExt1 = nullptr,
              *m_telExt2 = nullptr, *m_cell = nullptr, *m_fax = nullptr, *m_email = nullptr, *m_region = nullptr;
    QComboBox* m_language = nullptr;
    QList<QLineEdit*> m_mailDates;

    // "&Supplier Details"
    QList<QLabel*> m_supplierLabels;
    QComboBox* m_suppCode = nullptr;
    QLineEdit *m_suppName = nullptr, *m_suppAddress1 = nullptr, *m_suppAddress2 = nullptr, *m_suppCity = nullptr,
              *m_suppProvince = nullptr, *m_suppPostCode = nullptr, *m_suppTelephone1 = nullptr,
              *m_suppTelephone2 = nullptr, *m_suppEmail = nullptr;
    QPlainTextEdit* m_suppNotesShown = nullptr;
    QLineEdit *m_dateSent = nullptr, *m_dateReceived = nullptr, *m_cost = nullptr;
    QPlainTextEdit* m_suppNotes = nullptr;
};

// Opens the repairs window on a repair: an open window of that repair comes forward, else a new one
// loads it. The window of the given owner's main window; nullptr when the repair is not on file.
TfrmRepair* ShowRepairForm(const QString& repairNo, int storeNo);
