// The sale screen's window: its controls, the lines grid over the model's lines, and the handlers that
// pass each change to the model and show the outcome.
#include "TSaleForm.h"

#include "Dialogs.h"
#include "EnterAsTab.h"
#include "ExactMoney.h"
#include "FormUtils.h"
#include "GridLayout.h"
#include "GridModel.h"
#include "GuardedHandler.h"
#include "IniFile.h"
#include "ItemRules.h"
#include "ItemTables.h"
#include "ItemPicture.h"
#include "PageTabs.h"
#include "PayImage.h"
#include "PoleDisplay.h"
#include "PoleLine.h"
#include "Preferences.h"
#include "ProgramSettings.h"
#include "ReceiptPrinter.h"
#include "RegisterSaleForm.h"
#include "SaleCheckout.h"
#include "SaleGridEditors.h"
#include "SaleLogin.h"
#include "SaleTables.h"
#include "SaleWindowLinks.h"
#include "SettingsFile.h"
#include "SettingsTables.h"
#include "TData.h"
#include "TDataStyle.h"
#include "TAddItemForm.h"
#include "TInputValueForm.h"
#include "TItemForm.h"
#include "TPasswordForm.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "Translation.h"
#include "WindowMessages.h"
#include "WorkEvents.h"
#include "dUtils06.h"

#include <QAbstractTableModel>
#include <QCompleter>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

// The main window's help (MainFormModules.h, whose own "ModuleNotAvailable" names another thing than the
// till's).
void ShowHelpContext(int context);

// Each new window puts itself here, so with several open it names the one built last. The
// destructor clears it if it still names that window, and the QPointer turns null by itself when
// its target is deleted.
QPointer<TSaleForm> TSaleForm::SaleForm;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Kvel", text);
}

// The grid's columns in the order of the line's fields; the six secondary ones are marked.
enum Column {
    // These numbers are at once the model's columns, the view's logical columns and the indexes
    // into Columns, so a new entry needs its row at the same place there. The order carries
    // meaning too: data() aligns everything from ColMaxDiscount on to the right, and the Enter key
    // walks the columns in this order. ColumnCount has to stay last.
    ColItemCode,
    ColBarcode,
    ColDescription,
    ColPicture,
    ColGST,
    ColPST,
    ColCommission,
    ColMaxDiscount,
    ColFixedDiscount,
    ColQuantity,
    ColDiscountRate,
    ColPrice,
    ColRetailPrice,
    ColAmount,
    ColumnCount
};

// One grid column's fixed properties. The secondary ones are shown and hidden together by
// BtnDetailClick.
struct ColumnDef {
    // The stored layout is matched by this text, so a renamed column loses the width and place a
    // user has saved for it.
    const char* name; // the field, and the column's name in the stored layout
    const char* caption;
    int width;
    bool secondary;
};

// Indexed by Column. MaxDiscount and FixedDiscount are not marked secondary although they start
// hidden: buildWindow hides them by itself, and the details button leaves them alone.
constexpr ColumnDef Columns[ColumnCount] = {
    { .name = "ItemCode", .caption = "Item Code", .width = 110, .secondary = false },
    { .name = "Barcode", .caption = "Barcode", .width = 90, .secondary = true },
    { .name = "Description", .caption = "Description", .width = 240, .secondary = false },
    { .name = "Picture", .caption = "Picture", .width = 50, .secondary = false },
    { .name = "GSTTaxable", .caption = "GST/HST Taxable", .width = 60, .secondary = true },
    { .name = "PSTTaxable", .caption = "PST Taxable", .width = 60, .secondary = true },
    { .name = "Commission", .caption = "Commission", .width = 60, .secondary = true },
    { .name = "MaxDiscount", .caption = "Max Discount", .width = 70, .secondary = false },
    { .name = "FixedDiscount", .caption = "Fixed Discount", .width = 60, .secondary = false },
    { .name = "Quantity", .caption = "Quantity", .width = 70, .secondary = false },
    { .name = "DiscountRate", .caption = "Discount Rate", .width = 70, .secondary = true },
    { .name = "Price", .caption = "Price", .width = 80, .secondary = false },
    { .name = "RetailPrice", .caption = "Retail Price", .width = 80, .secondary = true },
    { .name = "ExtAmount", .caption = "Amount", .width = 90, .secondary = false },
};

constexpr char GridName[] = "SaleForm.DetGrid";

// Money as the screen shows it: "$,0.00;-$,0.00".
QString money(Currency value)
{
    // Sign and digits are both taken from the figure dollarValue answers, not from the argument,
    // so the two cannot disagree when the conversion changes the value.
    const Currency cents = ExactMoney::dollarValue(value);
    const bool negative = cents < Currency();
    QString digits = (negative ? -cents : cents).toString(2);
    const int point = int(digits.indexOf(u'.'));
    // Commas go in from the right, so the places still to come are not shifted. For "1234567.89"
    // the point is at 7: the first comma goes in at 4, giving "1234,567.89", the next at 1, giving
    // "1,234,567.89". For "123.45" the start is 0 and nothing is inserted.
    for (int at = (point < 0 ? int(digits.size()) : point) - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

// A typed amount: digits, one point, an optional sign and currency marks; nullopt for anything else.
std::optional<Currency> typedMoney(const QString& text)
{
    // "$1,234.50" is parsed as "1234.50", and a cleared field means zero rather than an error. A
    // minus sign is kept, so callers that want no negative amount have to test for it themselves,
    // as the price cell does.
    QString t = text.trimmed();
    t.remove(u'$').remove(u',').remove(u' ');
    if (t.isEmpty())
        return Currency();
    return Currency::parse(t);
}

// Makes the right-aligned field used for the amounts that can be typed. The pattern admits the
// characters in any order, a minus sign included; typedMoney has the last word on whether they
// form an amount.
QLineEdit* moneyEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight);
    // Letters never reach a money field.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-$0-9., ]*")), e));
    return e;
}

QLineEdit* readOnlyEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

// Base is the background of the entry area and Text its letters. The palette is copied, changed
// and set back, because the widget hands out its own palette as read-only.
void yellowOnRed(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, Qt::red);
    p.setColor(QPalette::Text, Qt::yellow);
    w->setPalette(p);
}

} // namespace

// The lines grid's rows: one per line of the model, and the editing of the cells through its rules.
class SaleLinesModel : public QAbstractTableModel {
public:
    // The form is the parent and deletes this model with its other children. The sale's lines are
    // read through the form at each call; the one thing kept here is the number of rows the view
    // has been told of.
    SaleLinesModel(TSaleForm& form)
        : QAbstractTableModel(&form)
        , m_form(form)
    {
    }
    // The rows follow the model's lines; an open cell editor survives, as no reset is made.
    void refresh()
    {
        // Only the difference in count is announced, and at the end of the list: going from 3
        // lines to 5 inserts rows 3 and 4. A line deleted in the middle is likewise reported as
        // the last row gone, and the repaint of the whole range below puts the right contents in
        // the rows that remain.
        const int now = int(m_form.model().lines().size());
        if (now > m_rows) {
            // m_rows has to change between the begin and end calls, as the view asks rowCount()
            // again when the insertion ends.
            beginInsertRows({}, m_rows, now - 1);
            m_rows = now;
            endInsertRows();
        } else if (now < m_rows) {
            beginRemoveRows({}, now, m_rows - 1);
            m_rows = now;
            endRemoveRows();
        }
        if (m_rows > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, ColumnCount - 1));
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Answers the announced count, not the length of the sale's lines. The two differ between
        // a change to the sale and the next refresh(), and a view that saw the new count without
        // an announcement would hold stale indexes.
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
            return tr(Columns[section].caption);
        return {};
    }
    // Decides which cells can be edited. The view asks it before opening an editor, setData()
    // before storing, the Enter key when it looks for the next cell, and openLinePicture() before
    // showing a picture, so a change here alters all four.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        SaleModel& sale = m_form.model();
        // A line's picture can be looked at in either mode; it is never changed here.
        if (index.column() == ColPicture && !sale.EntryMode)
            return index.row() < sale.lines().size() && !sale.lines().at(index.row()).code.isEmpty() ? f | Qt::ItemIsEditable : f;
        // A sale that is merely shown, or whose lines are locked, can still be walked through and
        // selected, but not typed into.
        if (!sale.EntryMode || sale.LinesLocked)
            return f;
        // Code, barcode and description are open on any line, since they are what a blank line is
        // started with. Quantity, rate, price and picture wait until SetLineFocusable accepts the
        // line.
        const int row = index.row();
        switch (index.column()) {
        case ColItemCode:
        case ColBarcode:
        case ColDescription:
            return f | Qt::ItemIsEditable;
        case ColQuantity:
        case ColDiscountRate:
        case ColPrice:
        case ColPicture:
            return sale.SetLineFocusable(row) ? f | Qt::ItemIsEditable : f;
        default:
            return f;
        }
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const SaleModel& sale = m_form.model();
        // A line can be gone from the sale before refresh() has told the view, so a row past the
        // end answers nothing instead of reading outside the list.
        if (!index.isValid() || index.row() >= sale.lines().size())
            return {};
        const SaleLine& l = sale.lines().at(index.row());
        const int c = index.column();
        // Four columns answer a check state. The others have to answer an invalid value, because
        // any valid one would make the view draw a check box in the cell.
        if (role == Qt::CheckStateRole) {
            bool v = false;
            switch (c) {
            case ColGST: v = l.gstTaxable; break;
            case ColPST: v = l.pstTaxable; break;
            case ColCommission: v = l.commission; break;
            case ColFixedDiscount: v = l.fixedDiscount; break;
            default: return {};
            }
            return v ? Qt::Checked : Qt::Unchecked;
        }
        // Relies on the order of Column: MaxDiscount and everything after it is a number, apart
        // from the fixed discount's check box.
        if (role == Qt::TextAlignmentRole && c >= ColMaxDiscount)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        // The editor gets the bare value and the cell the formatted one. Code, quantity and price
        // differ between the two; the other columns give the same text for both.
        const bool edit = role == Qt::EditRole;
        switch (c) {
        case ColItemCode: return edit ? l.code : m_form.model().ItemCodeDisplayText(index.row());
        case ColBarcode: return l.barcode;
        case ColDescription: return l.description;
        case ColPicture: return l.picture.isEmpty() ? QString() : QStringLiteral("...");
        case ColMaxDiscount: return QString(l.maxDiscount.toString(4) + u'%');
        case ColQuantity:
            // A quantity of zero opens an empty editor, so nothing has to be erased first. Fifteen
            // significant digits show 0.1 as "0.1"; seventeen would bring out the binary
            // remainder.
            return edit ? (l.quantity == 0 ? QString() : QString::number(l.quantity, 'g', 15))
                        : m_form.model().QuantityDisplayText(index.row());
        case ColDiscountRate: return l.discountRate == Currency() ? QString() : l.discountRate.toString(4);
        case ColPrice: return edit ? l.price.toString(2) : SaleModel::MoneyDisplayText(l.price);
        case ColRetailPrice: return SaleModel::MoneyDisplayText(l.retailPrice);
        case ColAmount: return SaleModel::MoneyDisplayText(l.extAmount());
        default: return {};
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // The flags are asked again at the moment of storing, because the line may have become
        // locked or unfocusable since its editor was opened.
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        SaleModel& sale = m_form.model();
        const int row = index.row();
        const QString text = value.toString();
        bool ok = true;
        switch (index.column()) {
        case ColItemCode:
        case ColBarcode: // the barcode's drop-down hands over the item's code
            // Code and barcode share this path, as both deliver an item's code. The line check
            // that follows is run when the line has received a code and no restart of the line is
            // waiting.
            sale.DetFileCodeChange(row, text);
            if (!sale.RestartLinePending && !sale.lines().at(row).code.isEmpty())
                ok = sale.DetFileBeforePost(row);
            break;
        case ColDescription:
            sale.setLineDescription(row, text);
            break;
        case ColQuantity: {
            bool number = false;
            // The conversion reads a point as the decimal mark whatever the system's locale, so
            // "1.5" is taken and "1,5" refused. An empty text is not an error and sets the
            // quantity to 0.
            const double q = text.trimmed().toDouble(&number);
            if (!number && !text.trimmed().isEmpty()) {
                ShowMessage(QStringLiteral("'%1' ").arg(text) + tr("is not a valid floating point value"));
                return false;
            }
            sale.DetFileQuantityChange(row, number ? q : 0);
            break;
        }
        case ColDiscountRate: {
            const std::optional<Currency> rate = typedMoney(text);
            // The bounds depend on the line, so they are fetched for this row at each edit. A rate
            // equal to either bound is accepted; one outside shows the range and leaves the line
            // as it was.
            const ValueBounds bounds = sale.DiscountRateBounds(row);
            if (!rate || *rate < bounds.minValue || *rate > bounds.maxValue) {
                ShowMessage(SaleModel::ValueValidate(bounds));
                return false;
            }
            sale.DetFileDiscountRateChange(row, *rate, true);
            break;
        }
        case ColPrice: {
            const std::optional<Currency> price = typedMoney(text);
            // typedMoney lets a minus sign through, so negative prices are turned away here. Zero
            // is a valid price, and so is an emptied cell, which counts as zero.
            if (!price || *price < Currency()) {
                ShowMessage(tr("Value out of bounds"));
                return false;
            }
            sale.DetFilePriceChange(row, *price);
            break;
        }
        default:
            return false;
        }
        Q_UNUSED(ok);
        // A change to one line moves the footer, the taxes, the totals and what is still to pay,
        // so the whole window is shown again and not just the cell.
        m_form.showModel();
        return true;
    }

