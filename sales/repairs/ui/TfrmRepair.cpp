/*
 * Shows one repair in a window of three tabs and passes what is typed to m_repair, which holds the
 * values and does the loading, saving, posting and closing checks. Data goes to the screen through
 * showValues and its helpers, and comes back through takeValues or the handlers that build
 * connects. Both directions share the flag m_filling: while it is set, the handlers take a change
 * as the program's own and ignore it. ShowRepairForm is the way in from outside; it brings forward
 * a window already open on the repair or loads a new one.
 */
#include "TfrmRepair.h"
#include "ToolBarFit.h"

#include "Dialogs.h"
#include "EditMask.h"
#include "EnterAsTab.h"
#include "FormUtils.h"
#include "GuardedHandler.h"
#include "KvelText.h"
#include "MainFormModules.h"
#include "Preferences.h"
#include "ProgramSettings.h"
#include "ReceiptPrinter.h"
#include "SaleWindowLinks.h"
#include "TData.h"
#include "TDataStyle.h"
#include "TLabelPrnForm.h"
#include "TMainForm.h"
#include "TMaskEdit.h"
#include "dUtils06.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A caption of several words on two lines, broken at the space nearest its middle; the mnemonic's
// marker is dropped, as a tool button's text drops it.
constexpr int HelpContext = 5500;
// In edit mask notation a 9 is an optional digit and a 0 a required one, so the two masks differ
// only in how strict they are about the last seven digits. The middle field, 0, keeps the brackets
// and the hyphen out of the value.
const QString PhoneMask = QStringLiteral("!\\(999\\) 999-9999;0; ");
const QString CellMask = QStringLiteral("!\\(999\\) 000-0000;0; ");
// How many suppliers the "Repaired By:" list reads at a time.
constexpr int SupplierPage = 200;

QString tr(const char* text)
{
    return Kvel::tr(text);
}

// Click focus keeps the box out of the Tab order while its text can still be selected and copied
// with the mouse.
QLineEdit* readOnlyBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

}  // namespace

// The order matters: build creates the controls, and the later steps write to them. The window
// shows no repair until NewRepair or LoadRepair is called.
TfrmRepair::TfrmRepair(TData& data, RepairContext context, QWidget* parent)
    : QWidget(parent), m_repair(data, std::move(context))
{
    setObjectName(QStringLiteral("frmRepair"));
    build();
    retranslate();
    m_storeLabel->setVisible(m_repair.showStoreNo());
    m_storeNo->setVisible(m_repair.showStoreNo());
    m_delete->setVisible(m_repair.mayDelete());
    loadSuppliers();
    if (!Settings().windowsColours)
        applyColours();
    InstallEnterAsTab(this, {m_description, m_suppNotes});
    // The 35 is taken off after scaling, so it does not grow with the screen: a height of 480 left
    // as it is gives 445, and one scaled to 960 gives 925.
    setMinimumSize(int(ScaleToScreen(600)), int(ScaleToScreen(480)) - 35);
}

TfrmRepair::~TfrmRepair() = default;

