// The company window ("Company Profile"): the company record's tax rates, address lines, store number,
// logo and name on one page, and the chain's stores list on the other, with the store file's export
// and import. OK saves and closes, Apply saves, Cancel drops the company edits and closes.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class CompanyProfile;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class RecordBinder;
class StoreList;
class TData;
class TDBNavigator;
class TEZLabel;
class TMaskEdit;
class TableCursorSource;
class TdcxGrid;

class TCompanyForm : public QWidget {
    Q_OBJECT
public:
    // data's company cursor must be open; the window opens its own stores cursor on data's database.
    explicit TCompanyForm(TData& data, QWidget* parent = nullptr);
    ~TCompanyForm() override;

    CompanyProfile& company() const { return *m_company; }
    StoreList& stores() const { return *m_stores; }
    QTabWidget* pages() const { return m_pages; }
    TEZLabel* heading() const { return m_cmpName; }
    TDBNavigator* navigator() const { return m_navigator; }
    TdcxGrid* storesGrid() const { return m_storesGrid; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* importButton() const { return m_import; }
    // The editor of a field of the company record or of the store shown (by field name).
    QWidget* companyEditor(const QString& field) const;
    QWidget* storeEditor(const QString& field) const;

    void BtnOkClick();
    void BtnApplyClick();
    void BtnCancelClick();
    void BtnExportClick();
    void BtnImportClick();
    void LoadLogoClick();
    void PasteLogoClick();
    void ClearLogoClick();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildCompanyPage();
    QWidget* buildStoresPage();
    void retranslateUi();
    void applyColours();
    void showHeading();
    void showLogo();
    void focusEditor(QWidget* editor);
    bool saveAll();
    void closeWindow();

    TData& m_data;
    std::unique_ptr<CompanyProfile> m_company;
    std::unique_ptr<StoreList> m_stores;
    std::unique_ptr<RecordBinder> m_companyBinder;
    std::unique_ptr<RecordBinder> m_storeBinder;
    bool m_placed = false;
    bool m_closing = false; // OK or Cancel decided already: no close question

    TEZLabel* m_cmpName = nullptr;
    QTabWidget* m_pages = nullptr;
    // Company page.
    QGroupBox* m_taxBox = nullptr;
    QGroupBox* m_infoBox = nullptr;
    QGroupBox* m_logoBox = nullptr;
    QLabel* m_fedRateLabel = nullptr;
    QLabel* m_provRateLabel = nullptr;
    QLabel* m_gstNumberLabel = nullptr;
    QLabel* m_pstNumberLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_locationLabel = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLabel* m_cityLabel = nullptr;
    QLabel* m_provinceLabel = nullptr;
    QLabel* m_postCodeLabel = nullptr;
    QLabel* m_emailLabel = nullptr;
    QLabel* m_telephoneLabel = nullptr;
    QLabel* m_faxLabel = nullptr;
    QLabel* m_cellLabel = nullptr;
    QLabel* m_storeNoLabel = nullptr;
    QLineEdit* m_fedRate = nullptr;
    QLineEdit* m_provRate = nullptr;
    QLineEdit* m_gstNumber = nullptr;
    QLineEdit* m_pstNumber = nullptr;
    QCheckBox* m_gstPstTaxable = nullptr;
    QLineEdit* m_companyName = nullptr;
    QLineEdit* m_location = nullptr;
    QLineEdit* m_address1 = nullptr;
    QLineEdit* m_address2 = nullptr;
    QLineEdit* m_city = nullptr;
    QLineEdit* m_province = nullptr;
    QLineEdit* m_postCode = nullptr;
    QLineEdit* m_email = nullptr;
    TMaskEdit* m_telephone = nullptr;
    TMaskEdit* m_fax = nullptr;
    TMaskEdit* m_cell = nullptr;
    QLineEdit* m_storeNo = nullptr;
    QLabel* m_logo = nullptr;
    QPushButton* m_loadLogo = nullptr;
    QPushButton* m_pasteLogo = nullptr;
    QPushButton* m_clearLogo = nullptr;
    // Stores page.
    TDBNavigator* m_navigator = nullptr;
    TdcxGrid* m_storesGrid = nullptr;
    TableCursorSource* m_storesSource = nullptr;
    QLabel* m_strNoLabel = nullptr;
    QLabel* m_strNameLabel = nullptr;
    QLabel* m_strIpLabel = nullptr;
    QLabel* m_strNotesLabel = nullptr;
    QLabel* m_strPriceLabel = nullptr;
    QLabel* m_strPasswordLabel = nullptr;
    QLabel* m_strTelephoneLabel = nullptr;
    QLineEdit* m_strNo = nullptr;
    QLineEdit* m_strName = nullptr;
    QLineEdit* m_strIp = nullptr;
    QPlainTextEdit* m_strNotes = nullptr;
    QComboBox* m_strPriceCode = nullptr;
    QLineEdit* m_strPassword = nullptr;
    TMaskEdit* m_strTelephone = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_import = nullptr;
    // Buttons.
    QPushButton* m_ok = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
};
