// The layaway window "Layaway File": the till's layaways in a list, the current one's totals, deposits,
// client and items; each deposit opens the sale that paid it, the client opens the client window, a
// line the item window; the layaway is cancelled, activated again or deleted from here.
#pragma once

#include "LayawayFile.h"
#include "MasterFileWindow.h"

#include <QPointer>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TableCursorSource;
class TdSearchEdit;

// What the window reaches outside itself; the program fills it in from the till's window links, tests
// give their own. Nothing set: "Module Not Available.".
struct LayawayFormLinks {
    // The sale of a deposit (its receipt number, the layaway's store), shown in view mode.
    std::function<bool(const QString& receiptNo, int storeNo)> openPostedSale = {};
    // The client window on the client of a telephone number.
    std::function<void(QWidget* owner, const QString& telephone, int storeNo)> showClient = {};
    // The item window on an item.
    std::function<void(const QString& code, int storeNo)> showItem = {};
    // Posts a report request (RequestReport by default).
    std::function<void(int reportCode)> requestReport = {};
};

class TLayawayForm : public MasterFileWindow {
    Q_OBJECT
public:
    TLayawayForm(std::unique_ptr<LayawayFile> file, LayawayFormLinks links, QWidget* parent = nullptr);
    ~TLayawayForm() override;

    LayawayFile& layaways() const { return *m_layaways; }

    void LocateLayaway(qint64 controlNo, int storeNo, bool clearFilter);
    void ShowLayawayDetails();
    void ShowLayawayStatus();
    // The rights' buttons again (the report is offered only once the window is a child of the main window).
    void refreshRights() { applyRights(); }

    // Handlers, as the controls call them.
    void BtnDeleteClick();
    void BtnCancelClick();
    void BtnSearchClick();
    void BtnFilterClick();
    void BtnReportClick();
    void BtnDepositClick(int k);
    void BtnClientClick();
    void LinesDblClick();
    void GridHeaderClick(int column);

    // Controls, for the tests.
    QPushButton* depositButton(int k) const { return m_depositButtons.at(size_t(k - 1)); }
    QPushButton* clientButton() const { return m_clientButton; }
    QToolButton* deleteButton() const { return m_deleteButton; }
    QToolButton* cancelButton() const { return m_cancelButton; }
    QToolButton* reportButton() const { return m_reportButton; }
    QAction* deleteAction() const { return m_deleteAction; }
    QAction* reportAction() const { return m_reportAction; }
    QLineEdit* field(const QString& name) const { return m_fields.value(name); }
    QLabel* storeCaption() const { return m_storeCaption; }
    QTabWidget* tabs() const { return m_tabs; }
    TdcxGrid* linesGrid() const { return m_linesGrid; }
    TdSearchEdit* searchEdit() const { return m_search; }

protected:
    void retranslateUi() override;
    void updateStatus() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildGeneral();
    QWidget* buildClient();
    QLineEdit* addField(const QString& name, QWidget* parent);
    void applyRights();
    // The client's language in words, with its picture: 1 English, 2 French, anything else nothing.
    void showLanguage();

    std::unique_ptr<LayawayFile> m_layaways;
    LayawayFormLinks m_links;
    TableCursorSource* m_source = nullptr;
    TableCursorSource* m_linesSource = nullptr;
    QMap<QString, QLineEdit*> m_fields;
    QAction* m_languagePicture = nullptr;
    int m_languageCode = 0;
    QTabWidget* m_tabs = nullptr;
    TdcxGrid* m_linesGrid = nullptr;
    QGroupBox* m_detailsBox = nullptr;
    QGroupBox* m_paymentsBox = nullptr;
    QCheckBox* m_completed = nullptr;
    QCheckBox* m_cancelled = nullptr;
    QLabel* m_storeCaption = nullptr;
    std::array<QPushButton*, LayawayFile::DepositSlots> m_depositButtons {};
    QPushButton* m_clientButton = nullptr;
    TdSearchEdit* m_search = nullptr;
    QToolButton* m_deleteButton = nullptr;
    QToolButton* m_cancelButton = nullptr;
    QToolButton* m_searchButton = nullptr;
    QToolButton* m_filterButton = nullptr;
    QToolButton* m_reportButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QToolButton* m_helpButton = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_searchAction = nullptr;
    QAction* m_reportAction = nullptr;
    QAction* m_filterAction = nullptr;
    QList<std::pair<QLabel*, const char*>> m_captions;
};

// The open layaway window, or null.
extern QPointer<TLayawayForm> LayawayForm;

// The layaway window brought forward, or made on the logic and links given (an MDI child of the main
// window when there is one); then moved to the layaway.
TLayawayForm* ShowLayawayForm(const std::function<std::unique_ptr<LayawayFile>()>& makeFile,
    const std::function<LayawayFormLinks()>& links, qint64 controlNo, int storeNo, bool clearFilter);
// The item window on an item (ShowItemForm).
void ShowItemWindow(const QString& code, int storeNo);