// Creates the controls with empty captions, lays them out and connects them. The texts are left to
// retranslate, so that a change of language needs no rebuilding.
void TfrmRepair::build()
{
    m_menuBar = new QMenuBar(this);
    m_menu = m_menuBar->addMenu(QString());
    m_menuSave = m_menu->addAction(QString(), this, [this] { Guarded([this] { BtnSaveClick(); }); });
    m_menuDelete = m_menu->addAction(QString(), this, [this] { Guarded([this] { BtnDeleteClick(); }); });
    m_menuPrint = m_menu->addAction(QString(), this, [this] { Guarded([this] { BtnPrintClick(); }); });
    m_menuPost = m_menu->addAction(QString(), this, [this] { Guarded([this] { BtnPostClick(); }); });
    m_menu->addSeparator();
    m_showToolButtons = m_menu->addAction(QString());
    m_showToolButtons->setCheckable(true);
    m_showToolButtons->setChecked(true);

    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_save = m_toolBar->addAction(QString(), this, [this] { Guarded([this] { BtnSaveClick(); }); });
    m_delete = m_toolBar->addAction(QString(), this, [this] { Guarded([this] { BtnDeleteClick(); }); });
    m_client = m_toolBar->addAction(QString(), this, [this] { Guarded([this] { BtnClientClick(); }); });
    m_print = m_toolBar->addAction(QString(), this, [this] { Guarded([this] { BtnPrintClick(); }); });
    m_label = m_toolBar->addAction(QString(), this, [this] { Guarded([this] { BtnLabelClick(); }); });
    m_sale = m_toolBar->addAction(QString(), this, [this] { Guarded([this] { BtnSaleClick(); }); });
    // Needs no guard or check of its own: closing the window leads to closeEvent, which does both.
    m_exit = m_toolBar->addAction(QString(), this, [this] { CloseChildForm(this); });
    m_help = m_toolBar->addAction(QString(), this, [] { ShowHelpContext(HelpContext); });
    // An empty widget that takes up the spare width and so pushes the Post button to the right end
    // of the bar.
    auto* spring = new QWidget(m_toolBar);
    spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spring);
    m_post = m_toolBar->addAction(QString(), this, [this] { Guarded([this] { BtnPostClick(); }); });
    connect(m_showToolButtons, &QAction::toggled, m_toolBar, &QToolBar::setVisible);

    // The header: number, store, dates, sales person, the sale that collected it.
    auto* header = new QWidget(this);
    auto* hl = new QGridLayout(header);
    m_repairNoLabel = new QLabel(header);
    m_repairNo = new QLineEdit(header);
    // At most nine digits can be typed. The largest, 999999999, still fits a 32-bit int, which is
    // what the ticket converts the number to.
    m_repairNo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), m_repairNo));
    m_storeLabel = new QLabel(header);
    m_storeNo = readOnlyBox(header);
    m_dateLabel = new QLabel(header);
    m_transDate = readOnlyBox(header);
    m_salesPersonLabel = new QLabel(header);
    m_salesPerson = readOnlyBox(header);
    m_promisedLabel = new QLabel(header);
    m_datePromised = new QLineEdit(header);
    m_transNoLabel = new QLabel(header);
    m_transNo = readOnlyBox(header);
    hl->addWidget(m_repairNoLabel, 0, 0);
    hl->addWidget(m_repairNo, 0, 1);
    hl->addWidget(m_storeLabel, 0, 2);
    hl->addWidget(m_storeNo, 0, 3);
    hl->addWidget(m_dateLabel, 0, 4);
    hl->addWidget(m_transDate, 0, 5);
    hl->addWidget(m_salesPersonLabel, 1, 0);
    hl->addWidget(m_salesPerson, 1, 1);
    hl->addWidget(m_promisedLabel, 1, 2);
    hl->addWidget(m_datePromised, 1, 3);
    hl->addWidget(m_transNoLabel, 1, 4);
    hl->addWidget(m_transNo, 1, 5);

    m_tabs = new QTabWidget(this);

    // "&Repair Details": the work, the estimation and the client's telephone.
    auto* details = new QWidget(m_tabs);
    auto* dl = new QGridLayout(details);
    m_descriptionLabel = new QLabel(details);
    m_description = new QPlainTextEdit(details);
    m_telephoneLabel = new QLabel(details);
    m_telephone = new TMaskEdit(details);
    m_telephone->setEditMask(PhoneMask);
    m_estimation = new QCheckBox(details);
    m_gstTaxable = new QCheckBox(details);
    m_pstTaxable = new QCheckBox(details);
    m_commission = new QCheckBox(details);
    m_completed = new QCheckBox(details);
    // Completed and Cancelled are display only: they are filled from m_repair, and takeValues does
    // not read them back.
    m_completed->setEnabled(false);
    m_cancelled = new QCheckBox(details);
    m_cancelled->setEnabled(false);
    m_priceLabel = new QLabel(details);
    m_price = new QLineEdit(details);
    m_gstLabel = new QLabel(details);
    m_totalGst = readOnlyBox(details);
    m_pstLabel = new QLabel(details);
    m_totalPst = readOnlyBox(details);
    m_totalLabel = new QLabel(details);
    m_orderTotal = new QLineEdit(details);
    for (QLineEdit* money : {m_price, m_totalGst, m_totalPst, m_orderTotal})
        money->setAlignment(Qt::AlignRight);
    dl->addWidget(m_telephoneLabel, 0, 0);
    dl->addWidget(m_telephone, 0, 1);
    dl->addWidget(m_descriptionLabel, 1, 0, 1, 4);
    dl->addWidget(m_description, 2, 0, 1, 4);
    // The six check boxes in two rows of three, so that each shows its whole caption at the window's width.
    auto* boxes = new QGridLayout;
    int place = 0;
    // The running place gives the cell by division: m_completed is fifth, so place 4 goes to row 4
    // / 3 = 1 and column 4 % 3 = 1.
    for (QCheckBox* b : {m_estimation, m_gstTaxable, m_pstTaxable, m_commission, m_completed, m_cancelled}) {
        boxes->addWidget(b, place / 3, place % 3);
        ++place;
    }
    dl->addLayout(boxes, 3, 0, 1, 4);
    auto* totals = new QGridLayout;
    totals->addWidget(m_priceLabel, 0, 0);
    totals->addWidget(m_price, 0, 1);
    totals->addWidget(m_gstLabel, 0, 2);
    totals->addWidget(m_totalGst, 0, 3);
    totals->addWidget(m_pstLabel, 1, 0);
    totals->addWidget(m_totalPst, 1, 1);
    totals->addWidget(m_totalLabel, 1, 2);
    totals->addWidget(m_orderTotal, 1, 3);
    dl->addLayout(totals, 4, 0, 1, 4);
    dl->setRowStretch(2, 1);
    m_tabs->addTab(details, QString());

    // "&Client Details": the client on file, or the fields of a new one.
    auto* clientTab = new QWidget(m_tabs);
    auto* cl = new QGridLayout(clientTab);
    m_clientGroup = clientTab;
    // Each logical column takes two grid columns, label then box: column 1 puts its label in grid
    // column 2 and its box in 3. The labels are kept in the order of these calls, and retranslate
    // gives them their captions by that order, so a row added or moved here needs the same change
    // in clientCaptions.
    const auto clientRow = [&](int row, int column, QWidget* box) {
        auto* label = new QLabel(clientTab);
        m_clientLabels.append(label);
        cl->addWidget(label, row, column * 2);
        cl->addWidget(box, row, column * 2 + 1);
    };
    m_clientName = new QLineEdit(clientTab);
    m_address1 = new QLineEdit(clientTab);
    m_address2 = new QLineEdit(clientTab);
    m_city = new QLineEdit(clientTab);
    m_province = new QLineEdit(clientTab);
    m_postCode = new QLineEdit(clientTab);
    m_telephone2 = new TMaskEdit(clientTab);
    // The member is used as a plain QLineEdit elsewhere, hence the cast. It, m_cell and m_fax must
    // go on being created as TMaskEdit, because showClient and takeValues cast them without a
    // check.
    static_cast<TMaskEdit*>(m_telephone2)->setEditMask(CellMask);
    m_telExt1 = new QLineEdit(clientTab);
    m_telExt2 = new QLineEdit(clientTab);
    m_cell = new TMaskEdit(clientTab);
    static_cast<TMaskEdit*>(m_cell)->setEditMask(CellMask);
    m_fax = new TMaskEdit(clientTab);
    static_cast<TMaskEdit*>(m_fax)->setEditMask(CellMask);
    m_email = new QLineEdit(clientTab);
    m_region = new QLineEdit(clientTab);
    m_language = new QComboBox(clientTab);
    clientRow(0, 0, m_clientName);
    clientRow(1, 0, m_address1);
    clientRow(2, 0, m_address2);
    clientRow(3, 0, m_city);
    clientRow(4, 0, m_province);
    clientRow(5, 0, m_postCode);
    clientRow(6, 0, m_email);
    clientRow(7, 0, m_region);
    clientRow(0, 1, m_telExt1);
    clientRow(1, 1, m_telephone2);
    clientRow(2, 1, m_telExt2);
    clientRow(3, 1, m_cell);
    clientRow(4, 1, m_fax);
    clientRow(5, 1, m_language);
    // The four mail dates take rows 8 to 11 of the left column; the stretch on row 12 then takes
    // the spare height and keeps the rows together at the top.
    for (int n = 0; n < 4; ++n) {
        auto* box = new QLineEdit(clientTab);
        m_mailDates.append(box);
        clientRow(8 + n, 0, box);
    }
    cl->setRowStretch(12, 1);
    m_tabs->addTab(clientTab, QString());

    // "&Supplier Details": who does the work, when it went and came back, what it cost.
    auto* supplierTab = new QWidget(m_tabs);
    auto* sl = new QGridLayout(supplierTab);
    const auto supplierRow = [&](int row, int column, QWidget* box) {
        auto* label = new QLabel(supplierTab);
        m_supplierLabels.append(label);
        sl->addWidget(label, row, column * 2);
        sl->addWidget(box, row, column * 2 + 1);
    };
    m_suppCode = new QComboBox(supplierTab);
    // Editable, so that a code missing from the list can be typed; NoInsert keeps such a code from
    // being added to the list.
    m_suppCode->setEditable(true);
    m_suppCode->setInsertPolicy(QComboBox::NoInsert);
    m_suppName = readOnlyBox(supplierTab);
    m_suppAddress1 = readOnlyBox(supplierTab);
    m_suppAddress2 = readOnlyBox(supplierTab);
    m_suppCity = readOnlyBox(supplierTab);
    m_suppProvince = readOnlyBox(supplierTab);
    m_suppPostCode = readOnlyBox(supplierTab);
    m_suppTelephone1 = readOnlyBox(supplierTab);
    m_suppTelephone2 = readOnlyBox(supplierTab);
    m_suppEmail = readOnlyBox(supplierTab);
    m_dateSent = new QLineEdit(supplierTab);
    m_dateReceived = new QLineEdit(supplierTab);
    m_cost = new QLineEdit(supplierTab);
    m_cost->setAlignment(Qt::AlignRight);
    m_suppNotes = new QPlainTextEdit(supplierTab);
    m_suppNotesShown = new QPlainTextEdit(supplierTab);
    m_suppNotesShown->setReadOnly(true);
    m_suppNotesShown->setFocusPolicy(Qt::ClickFocus);
    supplierRow(0, 0, m_suppCode);
    supplierRow(1, 0, m_suppName);
    supplierRow(2, 0, m_suppAddress1);
    supplierRow(3, 0, m_suppAddress2);
    supplierRow(4, 0, m_suppCity);
    supplierRow(5, 0, m_suppProvince);
    supplierRow(0, 1, m_suppPostCode);
    supplierRow(1, 1, m_suppTelephone1);
    supplierRow(2, 1, m_suppTelephone2);
    supplierRow(3, 1, m_suppEmail);
    supplierRow(4, 1, m_dateSent);
    supplierRow(5, 1, m_dateReceived);
    supplierRow(6, 1, m_cost);
    // Placed on the left but created after the cost, so its label is number 13 in m_supplierLabels
    // and matches "Notes" in supplierCaptions.
    supplierRow(6, 0, m_suppNotesShown);
    // The label of the wide notes box spans all four columns, so it is made without supplierRow.
    // It must be appended last to get the last caption.
    auto* notesLabel = new QLabel(supplierTab);
    m_supplierLabels.append(notesLabel);
    sl->addWidget(notesLabel, 7, 0, 1, 4);
    sl->addWidget(m_suppNotes, 8, 0, 1, 4);
    sl->setRowStretch(8, 1);
    m_tabs->addTab(supplierTab, QString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    layout->addWidget(header);
    layout->addWidget(m_tabs, 1);

    // A changed control marks the repair modified when it is left; the estimation's boxes recompute at
    // once.
    for (QLineEdit* box : {m_datePromised, m_clientName, m_address1, m_address2, m_city, m_province, m_postCode,
                           m_telephone2, m_telExt1, m_telExt2, m_cell, m_fax, m_email, m_region, m_dateSent,
                           m_dateReceived, m_cost})
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            // editingFinished also comes when a box is left untouched; isModified is true only
            // after typing, so passing through a box does not mark the repair.
            if (!m_filling && box->isModified())
                changed();
        });
    for (QLineEdit* box : m_mailDates)
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            if (!m_filling && box->isModified())
                changed();
        });
    // textChanged also fires when showValues sets the text; changed ignores that because m_filling
    // is set then.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] { changed(); });
    connect(m_suppNotes, &QPlainTextEdit::textChanged, this, [this] { changed(); });
    connect(m_repairNo, &QLineEdit::editingFinished, this, [this] {
        if (m_filling || !m_repairNo->isModified())
            return;
        // Cleared before the check, not after it: a message box or a change of focus during the
        // check can fire editingFinished again, and the number would then be checked twice.
        m_repairNo->setModified(false);
        Guarded([this] {
            m_repair.values.repairNo = m_repairNo->text();
            if (!m_repair.RepairNoExit()) {
                // On refusal m_repair may hold another number than the one typed, so the box is
                // filled from there before it gets the focus back.
                m_repairNo->setText(m_repair.values.repairNo);
                m_repairNo->setFocus();
            }
            setWindowTitle(m_repair.caption());
        });
    });
    // Unlike the other boxes this one does not ask isModified, so the client is looked up each
    // time editing ends here outside a fill.
    connect(m_telephone, &QLineEdit::editingFinished, this, [this] {
        if (m_filling)
            return;
        Guarded([this] {
            m_repair.values.telephone = m_telephone->value();
            // The other boxes are read before the lookup because showClient below overwrites the
            // client boxes from m_repair.client; a new client's typed details would be lost
            // otherwise. If a date or an amount cannot be read, the lookup is not made.
            if (!takeValues())
                return;
            m_repair.TelephoneExit();
            showClient();
        });
    });
    connect(m_price, &QLineEdit::editingFinished, this, [this] {
        if (m_filling || !m_price->isModified())
            return;
        m_price->setModified(false);
        Guarded([this] {
            // The text is read into a copy, so a failed reading leaves the stored price as it was
            // and sends the focus back to the box.
            Currency price = m_repair.values.price;
            if (!RepairFile::ReadTypedMoney(m_price->text(), price)) {
                m_price->setFocus();
                return;
            }
            m_repair.values.price = price;
            // The totals must be worked out before showTotals, which only displays what m_repair
            // holds.
            m_repair.Recalculate();
            m_repair.modified = true;
            showTotals();
        });
    });
    connect(m_orderTotal, &QLineEdit::editingFinished, this, [this] {
        if (m_filling || !m_orderTotal->isModified())
            return;
        m_orderTotal->setModified(false);
        Guarded([this] {
            Currency typed;
            if (!RepairFile::ReadTypedMoney(m_orderTotal->text(), typed)) {
                m_orderTotal->setFocus();
                return;
            }
            // The typed total is handed over whole and not stored here. All four money boxes are
            // then rewritten, as the price and the taxes may have changed with it.
            m_repair.EstimationTotalExit(typed);
            showTotals();
        });
    });
    for (QCheckBox* box : {m_estimation, m_gstTaxable, m_pstTaxable, m_commission})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (m_filling)
                return;
            // Whichever box was toggled, all four are copied. This relies on every box showing its
            // stored value, which is not so halfway through showValues; the m_filling test above
            // keeps that case out.
            m_repair.values.estimation = m_estimation->isChecked();
            m_repair.values.gstTaxable = m_gstTaxable->isChecked();
            m_repair.values.pstTaxable = m_pstTaxable->isChecked();
            m_repair.values.commission = m_commission->isChecked();
            m_repair.Recalculate();
            m_repair.modified = true;
            showTotals();
        });
    // Fires for a choice from the list and also for every key typed, so the supplier shown follows
    // the text as it grows. A typed "ab1" is stored as "AB1".
    connect(m_suppCode, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (m_filling)
            return;
        Guarded([this, text] {
            // The list shows "CODE - Name"; the box keeps the code alone.
            const QString code = text.section(QStringLiteral(" - "), 0, 0).trimmed().toUpper();
            m_repair.values.suppCode = code;
            m_repair.ShowSupplier();
            m_repair.modified = true;
            showSupplier();
        });
    });
}

