// The purchases receiving window: controls, their handlers and the window messages.
#include "TInvPOForm.h"

#include "Dialogs.h"
#include "FormUtils.h"
#include "GridCellEditors.h"
#include "ItemTables.h"
#include "KvelText.h"
#include "MainFormModules.h"
#include "Preferences.h"
#include "ProgramSettings.h"
#include "PurchaseGridColumns.h"
#include "RecordRules.h"
#include "TData.h"
#include "SettingsFile.h"
#include "SettingsTables.h"
#include "RegisterSupplierForm.h"
#include "TItemForm.h"
#include "TLabelPrnForm.h"
#include "TableCursorSource.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PurchaseLineFields;
using Kvel::tr;

// Drives receiving goods into stock from a thin window: the controls hand what is typed to a
// PurchaseReceiving object, which keeps the lines and posts them, and which calls back into the
// window to beep, open the quick item entry or choose a file. The constructor makes the controls
// without captions, then retranslate() gives them their texts and builds the grid's columns.
// SetupFromOrder() loads an order afterwards and runs retranslate() again, because the caption and
// the columns depend on the cost mode. Header boxes pass their values on when left, and date and
// reference once more before posting or closing. A successful post ends in setPosted(), which
// locks the input and opens printing.
TInvPOForm* InvPOForm = nullptr;

namespace {

constexpr int HelpContext = 4100;

QString moneyText(const QVariant& v)
{
    return PurchaseMoneyText(v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>()
                                                                             : Currency::fromDouble(v.toDouble()));
}

} // namespace