private:
    TSaleForm& m_form;
    int m_rows = 0;
};

// The order matters throughout. The sale model must exist before buildWindow(), which reads the
// store number from it for the item lists; the controls must exist before retranslate(),
// applyShown() and showModel() fill them; and the first line is made before the first showModel(),
// so that the grid opens with a row to type in.
TSaleForm::TSaleForm(TData& data, const ProgramSettings& settings, int variant, QWidget* parent)
    : QWidget(parent)
    , m_data(data)
    , m_settings(settings)
    , m_variant(variant)
{
    // The window is deleted when it closes. Code that may close it, such as posting, must not
    // touch its members afterwards without checking.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SaleForm"));
    // The window's own cursors on the posted sales and their lines, both in transaction order.
    // Showing and revising a posted sale position m_salFile and then read from that record.
    m_salFile = OpenTable(*data.dbKvel, QString::fromLatin1(KvelSal::TableName), QString::fromLatin1(KvelSal::ByTransactionNo), true);
    m_sldFile = OpenTable(*data.dbKvel, QString::fromLatin1(KvelSld::TableName), QString::fromLatin1(KvelSld::ByTransactionNo), true);
    const SaleSettings saleSettings = ReadSaleSettings(*data.DefFile, *data.CmpFile, settings.userName, settings.pictureDir);
    // The sale model speaks to the cashier through this function and uses the answer. A message
    // without a kind is a plain notice and counts as answered with 'O'; any other kind returns the
    // button chosen in the dialog.
    m_sale = std::make_unique<SaleModel>(*data.dbTmp, *data.dbKvel, saleSettings, [](const SaleMessage& m) {
        if (m.beep)
            QApplication::beep();
        if (m.kind.isEmpty()) {
            ShowMessage(m.text);
            return QChar('O');
        }
        return ShowDialog(m.caption, m.kind, m.text, m.buttons);
    });
    // The log-in and the value dialog are held as replaceable functions, so the handlers below
    // call these members rather than the dialogs directly.
    saleLogin = [this] {
        TPasswordForm login(*m_data.UsrFile, this);
        return login.ExecuteSaleLogin();
    };
    inputValue = [](bool rate, Currency maxAmount) {
        return rate ? TInputValueForm::InputDiscountRate() : TInputValueForm::InputDiscountAmount(maxAmount);
    };
    // FormCreate.
    buildWindow();
    // Taken before the user's stored layout is applied. "Reset to default view" goes back to this
    // state; taken one step later it would bring back the user's own layout.
    m_defaultLayout = DetGrid->horizontalHeader()->saveState();
    restoreGridLayout();
    // BtnDetailClick() flips the flag, so setting it to true first makes the window open with the
    // secondary columns hidden.
    m_showDetails = true;
    BtnDetailClick();
    m_shown = SaleScreenPolicy(SaleScreenState::Built, settings.userName, 0, variant, MainMdiArea() != nullptr);
    cxPageControl1->setCurrentIndex(0);
    m_sale->DetFileNewRecord();
    retranslate();
    if (!settings.windowsColours)
        SetupScreenColors(this, settings.formBackground, settings.formText);
    SetupPageTabs(cxPageControl1);
    // These three handle Enter themselves in eventFilter(): the grid moves from cell to cell, and
    // the total and the deposit do work before the focus moves on. The general Enter-as-Tab
    // handling must therefore leave them out.
    InstallEnterAsTab(this, { DetGrid, OrderTotal, Deposit });
    applyShown();
    showModel();
    makeCheckout();
    SaleForm = this;
}

// Gives the checkout what it needs of the window as a set of functions. They capture this window,
// which owns the checkout and takes it down in its destructor.
void TSaleForm::makeCheckout()
{
    SaleCheckoutHooks hooks;
    // Focus on the post button ends the grid's pending edit (the cell's editor commits on leaving).
    hooks.finishPendingEdit = [this] {
        BtnPost->setFocus(Qt::OtherFocusReason);
        showModel();
    };
    hooks.showWait = [this](const QString& text) {
        // A second message replaces the first, so no more than one box is held at a time.
        delete m_waitBox;
        // window() can itself have a parent, for instance when the form sits in a dialog. The
        // climb goes on to the outermost one, whose frame then serves to place the box.
        QWidget* main = window();
        while (main->parentWidget())
            main = main->parentWidget()->window();
        m_waitBox = DisplayMessageForm(main->frameGeometry(), text);
    };
    hooks.closeWait = [this] {
        delete m_waitBox;
        m_waitBox = nullptr;
    };
    hooks.postEnabled = [this](bool enabled) { BtnPost->setEnabled(enabled); };
    hooks.pause = [](int ms) {
        // The windows painted, the cashier's input held back everywhere until the pause is over.
        WorkEvents events;
        // Elapsed time decides, not the number of rounds: for 50 ms the loop runs events and
        // sleeps 10 ms about five times, fewer when handling the events takes long.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            events.run();
            QThread::msleep(10);
        }
    };
    hooks.saleLogin = [this] { return saleLogin ? saleLogin() : 1; };
    hooks.closeWindow = [this] { CloseChildForm(this); };
    hooks.newSale = [this] { showNewSale(false); };
    hooks.broadcastRefresh = [] { BroadcastRefresh(); };
    hooks.now = [] { return QDateTime::currentDateTime(); };
    hooks.startProgram = &StartOutsideProgram;
    // Opens a second sale window for re-entering a posted sale and answers its checkout, or null
    // when the log-in is refused or the posted sale is not found. The answer belongs to the new
    // window and is valid as long as that window lives.
    hooks.newRevisionWindow = [this](const PostedSaleHeader& header) -> SaleCheckout* {
        // The sales person who re-enters the sale logs in first; refused: no window.
        SaleLoginRequired = true;
        const bool allowed = SaleScreenLogin(saleLogin ? saleLogin : std::function<int()>([] { return 1; }));
        SaleLoginRequired = false;
        if (!allowed)
            return nullptr;
        // The new window keeps its own log-in and value dialog: this window goes once the sale is reversed.
        auto* form = new TSaleForm(m_data, m_settings, m_variant);
        // The window is shown before the sale is loaded. If the sale cannot be located the window
        // is closed again, which also deletes it.
        ShowSaleForm(form);
        if (!form->StartRevisedSale(header)) {
            form->close();
            return nullptr;
        }
        return &form->checkout();
    };
    m_checkout = std::make_unique<SaleCheckout>(*m_sale, m_data, ProgramCheckoutSettings(), std::move(hooks));
    // Lets the checkout be found from the window, as the tool bar's actions are given just the
    // widget. The destructor withdraws this before it deletes the checkout.
    SetWindowCheckout(this, m_checkout.get());
}

void TSaleForm::showCheckoutNumbers()
{
    const SaleCheckout& c = *m_checkout;
    // A sale not yet posted has no valid date and shows an empty field. Otherwise the date appears
    // in the locale's short form, without the time.
    TransDate->setText(c.TransDate.isValid() ? QLocale().toString(c.TransDate.date(), QLocale::ShortFormat) : QString());
    TransNo->setText(c.TransNo);
    DayTransNo->setText(c.DayTransNo);
}