// Sets every caption again in the current language. It runs from the constructor and on
// WM_RETRANSLATE, so it must keep the values on screen as they are.
void TfrmRepair::retranslate()
{
    setWindowTitle(m_repair.caption());
    m_menu->setTitle(tr("Repair"));
    m_menuSave->setText(tr("Save Repair"));
    m_menuDelete->setText(tr("Delete Repair"));
    m_menuPrint->setText(tr("Print Repair"));
    m_menuPost->setText(tr("P&ost Repair"));
    m_showToolButtons->setText(tr("Show Tool Buttons"));
    m_save->setText(tr("Save Repair"));
    m_delete->setText(tr("Delete Repair"));
    m_client->setText(tr("Client"));
    m_print->setText(tr("Print Repair"));
    m_label->setText(tr("Print Repair Label"));
    m_sale->setText(tr("Sale Transaction"));
    m_exit->setText(tr("Close Window"));
    m_help->setText(tr("Help"));
    m_post->setText(tr("P&ost"));
    m_post->setToolTip(tr("Post Repair"));
    // New captions change the widths of the buttons, so the bar is fitted again once all of them
    // are set.
    fitToolBar();
    m_repairNoLabel->setText(tr("Repair No:"));
    m_storeLabel->setText(tr("Store No:"));
    m_dateLabel->setText(tr("Date:"));
    m_salesPersonLabel->setText(tr("Sales Person:"));
    m_promisedLabel->setText(tr("Date Promised:"));
    m_transNoLabel->setText(tr("Transaction No:"));
    m_tabs->setTabText(0, tr("&Repair Details"));
    m_tabs->setTabText(1, tr("&Client Details"));
    m_tabs->setTabText(2, tr("&Supplier Details"));
    m_telephoneLabel->setText(tr("Telephone"));
    m_descriptionLabel->setText(tr("Repair Details:"));
    m_estimation->setText(tr("Estimation"));
    m_gstTaxable->setText(tr("GST/HST Taxable"));
    m_pstTaxable->setText(tr("PST Taxable"));
    m_commission->setText(tr("Commission"));
    m_completed->setText(tr("Completed"));
    m_cancelled->setText(tr("Cancelled"));
    m_priceLabel->setText(tr("Estimation"));
    m_gstLabel->setText(tr("GST/HST"));
    m_pstLabel->setText(tr("PST"));
    m_totalLabel->setText(tr("Estimation Total"));
    const char* clientCaptions[] = {"Name", "Address Line 1", "Address Line 2", "City", "Province", "Postal Code",
                                    "E-mail", "Region", "Ext.", "Telephone #2", "Ext.", "Cell Phone", "Fax Number",
                                    "Language", "Mail Date 1", "Mail Date 2", "Mail Date 3", "Mail Date 4"};
    // Captions go to labels by position, and the loop stops at the shorter of the two. The first
    // "Ext." is number 8 because m_telExt1 is the ninth box given to clientRow.
    for (int n = 0; n < m_clientLabels.size() && n < int(std::size(clientCaptions)); ++n)
        m_clientLabels[n]->setText(tr(clientCaptions[n]));
    const char* supplierCaptions[] = {"Repaired By:", "Name", "Address Line 1", "Address Line 2", "City", "Province",
                                      "Postal Code", "Telephone #1", "Telephone #2", "E-mail", "Date Sent:",
                                      "Date Received:", "Cost", "Notes", "Additional Information:"};
    for (int n = 0; n < m_supplierLabels.size() && n < int(std::size(supplierCaptions)); ++n)
        m_supplierLabels[n]->setText(tr(supplierCaptions[n]));
    // Read before clear, which drops the selection. At the first call the list is empty and the
    // index is -1, which becomes 0, English.
    const int language = m_language->currentIndex();
    m_filling = true;
    m_language->clear();
    m_language->addItem(tr("English"));
    m_language->addItem(tr("French"));
    m_language->setCurrentIndex(language < 0 ? 0 : language);
    m_filling = false;
}