// The receiving object is made in the initializer list because the body asks it for rights and
// wraps its tables in cursor sources. loadSuppliers() and retranslate() stand last, as they write
// to controls made further up.
TInvPOForm::TInvPOForm(TData& data, QWidget* parent)
    : QWidget(parent)
    , m_data(data)
    , m_receiving(std::make_unique<PurchaseReceiving>(data))
{
    setObjectName(QStringLiteral("InvPOForm"));
    // With two windows open the pointer names the newer one; the destructor clears it only if it
    // still points to the window being destroyed.
    InvPOForm = this;
    resize(int(ScaleToScreen(760)), int(ScaleToScreen(460)));
    m_receiving->onBeep = [] { QApplication::beep(); };
    // The grid is handed over as a function because m_grid is still null at this point; the lambda
    // reads the member when the entry opens.
    m_receiving->quickEntryAt = QuickEntryUnderCell(m_data, this, [this] { return m_grid; });
    m_receiving->quickEntryForCode = QuickEntryForFileCode(m_data, this);
    m_receiving->chooseImportFile = [this](const QString& folder, const QString& name) -> std::optional<QString> {
        // Joining folder and name preselects the expected file: "C:/Data" and "in.txt" open on
        // "C:/Data/in.txt". A cancelled dialog gives an empty string, which is passed on as no
        // value.
        const QString file = QFileDialog::getOpenFileName(this, QString(), folder + QLatin1Char('/') + name, QString(),
                                                          nullptr, QFileDialog::DontUseNativeDialog);
        return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
    };

    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Builds both import buttons; terminal decides which import the menu entries call. Barcode is
    // added first and item code second, and retranslate() sets their texts by that position, so
    // the order must stay the same in both places.
    const auto importMenu = [this](bool terminal) {
        auto* button = new QToolButton(m_toolBar);
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        for (const bool byBarcode : {true, false}) {
            menu->addAction(QString(), this, [this, terminal, byBarcode] {
                if (terminal)
                    m_receiving->ImportFromTerminal(byBarcode);
                else
                    m_receiving->ImportFromTextFile(byBarcode, Settings().exportDir);
            });
        }
        button->setMenu(menu);
        m_toolBar->addWidget(button);
        return button;
    };
    m_import = importMenu(true);
    m_import2 = importMenu(false);
    m_post = m_toolBar->addAction(QString(), this, [this] { BtnPostClick(); });
    m_print = m_toolBar->addAction(QString(), this, [this] { BtnPrintClick(); });
    m_print2 = m_toolBar->addAction(QString(), this, [this] { BtnPrint2Click(); });
    m_label = m_toolBar->addAction(QString(), this, [this] { BtnLabelClick(); });
    m_item = m_toolBar->addAction(QString(), this, [this] { BtnItemClick(); });
    m_vendor = m_toolBar->addAction(QString(), this, [this] { BtnVendorClick(); });
    m_exit = m_toolBar->addAction(QString(), this, [this] { BtnExitClick(); });
    m_help = m_toolBar->addAction(QString(), this, [] { ShowHelpContext(HelpContext); });
    // Printing waits for a posted purchase: setPosted() turns these two on.
    m_print->setEnabled(false);
    m_print2->setEnabled(false);
    // These rights are read once, here. Without the label right that button is hidden as well,
    // while the item and supplier buttons are just greyed.
    m_item->setEnabled(m_receiving->mayOpenItems());
    m_vendor->setEnabled(m_receiving->mayOpenSuppliers());
    m_label->setEnabled(m_receiving->mayPrintLabels());
    m_label->setVisible(m_receiving->mayPrintLabels());

    m_panel = new QWidget(this);
    auto* panelLayout = new QHBoxLayout(m_panel);
    m_dateLabel = new QLabel(m_panel);
    m_date = new QDateEdit(QDate::currentDate(), m_panel);
    m_date->setObjectName(QStringLiteral("OrdDate"));
    m_date->setCalendarPopup(true);
    m_referenceLabel = new QLabel(m_panel);
    m_reference = new QLineEdit(m_panel);
    m_reference->setObjectName(QStringLiteral("OrderNo"));
    m_reference->setMaxLength(12);
    m_supplierLabel = new QLabel(m_panel);
    m_suppCode = new QComboBox(m_panel);
    m_suppCode->setObjectName(QStringLiteral("SuppCode"));
    m_suppCode->setEditable(true);
    m_suppName = new QLineEdit(m_panel);
    m_suppName->setObjectName(QStringLiteral("SuppName"));
    m_suppName->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(m_dateLabel), static_cast<QWidget*>(m_date),
                       static_cast<QWidget*>(m_referenceLabel), static_cast<QWidget*>(m_reference),
                       static_cast<QWidget*>(m_supplierLabel), static_cast<QWidget*>(m_suppCode)})
        panelLayout->addWidget(w);
    panelLayout->addWidget(m_suppName, 1);
    // editingFinished also comes when the box is left unchanged, so the comparison keeps
    // HeaderChanged() for real changes. The new date is stored first, so that HeaderChanged()
    // finds it in place.
    connect(m_date, &QDateEdit::editingFinished, this, [this] {
        if (m_receiving->date != m_date->date()) {
            m_receiving->date = m_date->date();
            m_receiving->HeaderChanged();
        }
    });
    // Enter and then leaving the box can signal twice for one edit; the second time the texts are
    // equal and nothing happens.
    connect(m_reference, &QLineEdit::editingFinished, this, [this] {
        if (m_receiving->reference != m_reference->text()) {
            m_receiving->reference = m_reference->text();
            m_receiving->HeaderChanged();
        }
    });
    // This signal comes with each typed character as well as with a choice from the list, so the
    // supplier name follows the typing.
    connect(m_suppCode, &QComboBox::currentTextChanged, this, [this] { SuppCodePropertiesEditValueChanged(); });

    // The three sources point at tables that m_receiving owns, so they must go before it does; the
    // destructor sees to that.
    m_lineSource = new TableCursorSource(&m_receiving->TrnData(), this);
    m_itemList = new TableCursorSource(&m_receiving->ItmLook(), this);
    m_barcodeList = new TableCursorSource(&m_receiving->ItmLookByBarcode(), this);
    m_grid = new TdcxGrid(this);
    m_grid->setObjectName(QStringLiteral("TrnGrid"));
    m_grid->setCellEditing(true);
    m_grid->setFooterVisible(true);
    // The Post button doubles as the sign that lines may still be entered: once it is disabled
    // after posting, moving into the grid no longer calls EnterLines().
    connect(m_grid, &TdcxGrid::entered, this, [this] {
        if (m_post->isEnabled())
            m_receiving->EnterLines();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);
    loadSuppliers();
    retranslate();
}