TSaleForm::~TSaleForm()
{
    // The controls outlive the sale while the base class takes them down: they call back no more.
    for (QObject* child : findChildren<QObject*>()) {
        // A control being taken down can still lose the focus and send editingFinished, and that
        // handler would reach for a sale model that is already gone.
        child->removeEventFilter(this);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
    // Another sale window may have been built since and taken the pointer over; that one must keep
    // it.
    if (SaleForm == this)
        SaleForm = nullptr;
    SetWindowCheckout(this, nullptr);
    m_checkout.reset();
    delete m_waitBox;
    // The drop-downs' lists go before the item cursors they read.
    delete m_itemList;
    delete m_barcodeList;
}

// Builds all controls without their texts, which retranslate() sets. The pages come before the
// bottom panel, because the panel's code also installs the event filter on the deposit field of
// the layaway page.
void TSaleForm::buildWindow()
{
    auto* top = new QVBoxLayout(this);
    // Header.
    auto* header = new QGroupBox(this);
    // Disabling the group disables the fields in it, so the salesperson, date and numbers can be
    // read but not typed.
    header->setEnabled(false);
    auto* hl = new QHBoxLayout(header);
    SalesPerson = new QLineEdit(header);
    DateLabel = new QLabel(header);
    TransDate = new QLineEdit(header);
    TransLabel = new QLabel(header);
    TransNo = new QLineEdit(header);
    DayTransNo = new QLineEdit(header);
    auto* spLabel = new QLabel(header);
    spLabel->setObjectName(QStringLiteral("SalesPersonLabel"));
    for (QWidget* w : std::initializer_list<QWidget*> { spLabel, SalesPerson, DateLabel, TransDate, TransLabel, TransNo, DayTransNo })
        hl->addWidget(w);
    top->addWidget(header);
    // Tool bar.
    auto* bar = new QHBoxLayout;
    auto nav = [&](const char* text) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(text));
        bar->addWidget(b);
        return b;
    };
    NavInsert = nav("+");
    NavDelete = nav("-");
    NavPost = nav("\u2713");
    NavCancel = nav("x");
    auto button = [&](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        // A click on a tool bar button leaves the focus where it is, and with it an open cell
        // editor. This is why the checkout's finishPendingEdit sets the focus on BtnPost
        // explicitly; setFocus() works even on a button that refuses focus from clicks.
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        return b;
    };
    BtnClear = button("BtnClear");
    BtnDetail = button("BtnDetail");
    BtnItem = button("BtnItem");
    BtnNewItem = button("BtnNewItem");
    BtnDrawer = button("BtnDrawer");
    BtnPrint = button("BtnPrint");
    BtnEdit = button("BtnEdit");
    BtnExit = button("BtnExit");
    BtnHelp = button("BtnHelp");
    bar->addStretch();
    BtnPost = button("BtnPost");
    top->addLayout(bar);
    connect(BtnClear, &QPushButton::clicked, this, [this] { Guarded([this] { BtnClearClick(); }); });
    connect(BtnDetail, &QPushButton::clicked, this, [this] { BtnDetailClick(); });
    connect(BtnItem, &QPushButton::clicked, this, [this] { Guarded([this] { BtnItemClick(); }); });
    connect(BtnNewItem, &QPushButton::clicked, this, [this] { Guarded([this] { BtnNewItemClick(); }); });
    connect(BtnDrawer, &QPushButton::clicked, this, [this] { Guarded([this] { BtnDrawerClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { Guarded([this] { BtnPrintClick(); }); });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { Guarded([this] { BtnEditClick(); }); });
    connect(BtnPost, &QPushButton::clicked, this, [this] { Guarded([this] { BtnPostClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { CloseChildForm(this); });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(HelpContext); });
    connect(NavInsert, &QToolButton::clicked, this, [this] {
        if (m_sale->EntryMode && !m_sale->LinesLocked) {
            m_sale->DetFileNewRecord();
            showModel();
        }
    });
    connect(NavDelete, &QToolButton::clicked, this, [this] {
        const int row = DetGrid->currentIndex().row();
        // Without a current cell the row is -1, and the view may briefly hold a row the sale has
        // already lost; neither deletes anything. When the last line goes a blank one takes its
        // place, so the grid keeps a row to type in.
        if (m_sale->EntryMode && !m_sale->LinesLocked && row >= 0 && row < m_sale->lines().size()) {
            m_sale->deleteLine(row);
            if (m_sale->lines().isEmpty())
                m_sale->DetFileNewRecord();
            showModel();
        }
    });

    // Pages.
    cxPageControl1 = new QTabWidget(this);
    auto* linesPage = new QWidget;
    auto* ll = new QHBoxLayout(linesPage);
    auto* gridColumn = new QVBoxLayout;
    DetGrid = new QTableView(linesPage);
    m_lines = new SaleLinesModel(*this);
    // Two pointers to the same model: m_lines for refresh(), DetGridView for what any item model
    // offers.
    DetGridView = m_lines;
    DetGrid->setModel(DetGridView);
    DetGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    DetGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing, a double click, the edit key or a click on the selected cell opens an editor.
    // ShowPostedSale() switches all of these off.
    DetGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    DetGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    DetGrid->verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees the grid's keys before the grid does, which lets Enter move by the sale's
    // rules instead of the view's own.
    DetGrid->installEventFilter(this);
    for (int c = 0; c < ColumnCount; ++c)
        DetGrid->setColumnWidth(c, Columns[c].width);
    DetGrid->setColumnHidden(ColMaxDiscount, true);
    DetGrid->setColumnHidden(ColFixedDiscount, true);
    buildGridEditors();
    Footer = new QLabel(linesPage);
    Footer->setObjectName(QStringLiteral("Footer"));
    gridColumn->addWidget(DetGrid, 1);
    gridColumn->addWidget(Footer);
    ll->addLayout(gridColumn, 1);
    // This connection has to come after setModel(), which gives the view a new selection model;
    // one made before would stay with the old one.
    connect(DetGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { currentLineChanged(); });
    connect(DetGrid, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == ColPicture)
            openLinePicture(index.row());
    });
    PopupMenu = new QMenu(this);
    // The tag is what SubMenuProcess() switches on. retranslate() gives the captions by position,
    // so the order here and the order there must match.
    for (int tag : { 1010, 1020, 1030, 1040 }) {
        QAction* a = PopupMenu->addAction(QString());
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { Guarded([this, tag] { SubMenuProcess(tag); }); });
    }
    // A table view reports the click in its viewport's coordinates, below and beside the headers,
    // so the viewport is passed for the mapping to the screen and not the grid itself.
    auto popup = [this](QWidget* from, const QPoint& at) { PopupMenu->popup(from->mapToGlobal(at)); };
    connect(DetGrid, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& p) { popup(DetGrid->viewport(), p); });
    connect(DetGrid->verticalHeader(), &QWidget::customContextMenuRequested, this,
        [=, this](const QPoint& p) { popup(DetGrid->verticalHeader(), p); });
    // The order of the pages fixes their numbers, which other methods use directly: 0 lines, 1
    // client, 2 layaway, 3 repair, 4 payment. A page put in between would shift them.
    cxPageControl1->addTab(linesPage, QString());
    cxPageControl1->addTab(buildClientPage(), QString());
    cxPageControl1->addTab(buildLayawayPage(), QString());
    cxPageControl1->addTab(buildRepairPage(), QString());
    cxPageControl1->addTab(buildPaymentPage(), QString());
    top->addWidget(cxPageControl1, 1);

    BottomPanel = new QWidget(this);
    BottomPanel->setMinimumHeight(ScaleToScreen(70));
    buildBottomPanel(BottomPanel);
    top->addWidget(BottomPanel);
}

QWidget* TSaleForm::buildClientPage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* topRow = new QFormLayout;
    Telephone = new QLineEdit(page);
    // The mask leaves its brackets, blank and dash in the field's text, so the handler at the end
    // of this page strips everything but digits before it looks for the client.
    Telephone->setInputMask(QStringLiteral("(999) 999-9999;_"));
    CustName = new QLineEdit(page);
    // The client page's captions keep their English text in a property; retranslate() shows them.
    auto caption = [](const char* text, QWidget* parent) {
        auto* label = new QLabel(QString::fromLatin1(text), parent);
        label->setProperty("captionText", QByteArray(text));
        return label;
    };
    topRow->addRow(caption(QT_TR_NOOP("Telephone"), page), Telephone);
    topRow->addRow(caption(QT_TR_NOOP("Name"), page), CustName);
    l->addLayout(topRow);
    ClientBox = new QGroupBox(page);
    auto* g = new QGridLayout(ClientBox);
    // Each col stands for a pair of grid columns, label and field: col 1 puts the label in grid
    // column 2 and the field in 3. The label's object name is built from the English caption, so
    // the two "Ext." labels share one name.
    auto add = [&](int row, int col, const char* name, QWidget* w) {
        auto* label = caption(name, ClientBox);
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name));
        g->addWidget(label, row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    Address1 = new QLineEdit(ClientBox);
    Address2 = new QLineEdit(ClientBox);
    City = new QLineEdit(ClientBox);
    Province = new QLineEdit(ClientBox);
    PostCode = new QLineEdit(ClientBox);
    Telephone1 = new QLineEdit(ClientBox);
    Telephone2 = new QLineEdit(ClientBox);
    Ext1 = new QLineEdit(ClientBox);
    Ext2 = new QLineEdit(ClientBox);
    FaxNumber = new QLineEdit(ClientBox);
    CellNumber = new QLineEdit(ClientBox);
    // The address exists twice in one cell: this label shows it as a link for a known client, and
    // EmailEdit takes it for a client being entered. applyClientEditable() shows one and hides the
    // other.
    Email = new QLabel(ClientBox);
    Email->setOpenExternalLinks(true);
    Region = new QLineEdit(ClientBox);
    Language = new QComboBox(ClientBox);
    // The stored language code is the item's data: 0 none, 1 English, 2 French.
    Language->addItem(QString(), 0);
    Language->addItem(PayImage::Icon(PayImage::English), QString(), 1);
    Language->addItem(PayImage::Icon(PayImage::French), QString(), 2);
    ClientRemarks = new QLineEdit(ClientBox);
    for (size_t k = 0; k < MailDate.size(); ++k)
        MailDate[k] = new QLineEdit(ClientBox);
    add(0, 0, QT_TR_NOOP("Address"), Address1);
    add(1, 0, "", Address2);
    add(2, 0, QT_TR_NOOP("City"), City);
    add(3, 0, QT_TR_NOOP("Province"), Province);
    add(4, 0, QT_TR_NOOP("Postal Code"), PostCode);
    add(5, 0, QT_TR_NOOP("Region"), Region);
    add(6, 0, QT_TR_NOOP("Language"), Language);
    add(0, 1, QT_TR_NOOP("Telephone 1"), Telephone1);
    add(1, 1, QT_TR_NOOP("Ext."), Ext1);
    add(2, 1, QT_TR_NOOP("Telephone 2"), Telephone2);
    add(3, 1, QT_TR_NOOP("Ext."), Ext2);
    add(4, 1, QT_TR_NOOP("Fax"), FaxNumber);
    add(5, 1, QT_TR_NOOP("Cell"), CellNumber);
    EmailEdit = new QLineEdit(ClientBox);
    EmailEdit->hide();
    auto* emailCell = new QWidget(ClientBox);
    auto* emailLayout = new QHBoxLayout(emailCell);
    emailLayout->setContentsMargins(0, 0, 0, 0);
    emailLayout->addWidget(Email);
    emailLayout->addWidget(EmailEdit);
    add(6, 1, QT_TR_NOOP("Email"), emailCell);
    add(7, 0, QT_TR_NOOP("Remarks"), ClientRemarks);
    for (size_t k = 0; k < MailDate.size(); ++k)
        add(int(k), 2, QT_TR_NOOP("Mail Date"), MailDate[k]);
    PostCode->setValidator(nullptr);
    auto suggest = [](QLineEdit* e, const QStringList& words) {
        // The completer's parent is its field, so the two go together.
        auto* completer = new QCompleter(words, e);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        e->setCompleter(completer);
    };
    suggest(City, SaleModel::CityList());
    suggest(Province, SaleModel::ProvinceList());
    // What the cashier types for a new client goes straight into the sale's client, which posting stores;
    // no field takes more than the client's record keeps.
    const TableDictionary clientFields = KvelCus::dictionary();
    // Ties a field to one member of the sale's client. The length limit is taken from the table's
    // own definition when the column is a short string; a column of another type, or one the
    // dictionary does not know, leaves the field without a limit.
    auto bind = [this, &clientFields](QLineEdit* e, QString SaleClient::*field, const char* column, bool upper = false) {
        if (const FieldDef* def = clientFields.field(QString::fromLatin1(column)); def && def->type == FieldType::ShortString)
            e->setMaxLength(def->size);
        // textEdited comes from the user's typing and not from setText(), so neither showModel()
        // nor the capitals set below start this handler again.
        connect(e, &QLineEdit::textEdited, this, [this, e, field, upper](const QString& typed) {
            if (m_updating)
                return;
            QString text = typed;
            if (upper && text != text.toUpper()) {
                // setText() sends the cursor to the end. With "oN" and the cursor after the first
                // letter, the text becomes "ON" and the cursor goes back to 1, so typing goes on
                // in the middle of the word.
                const int at = e->cursorPosition();
                text = text.toUpper();
                e->setText(text);
                e->setCursorPosition(at);
            }
            m_sale->Client.*field = text;
        });
    };
    bind(CustName, &SaleClient::custName, KvelCus::Name);
    bind(Address1, &SaleClient::address1, KvelCus::Address1);
    bind(Address2, &SaleClient::address2, KvelCus::Address2);
    bind(City, &SaleClient::city, KvelCus::City);
    bind(Province, &SaleClient::province, KvelCus::Province, true);
    bind(PostCode, &SaleClient::postCode, KvelCus::PostCode, true);
    bind(Telephone1, &SaleClient::telephone1, KvelCus::Telephone1);
    bind(Telephone2, &SaleClient::telephone2, KvelCus::Telephone2);
    bind(Ext1, &SaleClient::ext1, KvelCus::TelExt1);
    bind(Ext2, &SaleClient::ext2, KvelCus::TelExt2);
    bind(FaxNumber, &SaleClient::faxNumber, KvelCus::FaxNumber);
    bind(CellNumber, &SaleClient::cellNumber, KvelCus::CellNumber);
    bind(Region, &SaleClient::region, KvelCus::Region, true);
    bind(ClientRemarks, &SaleClient::remarks, KvelCus::Remarks);
    bind(EmailEdit, &SaleClient::email, KvelCus::Email);
    for (size_t k = 0; k < MailDate.size(); ++k)
        connect(MailDate[k], &QLineEdit::textEdited, this, [this, k](const QString& text) {
            if (!m_updating)
                m_sale->Client.mailDate[k] = text;
        });
    // The completer fills the field without a textEdited of its own.
    for (QLineEdit* e : { City, Province })
        connect(e->completer(), qOverload<const QString&>(&QCompleter::activated), e, [e](const QString& text) {
            Q_EMIT e->textEdited(text);
        });
    // activated is sent for a choice by the user and not when showModel() sets the index. The code
    // stored with the item is kept, not its position.
    connect(Language, &QComboBox::activated, this, [this](int index) {
        if (!m_updating)
            m_sale->Client.language = Language->itemData(index).toInt();
    });
    l->addWidget(ClientBox);
    BtnClient = new QPushButton(page);
    l->addWidget(BtnClient, 0, Qt::AlignLeft);
    l->addStretch();
    connect(Telephone, &QLineEdit::editingFinished, this, [this] {
        if (m_updating || !m_sale->EntryMode)
            return;
        // "(555) 010-0199" is looked up as "5550100199". The lookup may fill in a known client or
        // open the details for typing, so the whole window is shown again.
        m_sale->TelephoneChange(Telephone->text().remove(QRegularExpression(QStringLiteral("[^0-9]"))));
        showModel();
    });
    connect(BtnClient, &QPushButton::clicked, this, [this] {
        // The client window is asked for at each click. If there is none, the cashier is told so
        // and nothing opens.
        if (ClientOpener open = ClientWindow())
            open(this, m_sale->Client.telephone, m_sale->StoreNo.toInt());
        else
            ModuleNotAvailable();
    });
    return page;
}

