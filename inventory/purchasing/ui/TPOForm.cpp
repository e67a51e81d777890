// The purchase order window: controls, their handlers and the window messages.
#include "TPOForm.h"

#include "DateTime.h"
#include "Dialogs.h"
#include "FormUtils.h"
#include "GridCellEditors.h"
#include "IniFile.h"
#include "ItemTables.h"
#include "KvelText.h"
#include "MainFormModules.h"
#include "Preferences.h"
#include "ProgramSettings.h"
#include "PurchaseGridColumns.h"
#include "RecordRules.h"
#include "SaleTables.h"
#include "SettingsFile.h"
#include "SettingsTables.h"
#include "TData.h"
#include "PurchaseReceiving.h"
#include "RegisterSupplierForm.h"
#include "TDBNavigator.h"
#include "TDataStyle.h"
#include "TInvPOForm.h"
#include "TItemForm.h"
#include "TLabelPrnForm.h"
#include "TMainForm.h"
#include "TMaskEdit.h"
#include "TableCursorSource.h"
#include "TableNavigatorTarget.h"
#include "ToolBarFit.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"
#include "dUtils06.h"

#include <QAction>
#include <QResizeEvent>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace OrderLineFields;
using Kvel::tr;

// Shows and edits one purchase order: a PurchaseOrder object keeps the header, the lines and the
// rights, while the window copies between it and the boxes. showHeader() brings the order into the
// boxes and takeHeader() brings the boxes back, which must happen before saving, posting or
// closing. While boxes are being filled m_showing is set, so their change handlers do not write
// back. OpenPurchaseOrder() is the way in: it reuses a window already showing the order or loads a
// new one. EnterPurchases() saves the order and passes its number to a receiving window.
TPOForm* POForm = nullptr;

namespace {

constexpr int HelpContext = 4100;
constexpr int OrderReport = 7100;
constexpr int ItemLabels = 1;
constexpr char GridName[] = "POForm.OrdDetGrid";
const QString PhoneMask = QStringLiteral("!\\(999\\) 999-9999;0; ");

QString moneyText(const QVariant& v)
{
    const Currency value = v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::fromDouble(v.toDouble());
    return value == Currency() ? QString() : PurchaseMoneyText(value);
}

void bringForward(QWidget* form)
{
    // Inside the main window the form's parent is an MDI frame, and it is the frame that has to be
    // activated and raised. A form without such a frame is a window of its own and is brought up
    // directly.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        // Activating a minimized frame does not restore it, so it is brought back to normal size
        // first.
        if (sub->isMinimized())
            sub->showNormal();
        sub->mdiArea()->setActiveSubWindow(sub);
        sub->raise();
    } else {
        form->show();
        form->raise();
        form->activateWindow();
    }
}

void showChild(QWidget* form)
{
    // The callers keep no owning pointer to the forms they make; this attribute has Qt delete the
    // form once its close is accepted.
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* main = qobject_cast<TMainForm*>(MainForm()))
        main->addChildForm(form);
    else
        form->show();
}

// Number and store must both match, since the same number can stand for another order in another
// store. Windows with a new order are passed over, because that order is not stored yet.
TPOForm* openOrderWindow(double number, int store)
{
    for (QWidget* w : ChildForms()) {
        auto* form = qobject_cast<TPOForm*>(w);
        if (form && !form->order().NewOrder() && form->orderNumber() == number && form->storeNumber() == store)
            return form;
    }
    return nullptr;
}

} // namespace

