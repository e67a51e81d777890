// The transfer-out window "Enter Transfer Out": the receiving store, the lines in an editing grid with
// their sums, and the tool bar and "Transfer" menu that post, print, queue labels and open the item
// window. A view over TransferOut, which holds the lines and does the work; an MDI child that exists
// at most once. Its long steps (adding every product, the item file, the label queue) show a bar and a
// Stop button under the grid; the window is painted meanwhile, only its Stop takes input, and timers
// and other windows' messages wait until the step is over (WorkEvents, OtherWork::Waits).
#pragma once

#include "TransferOut.h"
#include "WorkPacer.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QToolBar;
class TData;
class TableCursorSource;
class TdcxGrid;

class TInvTransaction : public QWidget {
    Q_OBJECT
public:
    explicit TInvTransaction(TData& data, QWidget* parent = nullptr);
    ~TInvTransaction() override;

    TransferOut& transfer() { return *m_transfer; }

    // The handlers, as the controls call them.
    void BtnPostClick();
    void BtnPrintClick();
    void BtnLabelClick();
    void BtnItemClick();
    void BtnExitClick();
    void ShowToolButtons1Click();
    void StoreCodePropertiesChange();
    void AddAllItems();

    // How the item window is opened on an item code (the item window's subsystem sets it when it is part
    // of the program); without one "&Item" says the module is not available.
    static void setItemWindowOpener(std::function<void(const QString& itemCode)> opener);

    // Controls, for the tests.
    TdcxGrid* grid() const { return m_grid; }
    QComboBox* storeCode() const { return m_storeCode; }
    QLineEdit* storeName() const { return m_storeName; }
    QToolBar* toolBar() const { return m_toolBar; }
    QAction* postAction() const { return m_post; }
    QAction* printAction() const { return m_print; }
    QAction* labelAction() const { return m_label; }
    QAction* itemAction() const { return m_item; }
    QAction* showToolButtonsAction() const { return m_showToolButtons; }
    QString footerText(const QString& field) const;
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* stopButton() const { return m_stop; }
    bool working() const { return m_working; }

Q_SIGNALS:
    // A long step moved on (tests stop it from here).
    void workProgressed(qint64 done, qint64 total);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void retranslate();
    void applyColours();
    void loadStores();
    void setPosted();
    void runWork(const std::function<void(const TransferProgress&)>& step);
    void setWorking(bool on);

    TData& m_data;
    std::unique_ptr<TransferOut> m_transfer;
    TableCursorSource* m_lineSource = nullptr;
    TableCursorSource* m_itemList = nullptr;
    TableCursorSource* m_barcodeList = nullptr;
    bool m_placed = false;

    QMenuBar* m_menuBar = nullptr;
    QMenu* m_menu = nullptr;
    QToolBar* m_toolBar = nullptr;
    QAction* m_post = nullptr;
    QAction* m_print = nullptr;
    QAction* m_item = nullptr;
    QAction* m_label = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_help = nullptr;
    QAction* m_menuPost = nullptr;
    QAction* m_menuPrint = nullptr;
    QAction* m_menuLabels = nullptr;
    QAction* m_showToolButtons = nullptr;
    QWidget* m_panel = nullptr;
    class QLabel* m_storeLabel = nullptr;
    QComboBox* m_storeCode = nullptr;
    QLineEdit* m_storeName = nullptr;
    TdcxGrid* m_grid = nullptr;
    QWidget* m_workPanel = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_stop = nullptr;
    bool m_working = false;
    bool m_stopRequested = false;
    WorkPacer m_pacer;
};

// Puts the window behind the menu entries "Enter Item Transfers Out" (1250) and "Transfer out Item File"
// (1570).
void RegisterTransferOutForm();