// Builds the layaway page. Its handlers pass a change to the sale and then call showModel(), which
// puts whatever the sale made of it back into the controls.
QWidget* TSaleForm::buildLayawayPage()
{
    auto* page = new QWidget;
    auto* l = new QHBoxLayout(page);
    LayawayInfoBox = new QGroupBox(page);
    auto* f = new QFormLayout(LayawayInfoBox);
    Layaway = new QCheckBox(LayawayInfoBox);
    ExistingLayaway = new QCheckBox(LayawayInfoBox);
    LayawayNo = new QLineEdit(LayawayInfoBox);
    LayawayNoLookup = new QComboBox(LayawayInfoBox);
    Deposit = moneyEdit(LayawayInfoBox);
    yellowOnRed(Deposit);
    edDepositGST = readOnlyEdit(LayawayInfoBox);
    edDepositPST = readOnlyEdit(LayawayInfoBox);
    f->addRow(Layaway);
    f->addRow(ExistingLayaway);
    f->addRow(QStringLiteral("No"), LayawayNo);
    f->addRow(QStringLiteral("Layaway"), LayawayNoLookup);
    f->addRow(QStringLiteral("Deposit"), Deposit);
    f->addRow(QStringLiteral("G.S.T."), edDepositGST);
    f->addRow(QStringLiteral("P.S.T."), edDepositPST);
    l->addWidget(LayawayInfoBox);
    LayawayBox = new QGroupBox(page);
    auto* g = new QGridLayout(LayawayBox);
    // Deposits 1 to 9 stand in rows 0 to 8 with their number as label. Index 0 comes after them in
    // row 9, without a number. showModel() fills the boxes by the same index, so the sale's list
    // has to keep this arrangement.
    for (int k = 1; k <= 9; ++k) {
        LayawayDeposit[size_t(k)] = readOnlyEdit(LayawayBox);
        g->addWidget(new QLabel(QString::number(k), LayawayBox), k - 1, 0);
        g->addWidget(LayawayDeposit[size_t(k)], k - 1, 1);
    }
    LayawayDeposit[0] = readOnlyEdit(LayawayBox);
    g->addWidget(new QLabel(QString(), LayawayBox), 9, 0);
    g->addWidget(LayawayDeposit[0], 9, 1);
    TotalDeposit = readOnlyEdit(LayawayBox);
    Balance = readOnlyEdit(LayawayBox);
    g->addWidget(TotalDeposit, 10, 1);
    g->addWidget(Balance, 11, 1);
    l->addWidget(LayawayBox);
    l->addStretch();
    // toggled is also sent when showModel() sets the box. Without the test of m_updating, showing
    // the sale would change it and call showModel() again from within.
    connect(Layaway, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        m_sale->LayawayChange(on);
        showModel();
    });
    connect(ExistingLayaway, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        m_sale->ExistingLayawayChange(on);
        showModel();
    });
    connect(LayawayNo, &QLineEdit::editingFinished, this, [this] {
        if (m_updating || !m_sale->EntryMode)
            return;
        // The number is taken in two steps: LayawayNoChange judges the text, and LayawayNoExit
        // follows only when it was accepted.
        if (m_sale->LayawayNoChange(LayawayNo->text()))
            m_sale->LayawayNoExit();
        showModel();
    });
    connect(LayawayNoLookup, &QComboBox::activated, this, [this] {
        if (m_updating)
            return;
        m_sale->LayawayNoLookupChange(LayawayNoLookup->currentText());
        showModel();
    });
    connect(Deposit, &QLineEdit::editingFinished, this, [this] {
        // A refused deposit shows the allowed range. moneyEdited() then shows the sale again, so
        // the field goes back to the last deposit that was accepted.
        moneyEdited(Deposit, [this](Currency v) {
            if (!m_sale->DepositChange(v))
                ShowMessage(SaleModel::ValueValidate(m_sale->DepositBounds));
        });
    });
    return page;
}

QWidget* TSaleForm::buildRepairPage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    RepairBox = new QGroupBox(page);
    auto* f = new QFormLayout(RepairBox);
    // The list and the read-only number below it are two forms of the same field: applyShown()
    // shows one and hides the other.
    RepairNoLookup = new QComboBox(RepairBox);
    RepairNo = new QLineEdit(RepairBox);
    RepairNo->setReadOnly(true);
    RepairPrice = moneyEdit(RepairBox);
    yellowOnRed(RepairPrice);
    RepGSTTaxable = new QCheckBox(RepairBox);
    RepPSTTaxable = new QCheckBox(RepairBox);
    RepCommission = new QCheckBox(RepairBox);
    RepairDescription = new QPlainTextEdit(RepairBox);
    RepairDescription2 = new QPlainTextEdit(RepairBox);
    RepairDescription2->setEnabled(false);
    f->addRow(QStringLiteral("Repair No"), RepairNoLookup);
    f->addRow(QStringLiteral("Repair No"), RepairNo);
    f->addRow(QStringLiteral("Price"), RepairPrice);
    f->addRow(RepGSTTaxable);
    f->addRow(RepPSTTaxable);
    f->addRow(RepCommission);
    f->addRow(QStringLiteral("Description"), RepairDescription);
    f->addRow(QStringLiteral("Additional"), RepairDescription2);
    l->addWidget(RepairBox);
    connect(RepairNoLookup, &QComboBox::activated, this, [this] {
        if (m_updating)
            return;
        m_sale->RepairNoLookupChange(RepairNoLookup->currentText());
        showModel();
    });
    connect(RepairPrice, &QLineEdit::editingFinished, this,
        [this] { moneyEdited(RepairPrice, [this](Currency v) { m_sale->RepairPriceChange(v); }); });
    // The sale takes the three flags together, so a change to any one sends the current state of
    // all three.
    for (QCheckBox* c : { RepGSTTaxable, RepPSTTaxable, RepCommission })
        connect(c, &QCheckBox::toggled, this, [this] {
            if (m_updating)
                return;
            m_sale->RepairFlagsChange(RepGSTTaxable->isChecked(), RepPSTTaxable->isChecked(), RepCommission->isChecked());
            showModel();
        });
    return page;
}

// Builds the payment page: three payments, the change, the foreign currencies and the additional
// discount. The list of payment types read at the top also supplies the names of the two
// currencies.
QWidget* TSaleForm::buildPaymentPage()
{
    auto* page = new QWidget;
    auto* l = new QGridLayout(page);
    PaymentsBox = new QGroupBox(page);
    auto* g = new QGridLayout(PaymentsBox);
    // The list asks for the fields it needs through this function. When the table is missing or
    // not open it gets an empty value for each, and the page can still be built.
    const auto types = FillPaymentTypeList([this](const QString& field) {
        return m_data.DefFile && m_data.DefFile->active() ? m_data.DefFile->fieldByName(field).value() : QVariant();
    });
    CreditNoLabel = new QLabel(PaymentsBox);
    g->addWidget(CreditNoLabel, 0, 2);
    // The controls count from 0, while the sale's methods number the payments from 1, hence i + 1
    // in the calls below. The sale's public arrays, read in showModel(), count from 0 like the
    // controls.
    for (int i = 0; i < 3; ++i) {
        PaymentType[size_t(i)] = new QComboBox(PaymentsBox);
        for (const PaymentTypeItem& t : types)
            PaymentType[size_t(i)]->addItem(PayImage::Icon(t.pictureIndex), t.name, t.code);
        Amount[size_t(i)] = moneyEdit(PaymentsBox);
        CreditNoRec[size_t(i)] = new QComboBox(PaymentsBox);
        g->addWidget(PaymentType[size_t(i)], i + 1, 0);
        g->addWidget(Amount[size_t(i)], i + 1, 1);
        g->addWidget(CreditNoRec[size_t(i)], i + 1, 2);
        connect(PaymentType[size_t(i)], &QComboBox::activated, this, [this, i] {
            if (m_updating)
                return;
            m_sale->PaymentTypeChange(i + 1, PaymentType[size_t(i)]->currentData().toInt());
            showModel();
        });
        connect(Amount[size_t(i)], &QLineEdit::editingFinished, this, [this, i] {
            // The amount is stored first, and AmountExit then does what leaving the field calls
            // for. Both run inside moneyEdited(), so neither happens for a text that is no amount.
            moneyEdited(Amount[size_t(i)], [this, i](Currency v) {
                m_sale->AmountChange(i + 1, v, true);
                m_sale->AmountExit();
            });
            // The sale asks for a new line on the customer display by raising this flag. It is
            // looked at after moneyEdited() and lowered before the line is written, so one request
            // gives one line.
            if (m_sale->PoleLinePending) {
                m_sale->PoleLinePending = false;
                ShowPoleDisplayLine();
            }
        });
        connect(CreditNoRec[size_t(i)], &QComboBox::activated, this, [this, i] {
            if (m_updating)
                return;
            m_sale->CreditNoteChange(i + 1, CreditNoRec[size_t(i)]->currentText());
            showModel();
        });
    }
    l->addWidget(PaymentsBox, 0, 0, 2, 1);
    ChangeBox = new QGroupBox(page);
    auto* cf = new QFormLayout(ChangeBox);
    ChangeDue = readOnlyEdit(ChangeBox);
    yellowOnRed(ChangeDue);
    CreditNoGiven = readOnlyEdit(ChangeBox);
    CreditNoGivenLabel = new QLabel(ChangeBox);
    cf->addRow(ChangeDue);
    cf->addRow(CreditNoGivenLabel, CreditNoGiven);
    l->addWidget(ChangeBox, 0, 1);
    CurrencyBox = new QGroupBox(page);
    auto* cg = new QGridLayout(CurrencyBox);
    CurrName1 = new QLabel(CurrencyBox);
    CurrName2 = new QLabel(CurrencyBox);
    // The currency labels reuse the payment types' names. If a foreign currency is not among the
    // types, its label stays empty.
    for (const PaymentTypeItem& t : types) {
        if (t.code == ForeignCurrency1PaymentType)
            CurrName1->setText(t.name);
        if (t.code == ForeignCurrency2PaymentType)
            CurrName2->setText(t.name);
    }
    CurrRate1 = readOnlyEdit(CurrencyBox);
    CurrRate2 = readOnlyEdit(CurrencyBox);
    TotalCurrency1 = readOnlyEdit(CurrencyBox);
    TotalCurrency2 = readOnlyEdit(CurrencyBox);
    cg->addWidget(CurrName1, 0, 0);
    cg->addWidget(CurrRate1, 0, 1);
    cg->addWidget(TotalCurrency1, 0, 2);
    cg->addWidget(CurrName2, 1, 0);
    cg->addWidget(CurrRate2, 1, 1);
    cg->addWidget(TotalCurrency2, 1, 2);
    l->addWidget(CurrencyBox, 1, 1);
    MiscBox = new QGroupBox(page);
    auto* mf = new QFormLayout(MiscBox);
    Commission = readOnlyEdit(MiscBox);
    Discount = readOnlyEdit(MiscBox);
    mf->addRow(QStringLiteral("Commission"), Commission);
    mf->addRow(QStringLiteral("Discount"), Discount);
    l->addWidget(MiscBox, 2, 1);
    AddDiscountBox = new QGroupBox(page);
    auto* af = new QFormLayout(AddDiscountBox);
    edAddDiscountPass = new QLineEdit(AddDiscountBox);
    edAddDiscountPass->setEchoMode(QLineEdit::Password);
    edAddDiscount = moneyEdit(AddDiscountBox);
    edAddDiscountAmt = moneyEdit(AddDiscountBox);
    af->addRow(QStringLiteral("Password"), edAddDiscountPass);
    af->addRow(QStringLiteral("%"), edAddDiscount);
    af->addRow(QStringLiteral("$"), edAddDiscountAmt);
    l->addWidget(AddDiscountBox, 2, 0);
    // Every keystroke is tried as the password, so the discount opens as soon as the text is
    // right, without Enter. textChanged is also sent when showModel() sets the field, hence the
    // test of m_updating.
    connect(edAddDiscountPass, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_updating)
            return;
        m_sale->AddDiscountPassChange(text);
        showModel();
        // This has to follow showModel(), which enables the rate field; a disabled field would not
        // take the focus.
        if (m_sale->AddDiscountEnabled)
            edAddDiscount->setFocus();
    });
    connect(edAddDiscount, &QLineEdit::editingFinished, this, [this] {
        moneyEdited(edAddDiscount, [this](Currency v) {
            // The additional discount has its own bounds, which are themselves accepted. A rate
            // outside them is reported and not passed on, and moneyEdited() puts the old rate
            // back.
            if (v < m_sale->AddDiscountBounds.minValue || v > m_sale->AddDiscountBounds.maxValue)
                ShowMessage(SaleModel::ValueValidate(m_sale->AddDiscountBounds));
            else
                m_sale->AddDiscountRateChange(v);
        });
    });
    connect(edAddDiscountAmt, &QLineEdit::editingFinished, this,
        [this] { moneyEdited(edAddDiscountAmt, [this](Currency v) { m_sale->AddDiscountAmtChange(v); }); });
    return page;
}