// The hooks are set before any control exists, so they reach controls through this when called.
// Later steps build on earlier ones: sources before the grid's columns, columns before their
// stored layout, and texts and rights at the end.
TPOForm::TPOForm(TData& data, QWidget* parent)
    : QWidget(parent)
    , m_data(data)
    , m_order(std::make_unique<PurchaseOrder>(data))
{
    setObjectName(QStringLiteral("POForm"));
    setProperty("HelpContext", HelpContext);
    POForm = this;
    resize(int(ScaleToScreen(665)), int(ScaleToScreen(480)));
    m_order->onBeep = [] { QApplication::beep(); };
    m_order->refreshWindows = [this] { BroadcastRefreshFrom(this); };
    // Qt keeps override cursors on a stack: a text pushes the wait cursor and an empty text pops
    // one. Each call with a text therefore needs its own call with an empty one, or the wait
    // cursor stays.
    m_order->showProgress = [](const QString& text) {
        if (text.isEmpty())
            QApplication::restoreOverrideCursor();
        else
            QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    m_order->quickEntryAt = QuickEntryUnderCell(m_data, this, [this] { return m_grid; });
    m_order->quickEntryForCode = QuickEntryForFileCode(m_data, this);
    // Makes the open and the save hook from one body; save is fixed when the hook is made, while
    // folder, filter and extension come with each call.
    const auto dialog = [this](bool save) {
        return [this, save](const QString& folder, const QString& filter, const QString& extension) -> std::optional<QString> {
            QFileDialog box(this, QString(), folder, filter);
            box.setOption(QFileDialog::DontUseNativeDialog);
            box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            box.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            // A name typed without an extension gets this one: "order" with "txt" becomes
            // "order.txt".
            box.setDefaultSuffix(extension);
            if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
                return std::nullopt;
            return box.selectedFiles().first();
        };
    };
    m_order->chooseOpenFile = dialog(false);
    m_order->chooseSaveFile = dialog(true);

    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_save = m_toolBar->addAction(QString(), this, [this] { BtnSaveClick(); });
    m_delete = m_toolBar->addAction(QString(), this, [this] { BtnDeleteClick(); });
    m_print = m_toolBar->addAction(QString(), this, [this] { BtnPrintClick(); });
    m_label = m_toolBar->addAction(QString(), this, [this] { BtnLabelClick(); });
    m_terminal = new QToolButton(m_toolBar);
    m_terminal->setPopupMode(QToolButton::InstantPopup);
    auto* terminalMenu = new QMenu(m_terminal);
    for (const bool byBarcode : {true, false})
        terminalMenu->addAction(QString(), this, [this, byBarcode] {
            // The right to edit is checked at the moment of the click, as it can change while the
            // window is open. The import writes to the lines' table and not through the grid, so
            // the grid is reloaded afterwards.
            if (m_order->editable()) {
                m_order->ImportFromTerminal(byBarcode);
                m_grid->gridModel()->reload();
            }
        });
    m_terminal->setMenu(terminalMenu);
    m_toolBar->addWidget(m_terminal);
    m_importOrder = m_toolBar->addAction(QString(), this, [this] { BtnImportClick(); });
    m_exportOrder = m_toolBar->addAction(QString(), this, [this] { BtnExportClick(); });
    m_item = m_toolBar->addAction(QString(), this, [this] { BtnItemClick(); });
    m_exit = m_toolBar->addAction(QString(), this, [this] { BtnExitClick(); });
    m_help = m_toolBar->addAction(QString(), this, [] { ShowHelpContext(HelpContext); });
    m_post = new QToolButton(m_toolBar);
    m_post->setPopupMode(QToolButton::InstantPopup);
    // Both entries lead to EnterPurchases() and differ just in the cost mode. applyRights() hides
    // the one the user may not use.
    auto* postMenu = new QMenu(m_post);
    m_postCost = postMenu->addAction(QString(), this, [this] { EnterPurchases(true); });
    m_postRetail = postMenu->addAction(QString(), this, [this] { EnterPurchases(false); });
    m_post->setMenu(postMenu);
    m_toolBar->addWidget(m_post);
    // The record navigator over the order's lines (the grid appends lines, but deletes none itself). It
    // stands at the window's foot: beside the eleven buttons it would push "Post" out of the tool bar at
    // the window's width.
    m_lineTarget = new TableNavigatorTarget(m_order->DetFile(), this);
    m_navigator = new TDBNavigator(this);
    m_navigator->setObjectName(QStringLiteral("DBNavigator"));
    m_navigator->setTarget(m_lineTarget);

    // The header.
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("HeaderPanel"));
    auto* grid = new QGridLayout(m_panel);
    grid->setContentsMargins(4, 4, 4, 4);
    // Each label is also added to m_labels, and retranslate() gives out captions by position. The
    // order of the label() calls below must therefore match the caption list there: order number,
    // date, delivery, store, supplier, address, telephone, fax.
    const auto label = [this](QWidget* buddy) {
        auto* l = new QLabel(m_panel);
        l->setBuddy(buddy);
        m_labels << l;
        return l;
    };
    m_orderNo = new QLineEdit(m_panel);
    m_orderNo->setObjectName(QStringLiteral("OrderNo"));
    m_orderNo->setEnabled(false);
    m_storeNo = new QLineEdit(m_panel);
    m_storeNo->setObjectName(QStringLiteral("StoreNo"));
    m_storeNo->setMaxLength(5);
    m_date = new QDateEdit(m_panel);
    m_date->setObjectName(QStringLiteral("OrdDate"));
    m_date->setCalendarPopup(true);
    m_delivery = new QDateEdit(m_panel);
    m_delivery->setObjectName(QStringLiteral("Delivery"));
    m_delivery->setCalendarPopup(true);
    m_suppCode = new QComboBox(m_panel);
    m_suppCode->setObjectName(QStringLiteral("SuppCode"));
    m_suppCode->setEditable(true);
    m_suppName = new QLineEdit(m_panel);
    m_suppName->setObjectName(QStringLiteral("SuppName"));
    m_suppName->setReadOnly(true);
    // The boxes are named Address1 to Address5, while showSupplier() fills them by index 0 to 4.
    for (int i = 0; i < 5; ++i) {
        auto* line = new QLineEdit(m_panel);
        line->setObjectName(QStringLiteral("Address%1").arg(i + 1));
        line->setReadOnly(true);
        m_address << line;
    }
    m_telephone = new TMaskEdit(m_panel);
    m_telephone->setObjectName(QStringLiteral("Telephone"));
    m_telephone->setEditMask(PhoneMask);
    m_telephone->setReadOnly(true);
    m_telExt = new QLineEdit(m_panel);
    m_telExt->setObjectName(QStringLiteral("TelExt"));
    m_telExt->setReadOnly(true);
    m_fax = new TMaskEdit(m_panel);
    m_fax->setObjectName(QStringLiteral("FaxNumber"));
    m_fax->setEditMask(PhoneMask);
    m_fax->setReadOnly(true);
    m_supplierRemarks = new QLabel(m_panel);
    m_supplierRemarks->setObjectName(QStringLiteral("Label6"));
    QFont bold = m_supplierRemarks->font();
    bold.setBold(true);
    m_supplierRemarks->setFont(bold);
    m_vendor = new QPushButton(m_panel);
    m_vendor->setObjectName(QStringLiteral("BtnVendor"));
    connect(m_vendor, &QPushButton::clicked, this, [this] { BtnVendorClick(); });
    m_special = new QCheckBox(m_panel);
    m_special->setObjectName(QStringLiteral("edSpecialOrder"));

    grid->addWidget(label(m_orderNo), 0, 0);
    grid->addWidget(m_orderNo, 0, 1);
    grid->addWidget(label(m_date), 1, 0);
    grid->addWidget(m_date, 1, 1);
    grid->addWidget(label(m_delivery), 2, 0);
    grid->addWidget(m_delivery, 2, 1);
    m_storeLabel = label(m_storeNo);
    grid->addWidget(m_storeLabel, 3, 0);
    grid->addWidget(m_storeNo, 3, 1);
    grid->addWidget(m_special, 4, 0, 1, 2);
    grid->addWidget(label(m_suppCode), 0, 2);
    auto* supplierRow = new QHBoxLayout;
    supplierRow->addWidget(m_suppCode);
    supplierRow->addWidget(m_suppName, 1);
    supplierRow->addWidget(m_vendor);
    grid->addLayout(supplierRow, 0, 3, 1, 3);
    grid->addWidget(label(m_address.first()), 1, 2);
    grid->addWidget(m_address.at(0), 1, 3, 1, 3);
    grid->addWidget(m_address.at(1), 2, 3, 1, 3);
    grid->addWidget(m_address.at(2), 3, 3);
    grid->addWidget(m_address.at(3), 3, 4);
    grid->addWidget(m_address.at(4), 3, 5);
    grid->addWidget(label(m_telephone), 4, 2);
    grid->addWidget(m_telephone, 4, 3);
    grid->addWidget(m_telExt, 4, 4);
    grid->addWidget(label(m_fax), 5, 2);
    grid->addWidget(m_fax, 5, 3);
    grid->addWidget(m_supplierRemarks, 5, 4, 1, 2);
    grid->setColumnStretch(3, 1);

    // Runs for each character typed. The order looks the supplier up first, then showSupplier()
    // shows what it found; the guard keeps out changes the window makes itself.
    connect(m_suppCode, &QComboBox::currentTextChanged, this, [this] {
        if (m_showing)
            return;
        m_order->ShowSupplier(m_suppCode->currentText());
        showSupplier();
    });
    // Shared by the date, delivery and supplier boxes. The whole header is taken over before
    // HeaderChanged(), so the order does not work with a mix of old and new values.
    const auto headerLeft = [this] {
        if (m_showing)
            return;
        takeHeader();
        m_order->HeaderChanged();
    };
    // The signal also comes when the box is left unchanged; comparing with the order's own date
    // keeps that from counting as a change.
    connect(m_date, &QDateEdit::editingFinished, this, [this, headerLeft] {
        if (m_date->date() != m_order->date)
            headerLeft();
    });
    connect(m_delivery, &QDateEdit::editingFinished, this, [this, headerLeft] {
        if (m_delivery->date() != m_order->delivery)
            headerLeft();
    });
    // Compared without outer spaces and in capitals, so " ab1 " counts as the stored "AB1". The
    // line edit exists because the box was made editable above; turning that off would delete it
    // and end this connection.
    connect(m_suppCode->lineEdit(), &QLineEdit::editingFinished, this, [this, headerLeft] {
        if (m_suppCode->currentText().trimmed().toUpper() != m_order->supplierCode())
            headerLeft();
    });
    connect(m_special, &QCheckBox::toggled, this, [this] {
        if (!m_showing)
            m_order->specialOrder = m_special->isChecked();
    });
    // The store belongs to the key of a stored order, so it can be set for a new order alone. Text
    // that is not a number gives store 0.
    connect(m_storeNo, &QLineEdit::editingFinished, this, [this] {
        if (!m_showing && m_order->NewOrder())
            m_order->storeNo = m_storeNo->text().trimmed().toInt();
    });

    // The lines.
    m_lineSource = new TableCursorSource(&m_order->DetFile(), this);
    m_itemList = new TableCursorSource(&m_order->ItmLook(), this);
    m_grid = new TdcxGrid(this);
    m_grid->setObjectName(QStringLiteral("OrdDetGrid"));
    m_grid->setCellEditing(true);
    m_grid->setFooterVisible(true);
    connect(m_grid, &TdcxGrid::entered, this, [this] { m_order->EnterLines(); });

    // The foot: the line's remarks, who changed the order last, the notes.
    auto* foot = new QWidget(this);
    auto* footLayout = new QHBoxLayout(foot);
    footLayout->setContentsMargins(4, 2, 4, 2);
    m_itemRemarks = new QLabel(foot);
    m_itemRemarks->setFont(bold);
    m_userName = new QLineEdit(foot);
    m_userName->setObjectName(QStringLiteral("UserName"));
    m_userName->setReadOnly(true);
    m_dateModified = new QLineEdit(foot);
    m_dateModified->setObjectName(QStringLiteral("DateModified"));
    m_dateModified->setReadOnly(true);
    footLayout->addWidget(m_navigator);
    footLayout->addWidget(m_itemRemarks, 1);
    footLayout->addWidget(m_userName);
    footLayout->addWidget(m_dateModified);
    m_notesPanel = new QWidget(this);
    m_notesPanel->setObjectName(QStringLiteral("NotesPanel"));
    auto* notesLayout = new QHBoxLayout(m_notesPanel);
    notesLayout->setContentsMargins(4, 2, 4, 2);
    m_notesLabel = new QLabel(m_notesPanel);
    m_notesLabel->setFont(bold);
    m_notes = new QPlainTextEdit(m_notesPanel);
    m_notes->setObjectName(QStringLiteral("Notes"));
    m_notes->setMaximumHeight(int(ScaleToScreen(60)));
    notesLayout->addWidget(m_notesLabel);
    notesLayout->addWidget(m_notes, 1);
    // The notes reach the order with every change, so they need no leaving signal. The guard
    // matters when showHeader() sets the text, which fires this same signal.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_order->notes = m_notes->toPlainText();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);
    layout->addWidget(foot);
    layout->addWidget(m_notesPanel);

    // The remarks label follows the current line whichever way it was reached, by the grid or by
    // the navigator. The hook holds this window's pointer, so the destructor has to clear it.
    m_order->DetFile().afterScroll = [this](Table& lines) { m_itemRemarks->setText(lines.value(Remarks).toString()); };

    m_storeLabel->setVisible(ProgramVariant == 3);
    m_storeNo->setVisible(ProgramVariant == 3);
    loadSuppliers();
    setColumns();
    // The stored layout is applied to columns that already exist, so it comes after setColumns().
    // If the file cannot be read, the columns keep their built-in layout and the window opens all
    // the same.
    if (const QString file = GridSettingsFile; !file.isEmpty()) {
        try {
            IniFile ini(file);
            m_grid->restoreLayout(ini, QString::fromLatin1(GridName));
        } catch (const Exception&) {
        }
    }
    retranslate();
    applyRights();
}