void TfrmRepair::applyColours()
{
    SetupScreenColors(this, TColor(Settings().formBackground), TColor(Settings().formText));
}

// Reads one page from the start of the file, at most SupplierPage entries. Suppliers after that
// are not listed, but their codes can still be typed. The blank first entry stands for no
// supplier.
void TfrmRepair::loadSuppliers()
{
    m_filling = true;
    m_suppCode->clear();
    m_suppCode->addItem(QString());
    for (const auto& [code, name] : m_repair.supplierPage(QString(), SupplierPage))
        m_suppCode->addItem(code + QStringLiteral(" - ") + name);
    // Lowered only when the list is complete: filling it changes the current text, and the handler
    // would take that for a choice and mark the repair modified.
    m_filling = false;
}

// Lets m_repair set up the new values first, then shows them; nothing typed before is kept.
void TfrmRepair::NewRepair(int storeNo)
{
    m_repair.NewRepair(storeNo);
    showValues();
}

// Returns false when the repair cannot be loaded, and then leaves the screen untouched.
bool TfrmRepair::LoadRepair(const QString& repairNo, int storeNo)
{
    if (!m_repair.LoadRepair(repairNo, storeNo))
        return false;
    showValues();
    return true;
}

void TfrmRepair::showValues()
{
    const RepairValues& v = m_repair.values;
    // Needed because v refers to the very values the handlers write to. Without it, setting
    // m_estimation would fire its handler, which would copy the old states of the next three boxes
    // into v before they had been shown.
    m_filling = true;
    m_repairNo->setText(v.repairNo);
    m_repairNo->setReadOnly(m_repair.numberLocked);
    // A locked number can still be clicked and copied, but Tab passes it by.
    m_repairNo->setFocusPolicy(m_repair.numberLocked ? Qt::ClickFocus : Qt::StrongFocus);
    m_storeNo->setText(QString::number(v.storeNo));
    m_transDate->setText(v.dateEntered.isValid() ? DateStr(DateTimeConv::fromDateTime(v.dateEntered)) : QString());
    m_salesPerson->setText(v.salesPerson);
    m_datePromised->setText(RepairFile::ShownDate(v.datePromised));
    m_transNo->setText(v.transNo);
    m_description->setPlainText(v.description);
    m_estimation->setChecked(v.estimation);
    m_gstTaxable->setChecked(v.gstTaxable);
    m_pstTaxable->setChecked(v.pstTaxable);
    m_commission->setChecked(v.commission);
    m_completed->setChecked(v.completed);
    m_cancelled->setChecked(v.cancelled);
    m_telephone->setValue(v.telephone);
    m_dateSent->setText(RepairFile::ShownDate(v.dateSent));
    m_dateReceived->setText(RepairFile::ShownDate(v.dateReceived));
    m_cost->setText(RepairFile::ShownMoney(v.cost));
    m_suppNotes->setPlainText(v.suppNotes);
    // The separator is part of the search, so the code AB does not stop at an entry "ABC - ...".
    // An empty code finds nothing either, and the edit text is then simply emptied.
    const int at = m_suppCode->findText(v.suppCode + QStringLiteral(" - "), Qt::MatchStartsWith);
    if (at >= 0)
        m_suppCode->setCurrentIndex(at);
    else
        m_suppCode->setEditText(v.suppCode);
    // Lowered before the helpers run because m_filling is a plain flag, not a counter: showTotals
    // and showClient raise and lower it themselves, so nothing that relies on it may follow them.
    m_filling = false;
    showTotals();
    showClient();
    showSupplier();
    showButtons();
    setWindowTitle(m_repair.caption());
    // Covers the boxes on all the tabs and the edit inside the supplier list. After this, leaving
    // a box without typing is not taken for a change.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->setModified(false);
}