// The order matters. The grid reads through the sources, and the sources read tables inside
// m_receiving. That member is destroyed right after this body, while QWidget deletes its children
// later still, so leaving them to Qt would let them outlive their tables.
TInvPOForm::~TInvPOForm()
{
    delete m_grid;
    delete m_lineSource;
    delete m_itemList;
    delete m_barcodeList;
    if (InvPOForm == this)
        InvPOForm = nullptr;
}

// Refills the supplier list and keeps what the user has typed. It runs at construction and again
// on each data refresh, which can come in the middle of an entry.
void TInvPOForm::loadSuppliers()
{
    // Clearing and filling the box changes its text; without the blocker that would look up a
    // supplier and report a header change the user never made.
    const QSignalBlocker quiet(m_suppCode);
    const QString typed = m_suppCode->currentText();
    m_suppCode->clear();
    Table& suppliers = *m_data.VenFile;
    if (!suppliers.active())
        suppliers.open();
    for (const QVariantList& row : suppliers.readRows(0, int(suppliers.recordCount()), {KvelSup::Code}))
        m_suppCode->addItem(row.at(0).toString());
    // The first item added to an emptied box becomes its current text, so the typed text has to be
    // put back after the loop.
    m_suppCode->setCurrentText(typed);
}

// The order must be read first: the supplier code, the caption and the cost mode used in the next
// steps all come from the receiving object.
void TInvPOForm::SetupFromOrder(const QString& orderNo, bool costMode)
{
    m_receiving->SetupFromOrder(orderNo, costMode);
    // When the text differs from what the box holds, this sets off the box's change handler, which
    // fills the supplier name and calls HeaderChanged().
    m_suppCode->setCurrentText(m_receiving->supplierCode());
    retranslate();
    // The footer's sums are of the lines just read.
    m_grid->gridModel()->reload();
}