TPOForm::~TPOForm()
{
    // Cleared first, so that no movement in the lines' table during the teardown reaches a label
    // about to go.
    m_order->DetFile().afterScroll = {};
    // Each user goes before what it uses: the navigator before its target, the grid before its
    // sources. All of them go before m_order, whose tables they read and which is destroyed after
    // this body.
    delete m_navigator;
    delete m_lineTarget;
    delete m_grid;
    delete m_lineSource;
    delete m_itemList;
    if (POForm == this)
        POForm = nullptr;
}

// Replaces the supplier list without touching the order or losing a half-typed code.
void TPOForm::loadSuppliers()
{
    // The old value is kept and put back, not simply set to false, so a call made while the window
    // is already filling its boxes does not lift that guard too early.
    const bool showing = m_showing;
    m_showing = true;
    const QSignalBlocker quiet(m_suppCode);
    const QString typed = m_suppCode->currentText();
    m_suppCode->clear();
    Table& suppliers = m_order->VenLook();
    for (const QVariantList& row : suppliers.readRows(0, int(suppliers.recordCount()), {KvelSup::Code}))
        m_suppCode->addItem(row.at(0).toString());
    // Filling an emptied box makes its first item the current text; this brings back what stood
    // there before.
    m_suppCode->setCurrentText(typed);
    m_showing = showing;
}