// Writes the stored price and the totals as they stand, without working them out; callers that
// changed a price or a tax box call Recalculate first.
void TfrmRepair::showTotals()
{
    m_filling = true;
    m_price->setText(RepairFile::ShownMoney(m_repair.values.price));
    m_totalGst->setText(RepairFile::ShownMoney(m_repair.totalGst));
    m_totalPst->setText(RepairFile::ShownMoney(m_repair.totalPst));
    m_orderTotal->setText(RepairFile::ShownMoney(m_repair.orderTotal));
    // The two boxes that can be typed in are marked unmodified, so that the rewritten amounts are
    // not read back as typed ones when the box is left.
    m_price->setModified(false);
    m_orderTotal->setModified(false);
    m_filling = false;
}

// Fills the client tab from m_repair.client and locks it when the client is on file. The main
// telephone is on the first tab, outside m_clientGroup, so it stays open for typing and another
// client can still be looked up.
void TfrmRepair::showClient()
{
    const RepairClient& c = m_repair.client;
    m_filling = true;
    m_clientName->setText(c.name);
    m_address1->setText(c.address1);
    m_address2->setText(c.address2);
    m_city->setText(c.city);
    m_province->setText(c.province);
    m_postCode->setText(c.postCode);
    static_cast<TMaskEdit*>(m_telephone2)->setValue(c.telephone2);
    m_telExt1->setText(c.telExt1);
    m_telExt2->setText(c.telExt2);
    static_cast<TMaskEdit*>(m_cell)->setValue(c.cellNumber);
    static_cast<TMaskEdit*>(m_fax)->setValue(c.faxNumber);
    m_email->setText(c.email);
    m_region->setText(c.region);
    // Language 2 is the second entry, French, and any other value shows as English. takeValues
    // turns the index back into 2 or 1.
    m_language->setCurrentIndex(c.language == 2 ? 1 : 0);
    for (int n = 0; n < 4; ++n)
        m_mailDates[n]->setText(RepairFile::ShownDate(c.mailDates[size_t(n)]));
    // A client on file is shown locked; a new one is typed here.
    for (QWidget* box : m_clientGroup->findChildren<QWidget*>())
        if (auto* edit = qobject_cast<QLineEdit*>(box))
            edit->setReadOnly(c.onFile);
    // A combo box has no read-only state as a line edit has, so it is disabled instead.
    m_language->setEnabled(!c.onFile);
    m_filling = false;
}