// Sets the texts and also replaces the grid's columns, since their captions are translated and the
// cost column depends on the mode. It can be called again at any time after the controls and
// sources exist.
void TInvPOForm::retranslate()
{
    setWindowTitle(m_receiving->caption());
    m_import->setText(tr("Import"));
    m_import->setToolTip(tr("Import from PT600"));
    m_import2->setText(tr("Import File"));
    m_import2->setToolTip(tr("Import from text file"));
    // Position 0 is the barcode import and position 1 the item code import, as the constructor
    // added them.
    for (QToolButton* button : {m_import, m_import2}) {
        const QList<QAction*> actions = button->menu()->actions();
        actions.at(0)->setText(tr("Import by Barcode"));
        actions.at(1)->setText(tr("Import by Item Code"));
    }
    m_post->setText(tr("Post"));
    m_post->setToolTip(tr("Post Purchases"));
    m_print->setText(tr("Print"));
    m_print->setToolTip(tr("Print/Display Purchases"));
    m_print2->setText(tr("Ticket"));
    m_label->setText(tr("Labels"));
    m_label->setToolTip(tr("Print Labels"));
    m_item->setText(tr("&Item"));
    m_vendor->setText(tr("&Supplier"));
    m_exit->setText(tr("Close"));
    m_exit->setToolTip(tr("Close Window"));
    m_help->setText(tr("Help"));
    m_dateLabel->setText(tr("Date:"));
    m_referenceLabel->setText(tr("Reference:"));
    m_supplierLabel->setText(tr("Supplier Code and Name:"));

    const QString priceField = m_receiving->retailPriceField();
    // The user searches by barcode, but the link to the line is the item code: keyField names the
    // code in the list and lineField the line's Code field, so both look-ups of the grid lead to
    // the same field.
    auto barcodeLookup = std::make_shared<GridLookup>(GridLookup {
        .list = m_barcodeList,
        .textField = QString::fromLatin1(KvelItm::Barcode),
        .keyField = QString::fromLatin1(KvelItm::Code),
        .lineField = Code,
        .columns = {GridColumn {.field = KvelItm::Barcode, .caption = tr("Barcode"), .width = 90},
                    GridColumn {.field = KvelItm::Code, .caption = tr("Item Code"), .width = 120},
                    GridColumn {.field = KvelItm::Description1, .caption = tr("Description"), .width = 240},
                    GridColumn {.field = KvelItm::QtyOnHand, .caption = tr("On Hand"), .type = FieldType::Double, .width = 70},
                    GridColumn {.field = KvelItm::RegularPrice, .caption = tr("Price"), .type = FieldType::Currency, .width = 90}},
        .dropDownWidth = int(ScaleToScreen(560)),
    });
    // One test serves quantity and cost: neither cell takes the focus until the line has a found
    // item.
    const auto itemFound = LineItemFound(m_receiving->TrnData());
    QList<GridColumn> columns = {
        ItemCodeColumn(ItemCodeLookup {.itemList = m_itemList,
                                       .priceField = priceField,
                                       .priceCaption = tr("Price"),
                                       .dropDownWidth = 540,
                                       .addNewItem = [this](const QString& text) { return m_receiving->AddNewItem(text); },
                                       .addUnknownCode = [this](const QString& code) { return m_receiving->AddUnknownCode(code); }},
                       *m_data.DefFile),
        GridColumn {.field = Barcode, .caption = tr("Barcode"), .width = 70, .editable = true, .maxLength = 8, .lookup = barcodeLookup},
        ItemPictureColumn(m_receiving->TrnData()),
        GridColumn {.field = Description, .caption = tr("Description"), .width = 160, .focusable = false},
        GridColumn {.field = Quantity, .caption = tr("Quantity"), .type = FieldType::Int32, .width = 60,
         .summary = FooterSummary::Sum, .editable = true, .focusableAt = itemFound},
        GridColumn {.field = Price, .caption = tr("Retail Price"), .type = FieldType::Currency, .width = 80, .focusable = false,
         .display = moneyText},
    };
    // Cost mode gives eight columns, retail mode seven. Cost stands before Amount, so Amount is at
    // index 7 with it and at index 6 without it.
    if (m_receiving->CostMode())
        columns << GridColumn {.field = Cost, .caption = tr("Cost Price"), .type = FieldType::Currency, .width = 80,
                               .editable = true, .display = moneyText, .focusableAt = itemFound};
    columns << GridColumn {.field = Amount, .caption = tr("Amount"), .type = FieldType::Currency, .width = 90,
                           .summary = FooterSummary::Sum, .focusable = false, .display = moneyText};
    m_grid->setSource(m_lineSource, columns);
}

// The column is looked up by field name because its index shifts with the cost mode.
QString TInvPOForm::footerText(const char* field) const
{
    return m_grid->footerText(m_grid->gridModel()->columnOf(QString::fromLatin1(field)));
}

QStringList TInvPOForm::visibleColumns() const
{
    QStringList out;
    for (const GridColumn& c : m_grid->gridModel()->columns())
        out << c.caption;
    return out;
}

void TInvPOForm::SuppCodePropertiesEditValueChanged()
{
    // The upper case is for the look-up alone: typing "ab1" searches for "AB1" and leaves the box
    // as typed.
    const QString typed = m_suppCode->currentText().toUpper();
    m_suppName->setText(m_receiving->ChooseSupplier(typed));
    m_receiving->HeaderChanged();
}

// Nothing in this window undoes this state; a posted window stays locked until it is closed. The
// item, supplier and label buttons keep working.
void TInvPOForm::setPosted()
{
    for (QWidget* w : {static_cast<QWidget*>(m_import), static_cast<QWidget*>(m_import2), m_panel})
        w->setEnabled(false);
    m_post->setEnabled(false);
    m_print->setEnabled(true);
    m_print2->setEnabled(true);
    m_grid->setCellEditing(false);
}