void TSaleForm::buildBottomPanel(QWidget* panel)
{
    LineRemarks = new QLabel(panel);
    // The panel has no layout. This label stays where it is put, while placeTotalBoxes() moves the
    // boxes each time the width changes.
    LineRemarks->setGeometry(ScaleToScreen(8), ScaleToScreen(8), ScaleToScreen(300), ScaleToScreen(40));
    LineRemarks->setWordWrap(true);
    TotalBox = new QGroupBox(panel);
    auto* tl = new QHBoxLayout(TotalBox);
    OrderTotal = moneyEdit(TotalBox);
    OrderTotal->setObjectName(QStringLiteral("OrderTotal"));
    tl->addWidget(OrderTotal);
    TotalBox->resize(ScaleToScreen(150), ScaleToScreen(60));
    SubTotalBox = new QGroupBox(panel);
    auto* sl = new QGridLayout(SubTotalBox);
    sl->setContentsMargins(2, 2, 2, 2);
    sl->setVerticalSpacing(0);
    // The subtotal and the total can both be typed, unlike the taxes between them. A typed figure
    // goes to SubTotalExit or OrderTotalExit, and showModel() then shows what the sale has made of
    // it.
    SubTotal = moneyEdit(SubTotalBox);
    TotalGST = readOnlyEdit(SubTotalBox);
    TotalPST = readOnlyEdit(SubTotalBox);
    lbGSTRate = new QLabel(SubTotalBox);
    lbPSTRate = new QLabel(SubTotalBox);
    auto* subLabel = new QLabel(SubTotalBox);
    subLabel->setObjectName(QStringLiteral("SubTotalLabel"));
    auto* gstLabel = new QLabel(SubTotalBox);
    gstLabel->setObjectName(QStringLiteral("GSTLabel"));
    auto* pstLabel = new QLabel(SubTotalBox);
    pstLabel->setObjectName(QStringLiteral("PSTLabel"));
    sl->addWidget(subLabel, 0, 0);
    sl->addWidget(SubTotal, 0, 2);
    sl->addWidget(gstLabel, 1, 0);
    sl->addWidget(lbGSTRate, 1, 1);
    sl->addWidget(TotalGST, 1, 2);
    sl->addWidget(pstLabel, 2, 0);
    sl->addWidget(lbPSTRate, 2, 1);
    sl->addWidget(TotalPST, 2, 2);
    SubTotalBox->resize(ScaleToScreen(185), ScaleToScreen(66));
    StoreBox = new QGroupBox(panel);
    auto* stl = new QHBoxLayout(StoreBox);
    StoreNoLabel = new QLabel(StoreBox);
    StoreNo = new QLineEdit(StoreBox);
    StoreNo->setReadOnly(true);
    stl->addWidget(StoreNoLabel);
    stl->addWidget(StoreNo);
    StoreBox->setGeometry(ScaleToScreen(320), ScaleToScreen(4), ScaleToScreen(130), ScaleToScreen(44));
    // Enter in these two fields is handled in eventFilter(). The total also needs the filter for
    // the moment it receives the focus.
    OrderTotal->installEventFilter(this);
    Deposit->installEventFilter(this);
    connect(SubTotal, &QLineEdit::editingFinished, this,
        [this] { moneyEdited(SubTotal, [this](Currency v) { m_sale->SubTotalExit(v); }); });
    connect(OrderTotal, &QLineEdit::editingFinished, this,
        [this] { moneyEdited(OrderTotal, [this](Currency v) { m_sale->OrderTotalExit(v); }); });
}

void TSaleForm::placeTotalBoxes()
{
    // The two total boxes keep to the panel's right edge.
    const int width = BottomPanel->width();
    // With a panel 1000 wide and a scale of 1, the subtotal box starts at 810 and ends at 995, the
    // total box starts at 505, and the store box, 130 wide, at 367. The store box is placed from
    // the total box, so it has to be moved after it.
    SubTotalBox->move(width - int(ScaleToScreen(190)), 0);
    TotalBox->move(width - int(ScaleToScreen(495)), 0);
    StoreBox->move(TotalBox->x() - StoreBox->width() - int(ScaleToScreen(8)), 0);
}

void TSaleForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeTotalBoxes();
}