// Needs no m_filling, since the boxes it writes are read-only and have no handlers that mark the
// repair.
void TfrmRepair::showSupplier()
{
    const RepairSupplier& s = m_repair.supplier;
    m_suppName->setText(s.name);
    m_suppAddress1->setText(s.address1);
    m_suppAddress2->setText(s.address2);
    m_suppCity->setText(s.city);
    m_suppProvince->setText(s.province);
    m_suppPostCode->setText(s.postCode);
    // An empty number skips the mask, which would otherwise print its brackets and hyphen around
    // nothing.
    m_suppTelephone1->setText(s.telephone1.isEmpty() ? QString() : FormatMaskText(PhoneMask, s.telephone1));
    m_suppTelephone2->setText(s.telephone2.isEmpty() ? QString() : FormatMaskText(PhoneMask, s.telephone2));
    m_suppEmail->setText(s.email);
    m_suppNotesShown->setPlainText(s.notes);
}

// Sets the buttons that depend on the state of the repair. Printing is possible only once the
// number is locked, and the menu entries follow their tool buttons. The bar is fitted again
// because hidden buttons free some width.
void TfrmRepair::showButtons()
{
    m_sale->setVisible(m_repair.showSaleTransaction());
    m_post->setVisible(m_repair.showPost());
    m_menuPost->setVisible(m_repair.showPost());
    m_print->setEnabled(m_repair.numberLocked);
    m_menuPrint->setEnabled(m_repair.numberLocked);
    fitToolBar();
}

void TfrmRepair::fitToolBar()
{
    // Fitting can resize the window's contents and so come back here through resizeEvent;
    // m_fitting stops that loop. A call that comes before the bar exists is ignored.
    if (m_fitting || !m_toolBar)
        return;
    m_fitting = true;
    FitToolBar(m_toolBar, {m_save, m_delete, m_client, m_print, m_label, m_sale, m_exit, m_help, m_post},
        contentsRect().width());
    m_fitting = false;
}