// The order is read first, as everything after depends on it: the boxes show it, the rights ask
// whether it is new or editable, and the caption comes from it.
void TPOForm::LoadOrder(Table& orders)
{
    m_order->LoadOrder(orders);
    showHeader();
    m_grid->gridModel()->reload();
    applyRights();
    retranslate();
}

void TPOForm::showHeader()
{
    // Without the guard the first boxes set would fire handlers that read the others while they
    // still hold old values, and would write those into the order.
    m_showing = true;
    m_orderNo->setText(m_order->orderNo);
    m_storeNo->setText(QString::number(m_order->storeNo));
    m_storeNo->setEnabled(m_order->NewOrder());
    // An order without a date shows today, and one without a delivery date shows the date just put
    // in the order date box. That box must therefore be set first.
    m_date->setDate(m_order->date.isValid() ? m_order->date : QDate::currentDate());
    m_delivery->setDate(m_order->delivery.isValid() ? m_order->delivery : m_date->date());
    m_suppCode->setCurrentText(m_order->supplierCode());
    m_notes->setPlainText(m_order->notes);
    m_userName->setText(m_order->userName);
    m_dateModified->setText(m_order->dateModified.isValid() ? m_order->dateModified.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString());
    m_special->setChecked(m_order->specialOrder);
    showSupplier();
    m_showing = false;
    // A new order shows today's dates: the order keeps what the boxes show.
    if (!m_order->date.isValid())
        m_order->date = m_date->date();
    if (!m_order->delivery.isValid())
        m_order->delivery = m_delivery->date();
}