// Sets every text in the current language. It runs once when the window is built and again
// whenever the language changes, so a control added to the window needs its text set here and not
// where it is made.
void TSaleForm::retranslate()
{
    setWindowTitle(m_shown.entryMode || !m_sale->SalesPerson.isEmpty() ? windowTitle() : QString());
    // An empty title or the standard one is set anew. The title ShowPostedSale() gave is left
    // alone as long as the sale has a salesperson.
    if (windowTitle().isEmpty() || windowTitle() == QLatin1String("Enter Sales") || windowTitle() == tr("Enter Sales"))
        setWindowTitle(tr("Enter Sales"));
    findChild<QLabel*>(QStringLiteral("SalesPersonLabel"))->setText(tr("Salesperson"));
    DateLabel->setText(tr("Date:"));
    TransLabel->setText(tr("Transaction No:"));
    BtnClear->setText(tr("Clear Screen"));
    BtnDetail->setText(tr("Show Details"));
    BtnItem->setText(tr("&Item"));
    BtnNewItem->setText(tr("New Item"));
    BtnDrawer->setText(tr("Open Dra&wer"));
    BtnPrint->setText(tr("Print Receipt"));
    BtnEdit->setText(tr("Revise Sale"));
    BtnExit->setText(tr("Close Window"));
    BtnHelp->setText(tr("Help"));
    // One ampersand marks the next letter as the shortcut, so "P&ost" answers to Alt+O; a doubled
    // one is drawn as a single "&". The caption takes two lines.
    BtnPost->setText(tr("P&ost") + tr(" &&") + u'\n' + tr("Print"));
    BtnPost->setToolTip(tr("Post and print Sale"));
    cxPageControl1->setTabText(0, tr("Item &Details"));
    cxPageControl1->setTabText(1, tr("&Client Details"));
    cxPageControl1->setTabText(2, tr("&Layaway Details"));
    cxPageControl1->setTabText(3, tr("&Repair Details"));
    cxPageControl1->setTabText(4, tr("&Payment Details"));
    ClientBox->setTitle(tr("Client Details"));
    // The labels made by the client page's caption() carry their English text in a property.
    // Translating from that, and not from the text on screen, lets the language change any number
    // of times.
    for (QLabel* label : cxPageControl1->findChildren<QLabel*>())
        if (const QByteArray text = label->property("captionText").toByteArray(); !text.isEmpty())
            label->setText(tr(text.constData()));
    // Entry 0 stands for no language and stays blank.
    Language->setItemText(1, tr("English"));
    Language->setItemText(2, tr("French"));
    BtnClient->setText(tr("Client"));
    LayawayInfoBox->setTitle(tr("Layaway Information"));
    Layaway->setText(tr("Layaway Plan"));
    ExistingLayaway->setText(tr("Existing Layaway"));
    LayawayBox->setTitle(tr("Layaway Details"));
    RepairBox->setTitle(tr("Repair Details"));
    RepGSTTaxable->setText(tr("GST/HST Taxable"));
    RepPSTTaxable->setText(tr("PST Taxable"));
    RepCommission->setText(tr("Commission"));
    PaymentsBox->setTitle(tr("Payments"));
    CreditNoLabel->setText(tr("Credit Note Nos:"));
    ChangeBox->setTitle(tr("Change Due:"));
    CreditNoGivenLabel->setText(tr("Credit No Given"));
    CurrencyBox->setTitle(tr("Other Currencies"));
    MiscBox->setTitle(tr("Miscellaneous"));
    AddDiscountBox->setTitle(tr("Additional Discount"));
    TotalBox->setTitle(tr("Total"));
    findChild<QLabel*>(QStringLiteral("SubTotalLabel"))->setText(tr("Sub Total:"));
    findChild<QLabel*>(QStringLiteral("GSTLabel"))->setText(tr("GST/HST"));
    findChild<QLabel*>(QStringLiteral("PSTLabel"))->setText(tr("P.S.T."));
    StoreNoLabel->setText(tr("Store No:"));
    const QList<QAction*> actions = PopupMenu->actions();
    // In the order the menu's actions were added with tags 1010 to 1040.
    const char* captions[] = { "Reset to default view", "Reset to default prices", "Set global discount", "Set fixed discount" };
    for (int i = 0; i < actions.size() && i < 4; ++i)
        actions[i]->setText(tr(captions[i]));
    // The header texts are translated when the view asks for them, so it is enough to tell it to
    // ask again.
    Q_EMIT DetGridView->headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// Carries the screen policy in m_shown over to the controls. Callers set m_shown first and then
// call this; showModel() fills in the values but shows or hides just a few parts by itself.
void TSaleForm::applyShown()
{
    const SaleScreenShown& s = m_shown;
    BtnClear->setVisible(s.clearVisible);
    BtnPost->setVisible(s.postVisible);
    BtnPrint->setVisible(s.printVisible);
    BtnPrint->setEnabled(s.printEnabled);
    BtnEdit->setVisible(s.editVisible);
    for (QWidget* w : std::initializer_list<QWidget*> { DateLabel, TransDate, TransLabel, TransNo, DayTransNo })
        w->setVisible(s.numbersVisible);
    SubTotalBox->setEnabled(s.totalsEnabled);
    TotalBox->setEnabled(s.totalsEnabled);
    StoreBox->setVisible(s.storeNoVisible);
    StoreBox->setEnabled(s.totalsEnabled);
    for (QWidget* w : std::initializer_list<QWidget*> { ClientBox, BtnClient, LayawayInfoBox, LayawayBox, RepairBox,
             PaymentsBox, CurrencyBox, AddDiscountBox, ChangeBox, MiscBox })
        w->setEnabled(s.sectionsEnabled);
    for (QToolButton* b : { NavInsert, NavDelete, NavPost, NavCancel })
        b->setEnabled(s.navigatorEnabled);
    // This comes after the loop over the sections, because the loop enables the client's box along
    // with the others and this call closes it again for a client that may not be edited.
    applyClientEditable();
    LayawayNoLookup->setVisible(s.layawayNoLookupVisible);
    RepairNoLookup->setVisible(s.repairNoLookupVisible);
    RepairNo->setVisible(!s.repairNoLookupVisible);
    applyRights();
}

// A telephone no client has opens the client's name and details for typing; a known client is only shown.
void TSaleForm::applyClientEditable()
{
    // Two things must agree: the client is open for typing and the screen's sections are enabled.
    // The box of details needs the sale's ClientBoxEnabled as well, so the name alone can be open.
    const bool editable = m_sale->Client.detailsEditable && m_shown.sectionsEnabled;
    ClientBox->setEnabled(editable && m_sale->ClientBoxEnabled);
    CustName->setEnabled(editable);
    CustName->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    EmailEdit->setVisible(editable);
    Email->setVisible(!editable);
}

void TSaleForm::applyRights()
{
    // The rights are read from the user table at each call. Without that table the default rights
    // apply. The item button also needs the screen policy's consent.
    const ToolButtonRights r = m_data.UsrFile ? ApplyToolButtonRights(*m_data.UsrFile) : ToolButtonRights {};
    BtnNewItem->setVisible(r.newItem);
    BtnItem->setVisible(r.item && m_shown.itemButtonAllowed);
    BtnDrawer->setVisible(r.drawer);
}

// Copies the whole sale into the controls, in that one direction. Handlers change the sale and
// then call this, so the screen shows what the sale accepted and not what was typed. Text in a
// field that has not been passed to the sale yet is overwritten.
void TSaleForm::showModel()
{
    const SaleModel& s = *m_sale;
    // Setting a check box or a text sends the same signals as the user's own action. While this is
    // up the handlers return at once; it has to be lowered again before the method ends, or the
    // window would stop reacting.
    m_updating = true;
    const QModelIndex current = DetGrid->currentIndex();
    m_lines->refresh();
    // The cell is set again by its numbers if its row still exists. If the row is gone, the view
    // keeps whatever cell it chose when the rows were removed.
    if (current.isValid() && current.row() < s.lines().size())
        DetGrid->setCurrentIndex(DetGridView->index(current.row(), current.column()));
    const auto sums = s.FooterSums();
    Footer->setText(QStringLiteral("%1  %2  %3  %4  %5").arg(money(sums[0]), money(sums[1]), money(sums[2]), money(sums[3]), money(sums[4])));
    SalesPerson->setText(s.SalesPerson);
    StoreNo->setText(s.StoreNo);
    // Client.
    const SaleClient& c = s.Client;
    Telephone->setText(c.telephone);
    CustName->setText(c.custName);
    Address1->setText(c.address1);
    Address2->setText(c.address2);
    City->setText(c.city);
    Province->setText(c.province.toUpper());
    PostCode->setText(c.postCode.toUpper());
    Telephone1->setText(c.telephone1);
    Telephone2->setText(c.telephone2);
    Ext1->setText(c.ext1);
    Ext2->setText(c.ext2);
    FaxNumber->setText(c.faxNumber);
    CellNumber->setText(c.cellNumber);
    EmailEdit->setText(c.email);
    Email->setText(c.email.isEmpty() ? QString()
                                     : QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(c.email.toHtmlEscaped()));
    Region->setText(c.region.toUpper());
    // A code that is not in the list gives -1, which leaves the box without a choice.
    Language->setCurrentIndex(Language->findData(c.language));
    ClientRemarks->setText(c.remarks);
    for (size_t k = 0; k < MailDate.size(); ++k)
        MailDate[k]->setText(c.mailDate[k]);
    applyClientEditable();
    // Layaway.
    Layaway->setChecked(s.Layaway);
    ExistingLayaway->setChecked(s.ExistingLayaway);
    LayawayNo->setText(s.LayawayNo);
    // A list that cannot be typed into ignores setCurrentText() for an entry it does not hold, so
    // a missing number is added first. An empty number is not added.
    if (LayawayNoLookup->findText(s.LayawayNoLookup) < 0 && !s.LayawayNoLookup.isEmpty())
        LayawayNoLookup->addItem(s.LayawayNoLookup);
    LayawayNoLookup->setCurrentText(s.LayawayNoLookup);
    Deposit->setText(s.Deposit.toString(2));
    // Outside entry the field itself is left enabled, and the box around it decides: a child of a
    // disabled box cannot be used whatever its own state. The payment amounts below follow the
    // same rule.
    Deposit->setEnabled(s.DepositEnabled || !s.EntryMode);
    edDepositGST->setText(money(s.edDepositGST));
    edDepositPST->setText(money(s.edDepositPST));
    for (size_t k = 0; k < LayawayDeposit.size(); ++k)
        LayawayDeposit[k]->setText(money(s.LayawayDeposits[k]));
    TotalDeposit->setText(money(s.TotalDeposit));
    Balance->setText(money(s.Balance));
    // The list of earlier deposits has something to show only for an existing layaway that has
    // been chosen.
    LayawayBox->setVisible(s.Layaway && s.ExistingLayaway && !s.LayawayNoLookup.isEmpty());
    cxPageControl1->setTabEnabled(2, s.LayawayPageEnabled || !s.EntryMode);
    // Repair.
    if (RepairNoLookup->findText(s.RepairNoLookup) < 0 && !s.RepairNoLookup.isEmpty())
        RepairNoLookup->addItem(s.RepairNoLookup);
    RepairNoLookup->setCurrentText(s.RepairNoLookup);
    RepairNo->setText(s.RepairNo);
    RepairPrice->setText(s.RepairPrice.toString(2));
    RepGSTTaxable->setChecked(s.RepGSTTaxable);
    RepPSTTaxable->setChecked(s.RepPSTTaxable);
    RepCommission->setChecked(s.RepCommission);
    RepairDescription->setPlainText(s.RepairDescription);
    RepairDescription2->setPlainText(s.RepairDescription2);
    cxPageControl1->setTabEnabled(3, s.RepairPageEnabled || !s.EntryMode);
    // Payments.
    for (size_t i = 0; i < 3; ++i) {
        const int at = PaymentType[i]->findData(s.PaymentType[i]);
        PaymentType[i]->setCurrentIndex(at);
        Amount[i]->setText(s.Amount[i].toString(2));
        Amount[i]->setEnabled(s.AmountEnabled[i] || !s.EntryMode);
        // The credit notes are collected anew each time, since those on offer can change with the
        // client and the other payments. The blank first entry means no note. A note already used
        // by the sale may no longer be offered, so it is added to keep it visible.
        CreditNoRec[i]->clear();
        CreditNoRec[i]->addItem(QString());
        const QStringList notes = s.EntryMode ? m_sale->CreditNotesOffered(int(i) + 1) : QStringList {};
        CreditNoRec[i]->addItems(notes);
        if (!s.CreditNoRec[i].isEmpty() && CreditNoRec[i]->findText(s.CreditNoRec[i]) < 0)
            CreditNoRec[i]->addItem(s.CreditNoRec[i]);
        CreditNoRec[i]->setCurrentText(s.CreditNoRec[i]);
        CreditNoRec[i]->setVisible(s.CreditNoRecVisible[i] || (!s.EntryMode && !s.CreditNoRec[i].isEmpty()));
    }
    // isVisible() would say no while another page is in front. isVisibleTo() asks whether the box
    // would be seen if the payments were, which is what the label depends on.
    CreditNoLabel->setVisible(CreditNoRec[0]->isVisibleTo(PaymentsBox) || CreditNoRec[1]->isVisibleTo(PaymentsBox)
        || CreditNoRec[2]->isVisibleTo(PaymentsBox));
    ChangeDue->setText(money(s.ChangeDue));
    CreditNoGiven->setText(s.CreditNoGiven);
    CreditNoGiven->setVisible(!s.CreditNoGiven.isEmpty());
    CreditNoGivenLabel->setVisible(!s.CreditNoGiven.isEmpty());
    const CurrencyRates rates = s.settings().rates;
    // These are the rates of the current settings. For a posted sale, ShowPostedSale() writes that
    // sale's own rates over them after this call.
    CurrRate1->setText(rates.currRate1.toString(4));
    CurrRate2->setText(rates.currRate2.toString(4));
    TotalCurrency1->setText(money(s.TotalCurrency1));
    TotalCurrency2->setText(money(s.TotalCurrency2));
    Commission->setText(money(s.Commission));
    Discount->setText(money(s.Discount));
    // The text is set only when it differs, so the cursor stays where it is while the password is
    // being typed.
    if (edAddDiscountPass->text() != s.edAddDiscountPass)
        edAddDiscountPass->setText(s.edAddDiscountPass);
    edAddDiscount->setText(s.edAddDiscount.toString(4));
    edAddDiscountAmt->setText(s.edAddDiscountAmt.toString(2));
    edAddDiscount->setEnabled(s.AddDiscountEnabled);
    edAddDiscountAmt->setEnabled(s.AddDiscountEnabled);
    // Totals.
    SubTotal->setText(s.SubTotal.toString(2));
    TotalGST->setText(money(s.TotalGST));
    TotalPST->setText(money(s.TotalPST));
    OrderTotal->setText(s.OrderTotal.toString(2));
    const TaxRates& taxes = s.settings().taxes;
    // In entry the rates come from the settings. For a posted sale the labels ShowPostedSale()
    // wrote are left standing, as its taxes may have been charged at other rates.
    if (s.EntryMode) {
        lbGSTRate->setText(QString::number(taxes.fedTaxRate, 'g', 15) + u'%');
        lbPSTRate->setText(QString::number(taxes.provTaxRate, 'g', 15) + u'%');
    }
    const int row = DetGrid->currentIndex().row();
    LineRemarks->setText(row >= 0 && row < s.lines().size() ? s.lines().at(row).remarks : QString());
    m_updating = false;
    // The restart is posted as a message because this call may come from a cell editor that is
    // still storing its value; moving the current cell now would pull the editor away under it.
    // event() does the rest.
    if (m_sale->RestartLinePending)
        PostWindowMessage(this, WM_RESTARTLINE);
}

// The common path of the amount fields: read the text, let apply change the sale, show the sale.
// Showing also happens when apply refuses the amount, which is how the field gets its old value
// back.
void TSaleForm::moneyEdited(QLineEdit* edit, const std::function<void(Currency)>& apply)
{
    // A field can finish editing because showModel() has disabled or hidden it, and a posted sale
    // is not to be changed; in both cases nothing is passed on.
    if (m_updating || !m_sale->EntryMode)
        return;
    const std::optional<Currency> v = typedMoney(edit->text());
    if (!v) {
        ShowMessage(QStringLiteral("'%1' ").arg(edit->text()) + tr("is not a valid floating point value"));
        showModel();
        return;
    }
    Guarded([&] { apply(*v); });
    showModel();
}

// With revise, m_salFile must already stand on the posted sale: both the sale model and
// showNewSale() read that record. StartRevisedSale() takes care of this.
bool TSaleForm::StartNewSale(bool revise)
{
    cxPageControl1->setCurrentIndex(0);
    ::StartNewSale(*m_sale, revise, m_salFile.get(), m_sldFile.get());
    showNewSale(revise);
    return true;
}

bool TSaleForm::StartRevisedSale(const PostedSaleHeader& header)
{
    // Moves m_salFile to the posted sale, from where the lines and the header are then read. If it
    // is not there, false is answered before the current sale is touched.
    if (!LocatePostedSale(*m_salFile, header.receiptNo, header.storeNo.toInt()))
        return false;
    return StartNewSale(true);
}

void TSaleForm::showNewSale(bool revise)
{
    m_shown = SaleScreenPolicy(revise ? SaleScreenState::RevisedSale : SaleScreenState::NewSale, m_settings.userName,
        0, m_variant, MainMdiArea() != nullptr);
    // Forgets the posted sale shown before, so that printing and revising no longer act on it.
    m_checkout->ShownSale.reset();
    if (revise) {
        // The posted sale's date (to the second) and numbers are kept by the re-entered sale.
        const PostedSaleHeader h = ReadPostedSale(*m_salFile);
        m_checkout->TransDate = m_salFile->fieldByName(QString::fromLatin1(KvelSal::Date)).value().toDateTime();
        m_checkout->TransNo = h.receiptNo;
        m_checkout->DayTransNo = h.dayReceiptNo;
    } else if (!m_sale->RevisingSale) {
        m_checkout->TransDate = QDateTime();
        m_checkout->TransNo.clear();
        m_checkout->DayTransNo.clear();
    }
    showCheckoutNumbers();
    applyShown();
    showModel();
    DetGrid->setFocus();
    // A new sale has a blank last line, so the cashier can type or scan the first item at once.
    DetGrid->setCurrentIndex(DetGridView->index(int(m_sale->lines().size()) - 1, ColItemCode));
}

bool TSaleForm::StartRepairSale(const QString& repairNo)
{
    // When the repair cannot be taken up the window closes itself, so after false the caller must
    // not go on using it.
    if (!::StartRepairSale(*m_sale, repairNo)) {
        CloseChildForm(this);
        return false;
    }
    // The totals are worked out before the window shows them; the repair page is then brought to
    // the front.
    m_sale->RecalcSaleTotals();
    m_shown = SaleScreenPolicy(SaleScreenState::RepairPickup, m_settings.userName, 0, m_variant, MainMdiArea() != nullptr);
    applyShown();
    showModel();
    cxPageControl1->setCurrentIndex(3);
    return true;
}

void TSaleForm::ShowPostedSale(Table& salFile)
{
    // The caller's table is only asked for the number and the store, and the window's own cursor
    // is moved to that sale. The store is part of the key, so equal numbers from two stores are
    // told apart.
    m_salFile->findKey({ salFile.fieldByName(QString::fromLatin1(KvelSal::ReceiptNo)).asString(),
        salFile.fieldByName(QString::fromLatin1(KvelSal::StoreNo)).asInteger() });
    const ShownPostedSale s = ::ShowPostedSale(*m_sale, *m_salFile, *m_sldFile, m_settings.userName, m_variant,
        MainMdiArea() != nullptr);
    m_shown = s.shown;
    setWindowTitle(s.caption);
    // What "Print Receipt" and "Revise Sale" act on.
    m_checkout->ShownSale = s.header;
    m_checkout->TransDate = m_salFile->fieldByName(QString::fromLatin1(KvelSal::Date)).value().toDateTime();
    m_checkout->TransNo = s.header.receiptNo;
    m_checkout->DayTransNo = s.header.dayReceiptNo;
    showCheckoutNumbers();
    lbGSTRate->setText(s.header.gstRateLabel);
    lbPSTRate->setText(s.header.pstRateLabel);
    CurrRate1->setText(s.header.currRate1.toString(4));
    CurrRate2->setText(s.header.currRate2.toString(4));
    // Typing and clicking no longer open an editor or select a cell. A picture can still be
    // opened, because openLinePicture() calls the view's edit() directly and this setting does not
    // apply there.
    DetGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DetGrid->setSelectionMode(QAbstractItemView::NoSelection);
    applyShown();
    showModel();
    // showModel() has just written the current settings' rates into these fields, so the sale's
    // own rates have to be put back after it.
    CurrRate1->setText(s.header.currRate1.toString(4));
    CurrRate2->setText(s.header.currRate2.toString(4));
    // Each shown line writes its pole line once.
    for (int row = 0; row < m_sale->lines().size(); ++row) {
        DetGrid->setCurrentIndex(DetGridView->index(row, ColItemCode));
        ShowPoleDisplayLine();
    }
}

void TSaleForm::BtnClearClick()
{
    m_shown = SaleScreenPolicy(SaleScreenState::NewSale, m_settings.userName, 0, m_variant, MainMdiArea() != nullptr);
    // When this answers false the window closes, and the return keeps a new sale from being
    // started in a window on its way out.
    if (!::BtnClearClick(*m_sale, saleLogin)) {
        CloseChildForm(this);
        return;
    }
    StartNewSale(false);
}

void TSaleForm::BtnDetailClick()
{
    m_showDetails = !m_showDetails;
    // Touches the secondary columns alone, so the two columns hidden by buildWindow() stay hidden
    // in both states.
    for (int c = 0; c < ColumnCount; ++c)
        if (Columns[c].secondary)
            DetGrid->setColumnHidden(c, !m_showDetails);
    DetGrid->setColumnWidth(ColDiscountRate, DetGrid->columnWidth(ColQuantity));
    BtnDetail->setText(tr("Show Details"));
}

void TSaleForm::BtnItemClick()
{
    const int row = DetGrid->currentIndex().row();
    // With no current line, the item window is called with an empty code.
    const QString code = row >= 0 && row < m_sale->lines().size() ? m_sale->lines().at(row).code : QString();
    ShowItemForm(code, m_sale->StoreNo.toInt());
}

void TSaleForm::BtnNewItemClick()
{
    // The right to add items is looked up at the moment of the click. Without a user table it is
    // refused.
    TAddItemForm form(m_data, QuickEntryContext { .userName = m_settings.userName,
        .itmAdd = m_data.UsrFile && ApplyToolButtonRights(*m_data.UsrFile).newItem,
        .refreshNotice = [] { BroadcastRefresh(); } }, this);
    form.setFixedHeight(int(ScaleToScreen(TAddItemForm::FramedHeight)));
    QString code;
    form.ShowForCode(code);
}

namespace {
// The action is looked up at the click by its kind. When none is registered the cashier is told
// so, and the caller goes on as usual.
void runSaleAction(SaleActionKind kind, QWidget* form)
{
    if (SaleAction action = SaleActionFor(kind))
        action(form);
    else
        ModuleNotAvailable();
}
} // namespace

void TSaleForm::BtnPostClick()
{
    // Posting can close this window and so delete it. The pointer turns null in that case, and the
    // sale is shown again only if the window is still there and visible.
    QPointer<TSaleForm> self(this);
    runSaleAction(SaleActionKind::Post, this);
    if (self && self->isVisible())
        showModel();
}

void TSaleForm::BtnPrintClick()
{
    runSaleAction(SaleActionKind::PrintReceipt, this);
}

void TSaleForm::BtnEditClick()
{
    runSaleAction(SaleActionKind::Revise, this);
}

void TSaleForm::BtnDrawerClick()
{
    runSaleAction(SaleActionKind::OpenDrawer, this);
}

void TSaleForm::SubMenuProcess(int tag)
{
    switch (tag) {
    case 1010:
        // The saved state brings back order and widths. The loop then sets which columns are
        // hidden, and BtnDetailClick(), called with the flag up, flips it and hides the secondary
        // ones.
        DetGrid->horizontalHeader()->restoreState(m_defaultLayout);
        for (int c = 0; c < ColumnCount; ++c)
            DetGrid->setColumnHidden(c, c == ColMaxDiscount || c == ColFixedDiscount);
        m_showDetails = true;
        BtnDetailClick();
        break;
    case 1020:
        m_sale->ResetToDefaultPrices();
        break;
    case 1030:
        // A cancelled dialog answers nothing, and that empty answer is passed on for the sale to
        // deal with.
        m_sale->SetGlobalDiscount(inputValue(true, Currency()));
        break;
    case 1040:
        // The dialog accepts no more than the sale's subtotal at the moment it opens.
        m_sale->SetFixedDiscount(inputValue(false, m_sale->SubTotal));
        break;
    default:
        return;
    }
    showModel();
}

void TSaleForm::currentLineChanged()
{
    // showModel() sets the current cell again each time. Without this test every refresh would
    // write the line to the customer display once more.
    if (m_updating)
        return;
    const int row = DetGrid->currentIndex().row();
    LineRemarks->setText(row >= 0 && row < m_sale->lines().size() ? m_sale->lines().at(row).remarks : QString());
    ShowPoleDisplayLine();
}

void TSaleForm::buildGridEditors()
{
    // The drop-downs list the items of the sale's store: by code, the store's range of the index by store
    // and code (the index serves it, where a filter would be read through the whole table); by barcode,
    // filtered to the store.
    const QString items = QString::fromLatin1(KvelItm::TableName);
    const int storeNo = m_sale->StoreNo.trimmed().toInt();
    m_itemLook = OpenTable(*m_data.dbKvel, items, QString::fromLatin1(KvelItm::ByStore), true);
    // Both ends of the range are the same store, so the cursor sees that store's items and no
    // others.
    if (m_itemLook->active())
        m_itemLook->setRange({ storeNo }, { storeNo });
    // This table is opened after its filter is in place, so the first read already keeps to the
    // store.
    m_itemLookByBarcode = OpenTable(*m_data.dbKvel, items, QString::fromLatin1(KvelItm::ByBarcode), false);
    m_itemLookByBarcode->setFilter(QStringLiteral("StoreNo = %1").arg(storeNo));
    m_itemLookByBarcode->setFiltered(true);
    m_itemLookByBarcode->open();
    m_itemList = new TableCursorSource(m_itemLook.get(), this);
    m_barcodeList = new TableCursorSource(m_itemLookByBarcode.get(), this);
    const QString code = QString::fromLatin1(KvelItm::Code);
    // Here the text typed and the key handed over are the same field. In the barcode's list below
    // they differ: the barcode is typed, and the key is the item's code, which is what setData()
    // expects from both columns.
    auto itemLookup = std::make_shared<GridLookup>(GridLookup {
        .list = m_itemList,
        .textField = code,
        .keyField = code,
        .lineField = code,
        .columns = { GridColumn { .field = code, .caption = tr("Item Code"), .width = 110 },
            GridColumn { .field = KvelItm::Description1, .caption = tr("Description"), .width = 200 },
            GridColumn { .field = KvelItm::QtyOnHand, .caption = tr("On Hand"), .type = FieldType::Double, .width = 70 },
            GridColumn { .field = KvelItm::RegularPrice, .caption = tr("Regular Price"), .type = FieldType::Currency, .width = 100 } },
        .dropDownWidth = int(ScaleToScreen(500)),
    });
    auto barcodeLookup = std::make_shared<GridLookup>(GridLookup {
        .list = m_barcodeList,
        .textField = QString::fromLatin1(KvelItm::Barcode),
        .keyField = code,
        .lineField = code,
        .columns = { GridColumn { .field = KvelItm::Barcode, .caption = tr("Barcode"), .width = 120 } },
        // A barcode no item has: the same refusal as an unknown code, and the box is emptied.
        .onUnknownText = [](const QString& text, GridLookupEdit&) -> QVariant {
            QApplication::beep();
            ShowMessage(text + QStringLiteral(" - ") + tr("Item does Not exist"));
            return QVariant();
        },
    });
    m_gridEditors = new SaleGridDelegate(DetGrid);
    m_gridEditors->setLookup(ColItemCode,
        GridColumn { .field = code, .editable = true, .upperCase = true, .maxLength = ItemCodeLength, .lookup = itemLookup });
    m_gridEditors->setLookup(ColBarcode,
        GridColumn { .field = QString::fromLatin1(KvelItm::Barcode), .editable = true, .upperCase = true, .lookup = barcodeLookup },
        false);
    m_gridEditors->setPictureColumn(
        ColPicture,
        [this](int row) {
            // The editor may ask for a row the sale has meanwhile lost; an empty name opens
            // nothing.
            if (row < 0 || row >= m_sale->lines().size())
                return QString();
            const SaleLine& l = m_sale->lines().at(row);
            const QString file = ItemPictureFileFor(l.code, l.picture);
            // A file that is not there opens nothing and says nothing.
            return QFileInfo::exists(file) ? file : QString();
        },
        [this](int row) { linePictureClosed(row); });
    // A view does not own its delegate. This one is deleted as a child of the grid.
    DetGrid->setItemDelegate(m_gridEditors);
}

void TSaleForm::openLinePicture(int row)
{
    if (row < 0 || row >= m_sale->lines().size())
        return;
    const QModelIndex at = DetGridView->index(row, ColPicture);
    // The flags know in which mode and on which line a picture may be opened, so the rule is not
    // repeated here.
    if (!(DetGridView->flags(at) & Qt::ItemIsEditable))
        return;
    DetGrid->setCurrentIndex(at);
    // An editor may already be open in the cell, for instance after the click that led here; then
    // it is used as it is. If none could be opened, the cast below gives null and nothing happens.
    if (!DetGrid->indexWidget(at))
        DetGrid->edit(at);
    if (auto* picture = qobject_cast<GridPictureEdit*>(DetGrid->indexWidget(at)))
        picture->showPicture();
}

void TSaleForm::linePictureClosed(int row)
{
    if (row < 0 || row >= m_sale->lines().size())
        return;
    DetGrid->setFocus();
    // In entry the cursor goes on to the quantity, the next thing to type. A line that does not
    // take the focus yet sends it back to the item code.
    if (m_sale->EntryMode)
        DetGrid->setCurrentIndex(DetGridView->index(row, m_sale->SetLineFocusable(row) ? ColQuantity : ColItemCode));
}

void TSaleForm::ShowPoleDisplayLine()
{
    // A till without a customer display skips the rest; the callers need not ask first.
    if (!m_data.Pole)
        return;
    PoleLineState state;
    state.suppressRecalc = m_sale->SuppressRecalc;
    // A posted sale counts as if the grid had the focus, so its lines are shown although nobody is
    // typing in it.
    state.gridFocused = DetGrid->hasFocus() || !m_sale->EntryMode;
    const int row = DetGrid->currentIndex().row();
    // Without a current line the item's part keeps its initial values, while the amounts and the
    // change are passed on all the same.
    if (row >= 0 && row < m_sale->lines().size()) {
        const SaleLine& l = m_sale->lines().at(row);
        state.description = l.description;
        state.quantityText = l.quantity == 0 ? QString() : QString::number(l.quantity, 'g', 15);
        state.price = l.price;
    }
    state.amount1 = m_sale->Amount[0];
    state.amount2 = m_sale->Amount[1];
    state.amount3 = m_sale->Amount[2];
    state.changeDueText = money(m_sale->ChangeDue);
    const RawPrintSettings raw = RawPrintSettingsFor(m_settings);
    PoleDisplay pole(*m_data.Pole, raw);
    ::ShowPoleDisplayLine(pole, raw, state);
}

// Sees the keys and focus changes of the grid, the total and the deposit before they do. Answering
// true swallows the key; everything not handled goes on to the base class.
bool TSaleForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == OrderTotal && enter) {
            // The sale is told first and the focus moves after. Leaving the field sends
            // editingFinished, which passes the typed total to OrderTotalExit.
            m_sale->OrderTotalKeyEnter();
            focusNextChild();
            return true;
        }
        if (watched == Deposit && enter) {
            // The deposit is stored before the page changes, so the payments already reckon with
            // it when they come to the front.
            moneyEdited(Deposit, [this](Currency v) {
                if (!m_sale->DepositChange(v))
                    ShowMessage(SaleModel::ValueValidate(m_sale->DepositBounds));
            });
            cxPageControl1->setCurrentIndex(4);
            if (PaymentType[0]->isEnabled())
                PaymentType[0]->setFocus();
            return true;
        }
        // F4 and Alt+Down are the usual keys for opening a drop-down list; on the picture's column
        // they open the picture.
        if (watched == DetGrid && DetGrid->currentIndex().column() == ColPicture
            && (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)))) {
            openLinePicture(DetGrid->currentIndex().row());
            return true;
        }
        if (watched == DetGrid && m_sale->EntryMode && (enter || key->key() == Qt::Key_Tab)) {
            const QModelIndex at = DetGrid->currentIndex();
            if (at.isValid() && at.column() == ColDescription) {
                const SaleLine& l = m_sale->lines().at(at.row());
                // On the description, Enter or Tab may mean that the last line has been entered.
                // The sale decides from the line and its text, and the cursor then leaves the grid
                // for the subtotal. Otherwise Tab goes on to the grid's own handling and Enter to
                // the search below.
                if (m_sale->EndOfLines(at.row(), l.description)) {
                    showModel();
                    SubTotal->setFocus();
                    return true;
                }
            }
            if (enter && at.isValid()) {
                // Enter moves to the next cell that takes the focus; past the last, a new line.
                int row = at.row();
                // From the item code (0) with the barcode hidden, the search passes 1 and stops at
                // the description (2). From the price (11), the retail price and the amount cannot
                // be edited, so it runs to 14, which is ColumnCount, and goes to the next row's
                // item code. The search follows the columns' numbers, not the order they have been
                // dragged into.
                int column = at.column() + 1;
                auto takes = [&](int c) {
                    return !DetGrid->isColumnHidden(c) && (DetGridView->flags(DetGridView->index(row, c)) & Qt::ItemIsEditable);
                };
                while (column < ColumnCount && !takes(column))
                    ++column;
                if (column >= ColumnCount) {
                    // A new line is added only from the last row; further up, the line below is
                    // there already. showModel() has to run before the cursor moves, because the
                    // view does not know the new row until then.
                    if (row + 1 >= m_sale->lines().size()) {
                        m_sale->DetFileNewRecord();
                        showModel();
                    }
                    ++row;
                    column = ColItemCode;
                }
                DetGrid->setCurrentIndex(DetGridView->index(row, column));
                return true;
            }
        }
    }
    if (e->type() == QEvent::FocusIn) {
        if (watched == OrderTotal && m_sale->OrderTotalEnter()) {
            cxPageControl1->setCurrentIndex(4);
            // The focus is still on its way to the total at this moment. Setting another focus is
            // put off until this event is done, so the two changes do not cross.
            QMetaObject::invokeMethod(PaymentType[0], qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
        }
        if (watched == DetGrid)
            ShowPoleDisplayLine();
    }
    return QWidget::eventFilter(watched, e);
}