void TInvPOForm::BtnPostClick()
{
    // A click on a tool bar button does not take the focus from the box being edited, so its
    // editingFinished may not have come yet. Without this copy the last typed date or reference
    // would be left out of the post.
    m_receiving->date = m_date->date();
    m_receiving->reference = m_reference->text();
    // Disabled before the post starts, so a second click cannot start another one. Any result but
    // Posted enables it again for a new try.
    m_post->setEnabled(false);
    const ReceivingPostResult result = m_receiving->Post(*m_data.Prn, RawPrintSettingsFor(Settings()));
    m_post->setEnabled(result != ReceivingPostResult::Posted);
    if (result == ReceivingPostResult::Posted)
        setPosted();
}

void TInvPOForm::BtnPrintClick()
{
    RequestReport(7010);
}

void TInvPOForm::BtnPrint2Click()
{
    m_receiving->PrintPurchaseTicket(*m_data.Prn, RawPrintSettingsFor(Settings()));
}

void TInvPOForm::BtnLabelClick()
{
    // An exception while queueing skips the printing and is shown as a message, so labels are not
    // printed from a queue that failed to fill.
    try {
        m_receiving->QueueLabels(*m_data.LblTmp);
        TLabelPrnForm::PrintQueuedItemLabels(this);
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
    }
}

// Two questions can stop this route: ExitQuestion() here, then CloseQuestion() in closeEvent(),
// which close() sets off. Closing by the window frame meets the second alone.
void TInvPOForm::BtnExitClick()
{
    if (m_receiving->ExitQuestion())
        close();
}

namespace {

// Runs open with the main window's painting held, so that the window brought up shows only once placed.
void withPaintingHeld(const std::function<void()>& open)
{
    QWidget* main = MainForm();
    // Only painting that was on is turned off and on again; if a caller already holds it, or there
    // is no main window, this leaves it alone.
    const bool painting = main && main->updatesEnabled();
    if (painting)
        main->setUpdatesEnabled(false);
    open();
    if (painting)
        main->setUpdatesEnabled(true);
}

} // namespace

void TInvPOForm::BtnItemClick()
{
    if (!m_item->isEnabled())
        return;
    // Without a current cell the row is -1. Then no line is read and the item window opens with an
    // empty code, as it does when the row has no record behind it.
    const int row = m_grid->currentIndex().row();
    const QList<QVariantList> rows = row < 0 ? QList<QVariantList>() : m_receiving->TrnData().readRows(row, 1, {ItemCode});
    const QString code = rows.isEmpty() ? QString() : rows.first().first().toString();
    withPaintingHeld([&] { ShowItemForm(code, 0); });
}

void TInvPOForm::BtnVendorClick()
{
    if (!m_vendor->isEnabled())
        return;
    // Taken from the box and not from the receiving object, so a code still being typed is used as
    // it stands.
    const QString code = m_suppCode->currentText().toUpper();
    withPaintingHeld([&] { ShowSupplierForm(code); });
}

void TInvPOForm::keyPressEvent(QKeyEvent* e)
{
    // Enter outside the grid moves to the next control.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !m_grid->isAncestorOf(QApplication::focusWidget())) {
        // The key is used up here and not passed to the base class, so one press moves one
        // control.
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TInvPOForm::event(QEvent* e)
{
    if (e->type() == WM_REFRESHDATA) {
        // The lists are refreshed before the supplier box and the grid, which are then filled from
        // the new data. Returning true marks the message as handled.
        m_receiving->RefreshLists();
        loadSuppliers();
        m_grid->gridModel()->reload();
        return true;
    }
    if (e->type() == WM_RETRANSLATE) {
        retranslate();
        return true;
    }
    return QWidget::event(e);
}

void TInvPOForm::closeEvent(QCloseEvent* e)
{
    // The window can be closed while a header box still has the focus, so date and reference are
    // fetched before the question, which may lead to a post.
    m_receiving->date = m_date->date();
    m_receiving->reference = m_reference->text();
    // A refused close is ignored and leaves the window and its lines as they were.
    if (!m_receiving->CloseQuestion(*m_data.Prn, RawPrintSettingsFor(Settings()))) {
        e->ignore();
        return;
    }
    e->accept();
}