// The reverse of showHeader(). The box being edited may not have signalled yet when a tool bar
// button is clicked, so saving, posting and closing call this rather than trust the handlers.
void TPOForm::takeHeader()
{
    m_order->date = m_date->date();
    m_order->delivery = m_delivery->date();
    // The supplier is looked up again only when the code differs beyond case and outer spaces; an
    // unchanged code keeps the supplier details the order already has.
    if (m_suppCode->currentText().trimmed().toUpper() != m_order->supplierCode()) {
        m_order->ShowSupplier(m_suppCode->currentText());
        showSupplier();
    }
    m_order->notes = m_notes->toPlainText();
    m_order->specialOrder = m_special->isChecked();
    // A stored order is found by number and store together, so its store is left as it was loaded.
    if (m_order->NewOrder())
        m_order->storeNo = m_storeNo->text().trimmed().toInt();
}

void TPOForm::showSupplier()
{
    const OrderSupplier& s = m_order->supplier();
    const bool showing = m_showing;
    m_showing = true;
    // The box is rewritten only for a real difference. Typing "ab1" for "AB1" is left alone, so
    // the text and the cursor do not jump under the user's hands.
    if (m_suppCode->currentText().trimmed().toUpper() != m_order->supplierCode())
        m_suppCode->setCurrentText(m_order->supplierCode());
    m_showing = showing;
    m_suppName->setText(s.name);
    // An address with fewer lines than boxes is allowed: value(i) past its end gives an empty
    // text, so three lines leave the last two boxes empty and clear what an earlier supplier had
    // there.
    for (int i = 0; i < m_address.size(); ++i)
        m_address.at(i)->setText(s.address.value(i));
    m_telephone->setValue(s.telephone);
    m_telExt->setText(s.telExt);
    m_fax->setValue(s.fax);
    m_supplierRemarks->setText(s.remarks);
}