bool TSaleForm::event(QEvent* e)
{
    if (e->type() == WM_RESTARTLINE) {
        // Lowered before showModel(), which would otherwise find it still up and post the same
        // message again without end.
        m_sale->RestartLinePending = false;
        showModel();
        // The restarted line is the last one. With no lines at all the count gives -1, and max()
        // makes that 0.
        const int row = int(m_sale->lines().size()) - 1;
        DetGrid->setFocus();
        DetGrid->setCurrentIndex(DetGridView->index(std::max(row, 0), ColItemCode));
    } else if (e->type() == WM_REFRESHDATA) {
        showModel();
    } else if (e->type() == WM_RETRANSLATE) {
        // The new catalogue has to be loaded before the texts are set from it.
        SetupTranslation(LanguageForSetting(m_settings.language), CatalogueFolder(ProgramFolder));
        retranslate();
    } else if (e->type() == WM_RECOLOUR) {
        if (!m_settings.windowsColours)
            SetupScreenColors(this, m_settings.formBackground, m_settings.formText);
        SetupPageTabs(cxPageControl1);
    }
    return QWidget::event(e);
}

void TSaleForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window is shown again after being hidden or minimised, too. Its place and size are
    // restored the first time only, so a window the user has moved stays where it is.
    if (!m_placed) {
        m_placed = true;
        if (DataStyle())
            RestoreFormState(DataStyle()->FormStore, this, true, true);
    }
    placeTotalBoxes();
}