// The common end of the plain text handlers. It only marks the repair; the text itself stays in
// the control until takeValues reads it.
void TfrmRepair::changed()
{
    if (!m_filling)
        m_repair.modified = true;
}

// Reads the controls into m_repair, all or nothing: dates and amounts are first read into copies,
// and nothing is stored until each of them has been accepted. A readable promised date with an
// unreadable cost therefore changes neither. On failure the box at fault gets the focus and the
// caller must stop. A click on a tool button does not take the focus from a box, so callers cannot
// count on editingFinished having stored the last entry.
bool TfrmRepair::takeValues()
{
    RepairValues& v = m_repair.values;
    const auto date = [](QLineEdit* box, QDate& target) {
        if (RepairFile::ReadTypedDate(box->text(), target))
            return true;
        box->setFocus();
        return false;
    };
    // The copies start from the stored values because the reading functions take their target by
    // reference.
    QDate promised = v.datePromised, sent = v.dateSent, received = v.dateReceived;
    Currency cost = v.cost, price = v.price;
    std::array<QDate, 4> mailDates = m_repair.client.mailDates;
    if (!date(m_datePromised, promised) || !date(m_dateSent, sent) || !date(m_dateReceived, received))
        return false;
    // The mail dates are checked even for a client on file, though they are stored only for a new
    // one.
    for (int n = 0; n < 4; ++n)
        if (!date(m_mailDates[n], mailDates[size_t(n)]))
            return false;
    if (!RepairFile::ReadTypedMoney(m_cost->text(), cost)) {
        m_cost->setFocus();
        return false;
    }
    if (!RepairFile::ReadTypedMoney(m_price->text(), price)) {
        m_price->setFocus();
        return false;
    }
    // A locked number is the key the repair is filed under, so the box is read only while the
    // number is still open.
    if (!m_repair.numberLocked)
        v.repairNo = m_repairNo->text();
    v.datePromised = promised;
    v.dateSent = sent;
    v.dateReceived = received;
    v.cost = cost;
    v.price = price;
    v.description = m_description->toPlainText();
    v.suppNotes = m_suppNotes->toPlainText();
    v.telephone = m_telephone->value();
    v.estimation = m_estimation->isChecked();
    v.gstTaxable = m_gstTaxable->isChecked();
    v.pstTaxable = m_pstTaxable->isChecked();
    v.commission = m_commission->isChecked();
    RepairClient& c = m_repair.client;
    // The details of a client on file are left as they were loaded; only a new client's are taken
    // from the screen.
    if (!c.onFile) {
        c.name = m_clientName->text();
        c.address1 = m_address1->text();
        c.address2 = m_address2->text();
        c.city = m_city->text();
        c.province = m_province->text();
        c.postCode = m_postCode->text();
        c.telephone2 = static_cast<TMaskEdit*>(m_telephone2)->value();
        c.telExt1 = m_telExt1->text();
        c.telExt2 = m_telExt2->text();
        c.cellNumber = static_cast<TMaskEdit*>(m_cell)->value();
        c.faxNumber = static_cast<TMaskEdit*>(m_fax)->value();
        c.email = m_email->text();
        c.region = m_region->text();
        c.language = m_language->currentIndex() == 1 ? 2 : 1;
        c.mailDates = mailDates;
    }
    return true;
}

// Saves what is on the screen. After a success everything is shown again from m_repair, so that
// the locked number and the buttons follow the saved state.
void TfrmRepair::BtnSaveClick()
{
    if (!takeValues())
        return;
    const bool saved = m_repair.Save();
    // The number check may have proposed another number.
    if (!saved) {
        // Only the number is rewritten after a refusal; the other boxes keep what was typed, ready
        // for another try.
        m_repairNo->setText(m_repair.values.repairNo);
        return;
    }
    showValues();
}

void TfrmRepair::BtnDeleteClick()
{
    if (m_repair.Delete()) {
        // Set before closing, so that closeEvent does not read the boxes and ask about changes to
        // a repair that is gone.
        m_closing = true;
        CloseChildForm(this);
    }
}

void TfrmRepair::BtnClientClick()
{
    // The opener is empty when no client window has been registered, and a message is shown
    // instead. The telephone passed is the stored one, which is set when its box is left.
    if (const ClientOpener opener = ClientWindow())
        opener(this, m_repair.values.telephone, m_repair.values.storeNo);
    else
        ModuleNotAvailable();
}

// Takes the typed values first, so the print does not lag behind the screen. Without a printer in
// TData it ends quietly.
void TfrmRepair::BtnPrintClick()
{
    if (!takeValues())
        return;
    TData& data = m_repair.data();
    const RawPrintSettings raw = RawPrintSettingsFor(Settings());
    if (!data.Prn)
        return;
    // The printer object lives only for this call and works with the same settings that supply the
    // width.
    ReceiptPrinter printer(*data.Prn, raw);
    m_repair.PrintRepair(ProgramFolder, printer, raw.printerWidth);
}

void TfrmRepair::BtnLabelClick()
{
    // The label must be in the queue before the next call, which prints what is queued.
    m_repair.QueueRepairLabel();
    TLabelPrnForm::PrintQueuedLabels(4, this);
}

void TfrmRepair::BtnSaleClick()
{
    // Opens the sale by the number and store kept with the repair; showButtons decides when this
    // button can be seen at all.
    if (const PostedSaleOpener opener = PostedSaleWindow())
        opener(m_repair.values.transNo, m_repair.values.storeNo);
    else
        ModuleNotAvailable();
}