// Must run again after each load or save, because a saved order is no longer new and may have
// become editable or read-only. Rights and the order's state are asked afresh each time.
void TPOForm::applyRights()
{
    const OrderRights r = m_order->rights();
    const bool editable = m_order->editable();
    m_save->setEnabled(editable);
    // A new order is not stored yet, so there is nothing to delete, whatever the user's right.
    m_delete->setEnabled(r.remove && !m_order->NewOrder());
    m_print->setEnabled(r.print);
    m_item->setEnabled(r.items);
    m_vendor->setEnabled(r.suppliers);
    m_label->setEnabled(r.labels);
    m_postCost->setVisible(r.costPost);
    m_postRetail->setVisible(r.retailPost);
    // One of the two rights is enough to keep the button: with retail posting alone the menu opens
    // with that single entry.
    m_post->setEnabled(r.costPost || r.retailPost);
    // A read-only order takes no change from the header, the notes, the grid or an import.
    m_panel->setEnabled(editable);
    m_notes->setReadOnly(!editable);
    m_grid->setCellEditing(editable);
    m_terminal->setEnabled(editable);
    m_importOrder->setEnabled(editable);
    m_vendor->setEnabled(r.suppliers);
}

// Builds the grid's columns from the user's rights and the current language: four without the
// right to post at cost, six with it. It replaces the whole set, so a change to a single column is
// made here as well.
void TPOForm::setColumns()
{
    const QString priceField = m_order->retailPriceField();
    // Quantity and price share this test, so the focus passes over both until the line's item is
    // found.
    const auto itemFound = LineItemFound(m_order->DetFile());
    QList<GridColumn> columns = {
        ItemCodeColumn(ItemCodeLookup {.itemList = m_itemList,
                                       .priceField = priceField,
                                       .priceCaption = tr("Regular Price"),
                                       .dropDownWidth = 600,
                                       .addNewItem = [this](const QString& text) { return m_order->AddNewItem(text); },
                                       .addUnknownCode = [this](const QString& code) { return m_order->AddUnknownCode(code); }},
                       *m_data.DefFile),
        ItemPictureColumn(m_order->DetFile()),
        GridColumn {.field = Description, .caption = tr("Description"), .width = 200, .editable = true, .maxLength = 40},
        GridColumn {.field = Quantity, .caption = tr("Quantity"), .type = FieldType::Int32, .width = 60,
            .summary = FooterSummary::Sum, .editable = true, .focusableAt = itemFound},
    };
    // Prices and amounts only for who may receive at cost.
    if (m_order->rights().costPost) {
        // Price can be typed and Amount cannot take the focus.
        columns << GridColumn {.field = Price, .caption = tr("Price"), .type = FieldType::Currency, .width = 80,
            .editable = true, .display = moneyText, .focusableAt = itemFound};
        columns << GridColumn {.field = Amount, .caption = tr("Amount"), .type = FieldType::Currency, .width = 90,
            .summary = FooterSummary::Sum, .focusable = false, .display = moneyText};
    }
    m_grid->setSource(m_lineSource, columns);
}