QString TSaleForm::iniFolderFile(const QString& name) const
{
    // With the settings in "C:/till/grid.ini", the name "a.ini" gives "C:/till/a.ini". When no
    // settings file is in use the answer is empty, and callers have to expect that.
    return GridSettingsFile.isEmpty() ? QString() : QFileInfo(GridSettingsFile).absolutePath() + u'/' + name;
}

// Applies the user's widths and column order. Names the grid does not know are passed over, so a
// layout stored with other columns still works for those in common. Which columns are visible is
// not taken from here; the constructor settles that with BtnDetailClick().
void TSaleForm::restoreGridLayout()
{
    if (GridSettingsFile.isEmpty())
        return;
    IniFile ini(GridSettingsFile);
    const std::optional<GridLayout> stored = LoadGridLayout(ini, QString::fromLatin1(GridName));
    if (!stored)
        return;
    QHeaderView* h = DetGrid->horizontalHeader();
    for (const ColumnLayout& c : stored->columns) {
        for (int i = 0; i < ColumnCount; ++i) {
            if (QString::fromLatin1(Columns[i].name) == c.name && c.width > 0)
                DetGrid->setColumnWidth(i, c.width);
        }
    }
    // The stored order.
    int place = 0;
    for (const ColumnLayout& c : stored->columns)
        for (int i = 0; i < ColumnCount; ++i)
            if (QString::fromLatin1(Columns[i].name) == c.name) {
                // Each known column moves from where it stands now to the next place from the
                // left. If the stored order is Price, Quantity, then Price goes to 0 and Quantity
                // to 1, and columns that were not stored follow in their previous order. A name
                // that is not found uses up no place.
                h->moveSection(h->visualIndex(i), place++);
                break;
            }
}

void TSaleForm::saveGridLayout() const
{
    if (GridSettingsFile.isEmpty())
        return;
    GridLayout layout;
    QHeaderView* h = DetGrid->horizontalHeader();
    // Goes by the place on screen, so the order of the list is the order the user sees, which
    // restoreGridLayout() relies on.
    for (int v = 0; v < ColumnCount; ++v) {
        const int i = h->logicalIndex(v);
        // A hidden column reports a width of 0. For the secondary ones the width from Columns is
        // stored instead; the other hidden ones are stored with 0, which restoreGridLayout()
        // ignores.
        layout.columns.append({ .name = QString::fromLatin1(Columns[i].name), .width = Columns[i].secondary && DetGrid->isColumnHidden(i) ? Columns[i].width : DetGrid->columnWidth(i),
            .visible = !DetGrid->isColumnHidden(i) });
    }
    IniFile ini(GridSettingsFile);
    SaveGridLayout(ini, QString::fromLatin1(GridName), layout);
    ini.updateFile();
}

// Saves the grid and the window's place while the controls still exist, ends the salesperson's
// log-in and puts the customer display back to its idle messages. The close is accepted in every
// case, and the window is deleted after it.
void TSaleForm::closeEvent(QCloseEvent* e)
{
    // The unposted sale goes with the window, unasked.
    Guarded([this] { saveGridLayout(); });
    if (DataStyle())
        Guarded([this] { SaveFormState(DataStyle()->FormStore, this, true, true); });
    if (m_data.UsrFile)
        EndSalesPersonLogin(*m_data.UsrFile);
    if (m_data.Pole) {
        const RawPrintSettings raw = RawPrintSettingsFor(m_settings);
        PoleDisplay(*m_data.Pole, raw).ShowPoleIdleMessages();
    }
    e->accept();
}