// Posts the repair and closes the window if it was taken. The values are shown again in both
// cases, because Post may have changed them even when it reports false.
void TfrmRepair::BtnPostClick()
{
    if (!takeValues())
        return;
    setUpdatesEnabled(false);
    const bool taken = m_repair.Post();
    setUpdatesEnabled(true);
    showValues();
    if (taken) {
        // As after a deletion, the close must not check the boxes again or ask about changes.
        m_closing = true;
        CloseChildForm(this);
    }
}

// Handles the program's own notices to its windows and passes all other events on to QWidget.
// Returning true marks a notice as dealt with, even when there was nothing to do.
bool TfrmRepair::event(QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type == WM_REFRESHDATA) {
        // A repair changed elsewhere (a sale collected it): its flags and sale are read again.
        Guarded([this] {
            // Skipped for a repair with changes not yet saved, so that a notice from elsewhere
            // does not mix with them, and for one whose number is still open. Only the two flags
            // and the sale number are shown again, not the whole window.
            if (m_repair.numberLocked && !m_repair.modified && m_repair.RefreshState()) {
                m_filling = true;
                m_completed->setChecked(m_repair.values.completed);
                m_cancelled->setChecked(m_repair.values.cancelled);
                m_transNo->setText(m_repair.values.transNo);
                m_filling = false;
                // A repair that a sale has collected may gain the sale button or lose Post, so the
                // buttons are set again with the flags.
                showButtons();
            }
        });
        return true;
    }
    if (type == WM_RECOLOUR) {
        // With the Windows colours chosen, the controls are left as they are, just as in the
        // constructor.
        if (!Settings().windowsColours)
            applyColours();
        return true;
    }
    if (type == WM_RETRANSLATE) {
        retranslate();
        return true;
    }
    return QWidget::event(e);
}

void TfrmRepair::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Called after the base class, so that the bar is fitted to the new width.
    fitToolBar();
}

void TfrmRepair::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The size is set at the first showing only; when the window is hidden and shown again, it
    // keeps the size the user gave it.
    if (m_placed)
        return;
    m_placed = true;
    // Inside the main window it is the frame that must be resized, so its borders are added: a
    // frame of 608 x 510 around a form of 600 x 480 has 8 x 30 of border, and a form of 600 x 445
    // then needs a frame of 608 x 475.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(frame->size() - size() + QSize(int(ScaleToScreen(600)), int(ScaleToScreen(445))));
    else
        resize(int(ScaleToScreen(600)), int(ScaleToScreen(445)));
    // Runs after the default size is set, so that a stored state can replace it.
    if (DataStyle())
        RestoreFormState(DataStyle()->FormStore, this, true, true, m_toolBar, QStringLiteral("Visible"));
    // Asks isHidden and not isVisible, because a bar inside a window not yet on the screen counts
    // as not visible even when it is meant to show.
    m_showToolButtons->setChecked(!m_toolBar->isHidden());
}

// Closes in two steps: first the typed values are taken and m_repair is asked whether the window
// may go, then the window's state is stored and FormClose is called. A refusal in the first step
// ignores the event, and the window stays open with nothing stored.
void TfrmRepair::closeEvent(QCloseEvent* e)
{
    if (!m_closing) {
        bool mayClose = true;
        Guarded([&] {
            // An entry that cannot be read keeps the window open with the focus on its box, since
            // CloseQuery would otherwise decide without the latest values.
            if (!takeValues()) {
                mayClose = false;
                return;
            }
            mayClose = m_repair.CloseQuery();
        });
        if (!mayClose) {
            e->ignore();
            return;
        }
    }
    Guarded([this] {
        if (DataStyle())
            SaveFormState(DataStyle()->FormStore, this, true, true, m_toolBar, QStringLiteral("Visible"));
        m_repair.FormClose();
    });
    e->accept();
}

// Returns the window that shows the repair, or nullptr when it cannot be loaded. Data() must
// already exist, as it is dereferenced without a test.
TfrmRepair* ShowRepairForm(const QString& repairNo, int storeNo)
{
    // A window counts as showing the repair only if its number is locked; a new repair with the
    // same number just typed in does not match. Number and store must both agree, since each store
    // may have its own repair 12.
    for (QWidget* form : ChildForms())
        if (auto* repair = qobject_cast<TfrmRepair*>(form);
            repair && repair->repair().numberLocked && repair->repair().values.repairNo == repairNo.trimmed()
            && repair->repair().values.storeNo == storeNo) {
            ActivateFormByCaption(repair->windowTitle());
            return repair;
        }
    RepairContext context {.variant = ProgramVariant,
                           .refreshNotice = [] { BroadcastRefresh(); },
                           .startPickup = [](const QString& number) {
                               const RepairSaleStarter starter = RepairSaleWindow();
                               // Without a registered sale window the pickup reports false, so the
                               // repair is not taken as handed over to a sale.
                               if (!starter) {
                                   ModuleNotAvailable();
                                   return false;
                               }
                               return starter(MainForm(), number);
                           }};
    auto* form = new TfrmRepair(*Data(), std::move(context));
    if (!form->LoadRepair(repairNo, storeNo)) {
        // The form has no parent and was not yet given to the main window, so it must be deleted
        // here.
        delete form;
        return nullptr;
    }
    if (auto* main = qobject_cast<TMainForm*>(MainForm()))
        main->addChildForm(form);
    else {
        // With no main window to own it, the form stands alone and frees itself when closed.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
    return form;
}