// Sets all texts but the grid's captions; those come from setColumns(), which has to be called as
// well when the language changes.
void TPOForm::retranslate()
{
    setWindowTitle(m_order->caption());
    m_save->setText(tr("Save"));
    m_save->setToolTip(tr("Save Purchase Order"));
    m_delete->setText(tr("Delete"));
    m_delete->setToolTip(tr("Delete Purchase Order"));
    m_print->setText(tr("Print"));
    m_print->setToolTip(tr("Print Purchase Order"));
    m_label->setText(tr("Labels"));
    m_label->setToolTip(tr("Print Purchase Order Labels"));
    m_terminal->setText(tr("Import"));
    m_terminal->setToolTip(tr("Import from PT600"));
    // By position: the constructor added the barcode entry first and the item code entry second.
    m_terminal->menu()->actions().at(0)->setText(tr("Import by Barcode"));
    m_terminal->menu()->actions().at(1)->setText(tr("Import by Item Code"));
    m_importOrder->setText(tr("Import Order"));
    m_importOrder->setToolTip(tr("Import Order"));
    m_exportOrder->setText(tr("Export Order"));
    m_exportOrder->setToolTip(tr("Export Order"));
    m_item->setText(tr("&Item"));
    m_exit->setText(tr("Close"));
    m_exit->setToolTip(tr("Close Window"));
    m_help->setText(tr("Help"));
    m_post->setText(tr("Post"));
    m_post->setToolTip(tr("Post Purchase Order"));
    m_postCost->setText(tr("Post with cost prices"));
    m_postRetail->setText(tr("Post with retail prices"));
    // In the order in which the constructor called label(). A header label added there needs its
    // caption at the same place here, or the captions after it move to the wrong boxes.
    const QStringList captions = {tr("Order No:"), tr("Date:"), tr("Delivery:"), tr("Store No:"), tr("From:"),
        tr("Address:"), tr("Tel.:"), tr("Fax:")};
    for (int i = 0; i < m_labels.size() && i < captions.size(); ++i)
        m_labels.at(i)->setText(captions.at(i));
    m_vendor->setText(tr("&Supplier"));
    m_special->setText(tr("Special Order"));
    // Splitting at the empty string gives single letters, with empty parts at both ends that are
    // skipped. Joined by line breaks, "NOTES" becomes five lines of one letter, so the label runs
    // down beside the box.
    m_notesLabel->setText(tr("NOTES").split(QString(), Qt::SkipEmptyParts).join(QLatin1Char('\n')));
    // New texts change the buttons' widths, so the fit is worked out again after they are set.
    fitToolBar();
}

// Every button, "Post" last among them, stays in sight at the window's width, in either language.
void TPOForm::fitToolBar()
{
    // Fitting can change sizes and so lead back here through resizeEvent(); m_fitting stops that
    // loop. The tool bar is null until the constructor has made it.
    if (m_fitting || !m_toolBar)
        return;
    m_fitting = true;
    FitToolBar(m_toolBar, {m_save, m_delete, m_print, m_label, m_importOrder, m_exportOrder, m_item, m_exit, m_help},
        contentsRect().width());
    m_fitting = false;
}

void TPOForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToolBar();
}

QString TPOForm::footerText(const char* field) const
{
    // Found by field name because the columns depend on the user's rights.
    return m_grid->footerText(m_grid->gridModel()->columnOf(QString::fromLatin1(field)));
}

QStringList TPOForm::visibleColumns() const
{
    QStringList out;
    for (const GridColumn& c : m_grid->gridModel()->columns())
        out << c.caption;
    return out;
}

void TPOForm::BtnSaveClick()
{
    // Brings in what is still being typed before the order is stored.
    takeHeader();
    const OrderSaveResult result = m_order->Save();
    // A saved order may differ from what the boxes show, and it is no longer new, so the header,
    // the rights and the caption are brought up to date. After any other result the boxes keep the
    // user's input.
    if (result == OrderSaveResult::Saved) {
        showHeader();
        applyRights();
        retranslate();
    }
    m_grid->gridModel()->reload();
}

void TPOForm::BtnDeleteClick()
{
    // Any other answer leaves the window open with the order unchanged on screen.
    if (m_order->Delete())
        CloseChildForm(this);
}

void TPOForm::BtnPrintClick()
{
    RequestReport(OrderReport);
}

void TPOForm::BtnLabelClick()
{
    // If queueing throws, printing is skipped and the message is shown instead.
    try {
        m_order->QueueLabels(*m_data.LblTmp);
        TLabelPrnForm::PrintQueuedLabels(ItemLabels, this);
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
    }
}

void TPOForm::BtnImportClick()
{
    // The import changes the lines' table directly; the grid shows the new lines after the reload.
    // applyRights() disables this button for a read-only order.
    m_order->ImportOrderFile();
    m_grid->gridModel()->reload();
}

void TPOForm::BtnExportClick()
{
    m_order->ExportOrderFile();
}

void TPOForm::BtnItemClick()
{
    // The item comes from the current record of the lines' table, and the item window opens on the
    // order's own store.
    ShowItemForm(m_order->DetFile().value(ItemCode).toString(), m_order->storeNo);
}

void TPOForm::BtnVendorClick()
{
    ShowSupplierForm(m_suppCode->currentText().toUpper());
}

void TPOForm::BtnExitClick()
{
    CloseChildForm(this);
}

// Hands the order over to a receiving window by way of the stored data: the header is taken, the
// order saved, and the receiving window given just the order number and the cost mode.
void TPOForm::EnterPurchases(bool costMode)
{
    takeHeader();
    // The receiving window opens even when the save failed: the stored order is what it reads.
    if (m_order->SaveForPosting() == OrderSaveResult::Saved) {
        showHeader();
        retranslate();
    }
    m_grid->gridModel()->reload();
    const QString caption = costMode ? tr("Enter Purchases (Cost Price)") : tr("Enter Purchases (Retail Price)");
    // The caption serves as the window's identity, so each of the two modes has one receiving
    // window at a time. If it is already open it is brought up, and this order is not loaded into
    // it.
    if (ActivateFormByCaption(caption))
        return;
    auto* form = new TInvPOForm(m_data);
    // Lets the receiving window close the window of an order it has dealt with. The lambda
    // captures nothing, so it still works after this order window is gone; it searches the open
    // windows afresh, and text such as " 1042" is trimmed and compared as the number 1042.
    form->receiving().closeOrderWindows = [](const QString& orderNo, int store) {
        if (TPOForm* open = openOrderWindow(orderNo.trimmed().toDouble(), store))
            CloseChildForm(open);
    };
    showChild(form);
    form->SetupFromOrder(m_order->orderNo, costMode);
}

void TPOForm::keyPressEvent(QKeyEvent* e)
{
    // Enter outside the grid and the notes moves to the next control.
    QWidget* focus = QApplication::focusWidget();
    // The notes are left out because Enter starts a new line there, and the grid because Enter
    // belongs to its cell editing.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !m_grid->isAncestorOf(focus) && focus != m_notes) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TPOForm::event(QEvent* e)
{
    if (e->type() == WM_REFRESHDATA) {
        // A failed refresh does not stop the message: the supplier box and the grid are still
        // filled from the data at hand.
        try {
            m_order->RefreshLists();
        } catch (const Exception&) {
        }
        loadSuppliers();
        m_grid->gridModel()->reload();
        return true;
    }
    if (e->type() == WM_RETRANSLATE) {
        // Both calls are needed: the first does the controls, the second the column captions.
        retranslate();
        setColumns();
        return true;
    }
    return QWidget::event(e);
}

void TPOForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events come again, for instance after the window was hidden; without this flag each one
    // would throw away the size and place the user has chosen.
    if (m_placed)
        return;
    m_placed = true;
    // The frame is larger than the form by its borders and title, so that difference is kept and
    // the wanted form size added. A frame of 408 by 330 around a form of 400 by 300 has 8 by 30 to
    // spare and becomes 673 by 510 at a screen scale of 1.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(frame->size() - size() + QSize(int(ScaleToScreen(665)), int(ScaleToScreen(480))));
    // Comes after the default size, so a stored position and size take its place.
    if (DataStyle())
        RestoreFormState(DataStyle()->FormStore, this, true, true);
}

void TPOForm::closeEvent(QCloseEvent* e)
{
    // Taken before the question, so that a change still in the box being edited counts when the
    // order decides whether there is something to ask.
    takeHeader();
    if (!m_order->CloseQuestion()) {
        e->ignore();
        return;
    }
    // The layout is stored only once the close is agreed. A failure here is shown but does not
    // hold the window open, as the order itself has been dealt with already.
    try {
        if (const QString file = GridSettingsFile; !file.isEmpty()) {
            IniFile ini(file);
            m_grid->storeLayout(ini, QString::fromLatin1(GridName));
            ini.updateFile();
        }
        if (DataStyle())
            SaveFormState(DataStyle()->FormStore, this, true, true);
    } catch (const Exception& ex) {
        ShowDialog(tr("Error"), QStringLiteral("H"), ex.message(), tr("&Ok"));
    }
    e->accept();
}

// Answers true when the order ends up on screen, in a window already open or in a new one, and
// false when it is not stored. The open windows are searched first, so unsaved changes there are
// kept and not hidden behind a second copy.
bool OpenPurchaseOrder(QWidget*, double number, int store)
{
    if (TPOForm* open = openOrderWindow(number, store)) {
        bringForward(open);
        return true;
    }
    TData* data = Data();
    auto orders = OpenTable(*data->dbKvel, QString::fromLatin1(KvelPos::TableName), QString::fromLatin1(KvelPos::ByPONumber), true);
    // Checked before the window is made, so an unknown order leaves nothing to clean up.
    if (!orders->findKey({number, store})) {
        ShowInfo(tr("Can not locate the Order"));
        return false;
    }
    auto* form = new TPOForm(*data);
    // The order is read while the table stands on the found record, and before the window is
    // shown, so it does not appear empty. The table is local to this call, so LoadOrder() must
    // take all it needs from it.
    form->LoadOrder(*orders);
    showChild(form);
    return true;
}
