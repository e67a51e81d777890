// The layaway window.
#include "TLayawayForm.h"

#include "CellText.h"
#include "Dialogs.h"
#include "FormUtils.h"
#include "KvelText.h"
#include "MainFormModules.h"
#include "PayImage.h"
#include "RecordRules.h"
#include "TItemForm.h"
#include "TMainForm.h"
#include "Schema.h"
#include "TDBNavigator.h"
#include "TData.h"
#include "TableCursorSource.h"
#include "TdSearchEdit.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Shows one layaway at a time in three tabs (amounts and payments, client, lines) above a grid of
// the layaways, and passes the user's actions to LayawayFile or to the linked windows. The
// constructor builds the read-only boxes and stores them by field name; ShowLayawayDetails refills
// them whenever the file emits layawayChanged, so handlers that change a layaway need no redraw of
// their own. Texts are set in retranslateUi. ShowLayawayForm keeps a single window through this
// pointer, which becomes null by itself when the window is deleted.
QPointer<TLayawayForm> LayawayForm;

namespace {

QString f(const char* name)
{
    return QString::fromLatin1(name);
}

QString money(const QVariant& v)
{
    return CellText(v, FieldType::Currency);
}

QString money(Currency c)
{
    return CellText(QVariant::fromValue(c), FieldType::Currency);
}

// The grid's row values LayawayAmountsOf reads.
QStringList amountFields()
{
    // The order is a contract, since LayawayAmountsOf reads by position: the three totals at 0 to
    // 2, Deposit1 to Deposit9 at 3 to 11 and Deposit0 at 12. Deposit 4, for instance, must be at
    // index 6.
    QStringList fields {f(KvelLay::SubTotal), f(KvelLay::TotalGST), f(KvelLay::TotalPST)};
    for (int k = 1; k <= 9; ++k)
        fields << KvelLay::Deposit(k);
    fields << f(KvelLay::Deposit0);
    return fields;
}

// The client page in two columns of caption and box, so that it fits the window's 535 x 500: the
// address across, the shorter boxes side by side, the telephones beside their extensions, the "Client"
// button beside the name.
struct ClientBox {
    const char* field;
    const char* caption;
    int row;
    int column; // 0 or 2: the caption's column; the box is the next
    int span = 1; // columns of the box
};

// Used twice: buildClient places the boxes from it and ShowLayawayDetails fills them. A field
// added here must also be copied in LayawayFile::client(), or its box stays empty.
const ClientBox ClientBoxes[] = {
    {.field = KvelCus::Name, .caption = QT_TRANSLATE_NOOP("Kvel", "Name"), .row = 0, .column = 0},
    {.field = KvelCus::Address1, .caption = QT_TRANSLATE_NOOP("Kvel", "Address"), .row = 1, .column = 0, .span = 3},
    {.field = KvelCus::Address2, .caption = "", .row = 2, .column = 0, .span = 3},
    {.field = KvelCus::City, .caption = QT_TRANSLATE_NOOP("Kvel", "City"), .row = 3, .column = 0},
    {.field = KvelCus::Province, .caption = QT_TRANSLATE_NOOP("Kvel", "Province"), .row = 3, .column = 2},
    {.field = KvelCus::PostCode, .caption = QT_TRANSLATE_NOOP("Kvel", "Postal Code"), .row = 4, .column = 0},
    {.field = KvelCus::Region, .caption = QT_TRANSLATE_NOOP("Kvel", "Region"), .row = 4, .column = 2},
    {.field = KvelCus::Telephone1, .caption = QT_TRANSLATE_NOOP("Kvel", "Telephone"), .row = 5, .column = 0},
    {.field = KvelCus::TelExt1, .caption = QT_TRANSLATE_NOOP("Kvel", "Ext."), .row = 5, .column = 2},
    {.field = KvelCus::Telephone2, .caption = QT_TRANSLATE_NOOP("Kvel", "Telephone"), .row = 6, .column = 0},
    {.field = KvelCus::TelExt2, .caption = QT_TRANSLATE_NOOP("Kvel", "Ext."), .row = 6, .column = 2},
    {.field = KvelCus::CellNumber, .caption = QT_TRANSLATE_NOOP("Kvel", "Cell Number"), .row = 7, .column = 0},
    {.field = KvelCus::FaxNumber, .caption = QT_TRANSLATE_NOOP("Kvel", "Fax Number"), .row = 7, .column = 2},
    {.field = KvelCus::Email, .caption = QT_TRANSLATE_NOOP("Kvel", "Email"), .row = 8, .column = 0},
    {.field = KvelCus::Language, .caption = QT_TRANSLATE_NOOP("Kvel", "Language"), .row = 8, .column = 2},
};
// The "Client" button's row, beside the name.
constexpr int ClientButtonRow = 0;
// Has to equal the highest row in ClientBoxes, because the row after it takes the spare height; a
// box added below without raising it would land in the stretched row.
constexpr int LastClientRow = 8;

} // namespace

// The base class is initialised before the members, so it takes its reference to the file while
// the parameter still owns it; the move into m_layaways does not relocate the file. The pages and
// grids come next, and rights and contents last, because those steps use the finished widgets.
TLayawayForm::TLayawayForm(std::unique_ptr<LayawayFile> file, LayawayFormLinks links, QWidget* parent)
    : MasterFileWindow(*file, parent)
    , m_layaways(std::move(file))
    , m_links(std::move(links))
{
    setObjectName(QStringLiteral("TLayawayForm"));
    setDesignSize(535, 500);
    // Layaways are not entered or edited here: the file refuses both, and a delete has to go
    // through the window's own button so that goods and totals are given back.
    for (auto b : {TDBNavigator::Button::Insert, TDBNavigator::Button::Delete, TDBNavigator::Button::Post,
             TDBNavigator::Button::Cancel})
        navigator()->setButtonVisible(b, false);

    m_deleteButton = addToolButton(QStyle::SP_TrashIcon);
    m_cancelButton = addToolButton(QStyle::SP_BrowserStop);
    m_search = new TdSearchEdit(toolBar());
    toolBar()->addWidget(m_search);
    m_searchButton = addToolButton(QStyle::SP_FileDialogContentsView);
    m_filterButton = addToolButton(QStyle::SP_FileDialogListView);
    m_filterButton->setCheckable(true);
    m_reportButton = addToolButton(QStyle::SP_FileDialogDetailedView);
    m_closeButton = addToolButton(QStringLiteral("\u2715"));
    m_helpButton = addToolButton(QStringLiteral("?"));
    connect(m_deleteButton, &QToolButton::clicked, this, &TLayawayForm::BtnDeleteClick);
    connect(m_cancelButton, &QToolButton::clicked, this, &TLayawayForm::BtnCancelClick);
    connect(m_searchButton, &QToolButton::clicked, this, &TLayawayForm::BtnSearchClick);
    connect(m_filterButton, &QToolButton::clicked, this, &TLayawayForm::BtnFilterClick);
    connect(m_reportButton, &QToolButton::clicked, this, &TLayawayForm::BtnReportClick);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_helpButton, &QToolButton::clicked, this, [] { ShowHelpContext(6300); });
    // The actions start without text; retranslateUi names them, so a change of language reaches
    // them too.
    m_deleteAction = windowMenu()->addAction(QString(), this, &TLayawayForm::BtnDeleteClick);
    m_searchAction = windowMenu()->addAction(QString(), this, &TLayawayForm::BtnSearchClick);
    m_reportAction = windowMenu()->addAction(QString(), this, &TLayawayForm::BtnReportClick);
    m_filterAction = windowMenu()->addAction(QString(), this, &TLayawayForm::BtnFilterClick);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_tabs = new QTabWidget(central);
    m_tabs->addTab(buildGeneral(), QString());
    m_tabs->addTab(buildClient(), QString());
    m_linesGrid = new TdcxGrid(m_tabs);
    m_linesSource = new TableCursorSource(&m_layaways->LydFile(), this);
    Table& defaults = *m_layaways->data().DefFile;
    // The item code column shows the code as FormatItemCode lays it out, while its filter works on
    // the stored code. The formatting function keeps a reference to the defaults table, which
    // therefore has to outlive the grid.
    m_linesGrid->setSource(m_linesSource,
        {{.field = f(KvelLyd::ItemCode) + QStringLiteral("Shown"), .caption = Kvel::tr("Item Code"), .width = 110,
             .sourceFields = {f(KvelLyd::ItemCode)},
             .compute = [&defaults](const QVariantList& v) { return QVariant(FormatItemCode(v.value(0).toString(), defaults)); },
             .filterField = f(KvelLyd::ItemCode)},
            {.field = KvelLyd::Description, .caption = Kvel::tr("Description"), .width = 200},
            {.field = KvelLyd::Quantity, .caption = Kvel::tr("Quantity"), .type = FieldType::Double, .width = 70},
            {.field = KvelLyd::Price, .caption = Kvel::tr("Price"), .type = FieldType::Currency, .width = 80}});
    connect(m_linesGrid, &QAbstractItemView::doubleClicked, this, &TLayawayForm::LinesDblClick);
    m_tabs->addTab(m_linesGrid, QString());
    layout->addWidget(m_tabs);

    auto* grid = new TdcxGrid(central);
    m_source = new TableCursorSource(&m_layaways->LayFile(), this);
    // Both computed columns work from the values of their own row, not from the current layaway.
    // With a total of 113.00 and payments of 40.00, one shows "$40.00" and the other "$73.00".
    auto computedMoney = [](const char* name, const char* caption, bool balance) {
        return GridColumn {.field = f(name),
            .caption = QCoreApplication::translate("Kvel", caption),
            .width = 90,
            .sourceFields = amountFields(),
            .compute = [balance](const QVariantList& v) {
                const LayawayAmounts a = LayawayAmountsOf(v);
                return QVariant(DollarText(balance ? a.balance : a.payments));
            }};
    };
    QList<GridColumn> columns {{.field = KvelLay::ControlNo, .caption = Kvel::tr("Control No"), .width = 80},
        {.field = KvelLay::Telephone, .caption = Kvel::tr("Telephone"), .width = 100},
        {.field = KvelLay::Date(1), .caption = Kvel::tr("Date"), .type = FieldType::Date, .width = 80},
        {.field = KvelLay::SubTotal, .caption = Kvel::tr("Sub-Total"), .type = FieldType::Currency, .width = 90},
        {.field = KvelLay::TotalGST, .caption = Kvel::tr("Total GST"), .type = FieldType::Currency, .width = 80},
        {.field = KvelLay::TotalPST, .caption = Kvel::tr("Total PST"), .type = FieldType::Currency, .width = 80},
        {.field = KvelLay::Completed, .caption = Kvel::tr("Completed"), .type = FieldType::Boolean, .width = 70, .checkBox = true},
        {.field = KvelLay::Cancelled, .caption = Kvel::tr("Cancelled"), .type = FieldType::Boolean, .width = 70, .checkBox = true},
        {.field = KvelLay::ReceiptNo, .caption = Kvel::tr("Receipt No"), .type = FieldType::Double, .width = 80}};
    for (int k = 1; k <= 9; ++k)
        columns << GridColumn {.field = KvelLay::Deposit(k), .caption = Kvel::tr("Deposit #%1").arg(k), .type = FieldType::Currency, .width = 80};
    columns << GridColumn {.field = KvelLay::Deposit0, .caption = Kvel::tr("Deposit xx"), .type = FieldType::Currency, .width = 80};
    columns << computedMoney("TotalDeposits", QT_TRANSLATE_NOOP("Kvel", "Total Deposits"), false);
    columns << computedMoney("Balance", QT_TRANSLATE_NOOP("Kvel", "Balance"), true);
    if (m_layaways->variant() == 3)
        columns << GridColumn {.field = KvelLay::StoreNo, .caption = Kvel::tr("Store No"), .type = FieldType::Int16, .width = 60};
    grid->setSource(m_source, columns);
    // Only the first four columns (control number, telephone, date and sub-total) start visible.
    // The count goes by position, so a column inserted before index 4 pushes one of them out of
    // view.
    for (int column = 4; column < columns.size(); ++column)
        grid->setColumnHidden(column, true);
    layout->addWidget(grid, 1);
    setCentralWidget(central);
    setGrid(grid, QStringLiteral("TLayawayForm.LayGridView"));
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TLayawayForm::GridHeaderClick);
    m_search->setDataSource(m_source);

    // Connected only now, since the handler writes to boxes on the first two tabs and would meet
    // null pointers before they are built.
    connect(m_layaways.get(), &LayawayFile::layawayChanged, this, &TLayawayForm::ShowLayawayDetails);
    applyRights();
    finishSetup({m_linesGrid});
    // The file is normally opened before the window exists, so its first signal went unheard; this
    // call shows the current layaway.
    ShowLayawayDetails();
}

TLayawayForm::~TLayawayForm() = default;

// Makes a read-only box and files it in m_fields under its name, where the display code finds it.
// Names must be unique over all pages, as a second box of the same name would replace the first in
// the map.
QLineEdit* TLayawayForm::addField(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setObjectName(name);
    m_fields.insert(name, edit);
    return edit;
}

QWidget* TLayawayForm::buildGeneral()
{
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    // Keeps the English text beside each label so that retranslateUi can translate it again at any
    // time. Only the pointer is stored, so the text must be a literal or otherwise last as long as
    // the window.
    auto caption = [this](const char* text, QWidget* parentWidget) {
        auto* label = new QLabel(parentWidget);
        m_captions.append({label, text});
        return label;
    };

    m_detailsBox = new QGroupBox(page);
    auto* details = new QGridLayout(m_detailsBox);
    int row = 0;
    details->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Control No:"), m_detailsBox), row, 0);
    details->addWidget(addField(f(KvelLay::ControlNo), m_detailsBox), row++, 1);
    m_completed = new QCheckBox(m_detailsBox);
    m_completed->setEnabled(false);
    details->addWidget(m_completed, row++, 1);
    // The last three names are not fields of the table; ShowLayawayDetails fills those boxes from
    // LayawayFile::amounts().
    const std::pair<const char*, const char*> amounts[] = {{QT_TRANSLATE_NOOP("Kvel", "Subtotal:"), KvelLay::SubTotal},
        {QT_TRANSLATE_NOOP("Kvel", "G.S.T.:"), KvelLay::TotalGST}, {QT_TRANSLATE_NOOP("Kvel", "P.S.T.:"), KvelLay::TotalPST},
        {QT_TRANSLATE_NOOP("Kvel", "Total:"), "Total"}, {QT_TRANSLATE_NOOP("Kvel", "Deposits:"), "Payments"},
        {QT_TRANSLATE_NOOP("Kvel", "Balance:"), "Balance"}};
    for (const auto& [text, name] : amounts) {
        details->addWidget(caption(text, m_detailsBox), row, 0);
        QLineEdit* edit = addField(f(name), m_detailsBox);
        edit->setAlignment(Qt::AlignRight);
        details->addWidget(edit, row++, 1);
    }
    m_storeCaption = caption(QT_TRANSLATE_NOOP("Kvel", "Store No:"), m_detailsBox);
    details->addWidget(m_storeCaption, row, 0);
    QLineEdit* store = addField(f(KvelLay::StoreNo), m_detailsBox);
    details->addWidget(store, row++, 1);
    // The store boxes are made in every variant and merely hidden outside variant 3, because
    // ShowLayawayDetails fills the store box without asking for the variant.
    const bool variant3 = m_layaways->variant() == 3;
    m_storeCaption->setVisible(variant3);
    store->setVisible(variant3);
    m_cancelled = new QCheckBox(m_detailsBox);
    m_cancelled->setEnabled(false);
    details->addWidget(m_cancelled, row++, 1);
    details->setRowStretch(row, 1);
    layout->addWidget(m_detailsBox);

    m_paymentsBox = new QGroupBox(page);
    auto* payments = new QGridLayout(m_paymentsBox);
    for (int k = 1; k <= LayawayFile::DepositSlots; ++k) {
        QLineEdit* date = addField(KvelLay::Date(k), m_paymentsBox);
        // A payment's date shows whole; the amount and the sale's number give way to it.
        date->setMinimumWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + int(ScaleToScreen(12)));
        payments->addWidget(date, k - 1, 0);
        QLineEdit* amount = addField(KvelLay::Deposit(k), m_paymentsBox);
        amount->setAlignment(Qt::AlignRight);
        payments->addWidget(amount, k - 1, 1);
        payments->addWidget(addField(KvelLay::TransNo(k), m_paymentsBox), k - 1, 2);
        auto* button = new QPushButton(QStringLiteral("..."), m_paymentsBox);
        button->setObjectName(QStringLiteral("Deposit%1Button").arg(k));
        button->setMaximumWidth(int(ScaleToScreen(28)));
        // The slot number is captured by value, so each button keeps its own k after the loop has
        // moved on.
        connect(button, &QPushButton::clicked, this, [this, k] { BtnDepositClick(k); });
        // Slots count from 1 and the array from 0: slot 9 is kept at index 8.
        m_depositButtons[size_t(k - 1)] = button;
        payments->addWidget(button, k - 1, 3);
    }
    // Deposit0 stands alone under the nine slots, in grid row 9, with an amount but no date, sale
    // number or button.
    QLineEdit* extra = addField(f(KvelLay::Deposit0), m_paymentsBox);
    extra->setAlignment(Qt::AlignRight);
    payments->addWidget(extra, LayawayFile::DepositSlots, 1);
    payments->setRowStretch(LayawayFile::DepositSlots + 1, 1);
    layout->addWidget(m_paymentsBox, 1);
    return page;
}

QWidget* TLayawayForm::buildClient()
{
    auto* page = new QWidget(this);
    auto* form = new QGridLayout(page);
    for (const ClientBox& box : ClientBoxes) {
        auto* label = new QLabel(page);
        m_captions.append({label, box.caption});
        form->addWidget(label, box.row, box.column);
        // The box goes one column right of its caption: City has its caption in column 0 and its
        // box in 1, Province uses 2 and 3. An address box spans columns 1 to 3 and so fills the
        // row.
        form->addWidget(addField(f(box.field), page), box.row, box.column + 1, 1, box.span);
    }
    form->setColumnStretch(1, 3);
    form->setColumnStretch(3, 2);
    // Needs the loop above to have run, since the language box is fetched from m_fields. The
    // picture sits inside the box as a leading action and stays hidden until showLanguage has a
    // known code.
    m_languagePicture = m_fields.value(f(KvelCus::Language))->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_languagePicture->setVisible(false);
    m_clientButton = new QPushButton(page);
    connect(m_clientButton, &QPushButton::clicked, this, &TLayawayForm::BtnClientClick);
    // Fits beside the name because the Name box occupies column 1 only, which leaves columns 2 and
    // 3 of that row free.
    form->addWidget(m_clientButton, ClientButtonRow, 2, 1, 2, Qt::AlignRight);
    form->setRowStretch(LastClientRow + 1, 1);
    return page;
}

// Shows the remembered language code as a word and a picture. Keeping the code in m_languageCode
// lets retranslateUi redraw the word without reading the client again; a code other than 1 or 2
// leaves the box empty and the picture hidden.
void TLayawayForm::showLanguage()
{
    QLineEdit* box = m_fields.value(f(KvelCus::Language));
    if (!box || !m_languagePicture)
        return;
    switch (m_languageCode) {
    case 1:
        box->setText(Kvel::tr("English"));
        m_languagePicture->setIcon(PayImage::Icon(PayImage::English));
        break;
    case 2:
        box->setText(Kvel::tr("French"));
        m_languagePicture->setIcon(PayImage::Icon(PayImage::French));
        break;
    default:
        box->clear();
        m_languagePicture->setIcon(QIcon());
        break;
    }
    m_languagePicture->setVisible(m_languageCode == 1 || m_languageCode == 2);
}

// The cancel button disappears without its right, while the delete button stays visible but
// disabled. The report needs both the right and an MDI subwindow as parent, so the call from the
// constructor cannot see the final placement and the rights are refreshed after the window is
// placed.
void TLayawayForm::applyRights()
{
    const LayawayRights& rights = m_layaways->rights();
    m_cancelButton->setVisible(rights.cancel);
    const bool reports = rights.reports && qobject_cast<QMdiSubWindow*>(parentWidget()) != nullptr;
    m_reportButton->setVisible(reports);
    m_reportAction->setVisible(reports);
    m_deleteButton->setEnabled(rights.remove);
}

// Refills every box from the file, so that nothing of the previous layaway remains. It only
// displays and never moves the layaway cursor, which keeps it from setting off another
// layawayChanged through a move.
void TLayawayForm::ShowLayawayDetails()
{
    LayawayFile& file = *m_layaways;
    Table& lay = file.LayFile();
    const bool has = file.hasLayaway();
    // Without a current layaway each value is an invalid variant, which gives empty text and
    // unchecked boxes instead of a read from an empty table.
    auto value = [&](const QString& name) { return has ? lay.value(name) : QVariant(); };
    m_fields.value(f(KvelLay::ControlNo))->setText(value(f(KvelLay::ControlNo)).toString());
    m_fields.value(f(KvelLay::StoreNo))->setText(value(f(KvelLay::StoreNo)).toString());
    for (const char* name : {KvelLay::SubTotal, KvelLay::TotalGST, KvelLay::TotalPST, KvelLay::Deposit0})
        m_fields.value(f(name))->setText(money(value(f(name))));
    const LayawayAmounts a = file.amounts();
    // amounts() returns zeros when there is no layaway; testing has keeps the boxes blank rather
    // than showing a zero total that belongs to nothing.
    m_fields.value(QStringLiteral("Total"))->setText(has ? money(a.total) : QString());
    m_fields.value(QStringLiteral("Payments"))->setText(has ? money(a.payments) : QString());
    m_fields.value(QStringLiteral("Balance"))->setText(has ? money(a.balance) : QString());
    m_completed->setChecked(value(f(KvelLay::Completed)).toBool());
    m_cancelled->setChecked(value(f(KvelLay::Cancelled)).toBool());
    for (int k = 1; k <= LayawayFile::DepositSlots; ++k) {
        m_fields.value(KvelLay::Date(k))->setText(CellText(value(KvelLay::Date(k)), FieldType::Date));
        m_fields.value(KvelLay::Deposit(k))->setText(money(value(KvelLay::Deposit(k))));
        const QString receipt = file.transNo(k);
        m_fields.value(KvelLay::TransNo(k))->setText(receipt);
        // A slot without a receipt number has no sale to open, so its button is hidden;
        // BtnDepositClick checks the number again.
        m_depositButtons[size_t(k - 1)]->setVisible(!receipt.isEmpty());
    }
    const LayawayClient client = file.client();
    for (const ClientBox& box : ClientBoxes)
        m_fields.value(f(box.field))->setText(client.text(box.field));
    // The loop has just put the raw code into the language box. showLanguage replaces it, so a
    // stored 1 ends up as "English", and a missing client gives 0 and an empty box.
    m_languageCode = client.fields.value(f(KvelCus::Language)).toInt();
    showLanguage();
    // The telephone shown is the layaway's, found or not.
    m_fields.value(f(KvelCus::Telephone1))->setText(value(f(KvelLay::Telephone)).toString());
    // A cancelled layaway keeps the button enabled, since the same button activates it again; only
    // completion, or having no layaway, disables it.
    m_cancelButton->setEnabled(file.mayCancel());
    ShowLayawayStatus();
}

void TLayawayForm::ShowLayawayStatus()
{
    updateStatus();
}

void TLayawayForm::updateStatus()
{
    statusPanel(0)->setText(m_layaways->sortOrderText(sortedCaption()));
    statusPanel(1)->setText(m_layaways->filterText());
    // Clicking a checkable button flips its mark at once, before the file has acted. Setting the
    // mark from the file keeps it true to the filter, also when LocateLayaway switched the filter
    // off.
    m_filterButton->setChecked(m_layaways->filterOn());
}

// The boxes are filled again whether or not the layaway was found; when it was not, they show the
// one the cursor is on.
void TLayawayForm::LocateLayaway(qint64 controlNo, int storeNo, bool clearFilter)
{
    guarded([&] { m_layaways->LocateLayaway(controlNo, storeNo, clearFilter); });
    ShowLayawayDetails();
}

void TLayawayForm::BtnDeleteClick()
{
    // The outcome is not needed here: after an accepted question the file emits layawayChanged,
    // which refills the boxes, and a declined one changes nothing.
    guarded([this] { m_layaways->DeleteLayaway(); });
}

void TLayawayForm::BtnCancelClick()
{
    guarded([this] { m_layaways->CancelActivateLayaway(); });
}

void TLayawayForm::BtnSearchClick()
{
    guarded([this] { runFindDialog(m_source); });
}

void TLayawayForm::BtnFilterClick()
{
    guarded([this] { m_layaways->BtnFilterClick(); });
    ShowLayawayStatus();
}

void TLayawayForm::BtnReportClick()
{
    // A link that is set takes the request; otherwise it goes to the program's own RequestReport.
    m_links.requestReport ? m_links.requestReport(LayawayFile::ReportCode) : RequestReport(LayawayFile::ReportCode);
}

void TLayawayForm::BtnDepositClick(int k)
{
    const QString receipt = m_layaways->transNo(k);
    if (receipt.isEmpty())
        return;
    if (!m_links.openPostedSale) {
        ShowInfo(Kvel::tr("Module Not Available."));
        return;
    }
    // The receipt number is passed with the layaway's store, because the sale is looked for by
    // both.
    guarded([&] { m_links.openPostedSale(receipt, m_layaways->storeNo()); });
}

void TLayawayForm::BtnClientClick()
{
    if (!m_links.showClient) {
        ShowInfo(Kvel::tr("Module Not Available."));
        return;
    }
    // Taken from the box, which holds the layaway's own telephone even when no client was found,
    // so the client window is still asked for the right number.
    const QString telephone = m_fields.value(f(KvelCus::Telephone1))->text();
    guarded([&] { m_links.showClient(this, telephone, m_layaways->storeNo()); });
}

void TLayawayForm::LinesDblClick()
{
    Table& lines = m_layaways->LydFile();
    // Without the item right, or with no line to open, the double-click does nothing and gives no
    // message.
    if (!m_layaways->rights().itemFile || !lines.active() || lines.isEmpty())
        return;
    if (!m_links.showItem) {
        ShowInfo(Kvel::tr("Module Not Available."));
        return;
    }
    // The stored code is passed on, not the formatted one the grid shows.
    const QString code = lines.value(f(KvelLyd::ItemCode)).toString();
    guarded([&] { m_links.showItem(code, m_layaways->storeNo()); });
}

void TLayawayForm::GridHeaderClick(int column)
{
    chooseIndexByColumn(column, &LayawayFile::indexForColumn);
    ShowLayawayStatus();
}

// A resize can come before the search box exists, hence the test. Unscaled, a tool bar 800 wide
// leaves the box 800 - 400 - 45 = 355; at 535 the result would be 90, so the lower limit of 120
// applies.
void TLayawayForm::resizeEvent(QResizeEvent* event)
{
    MasterFileWindow::resizeEvent(event);
    // The search box keeps to the room the tool bar leaves it.
    if (m_search)
        m_search->setMaximumWidth(std::max(int(ScaleToScreen(120)), toolBar()->width() - int(ScaleToScreen(400)) - int(ScaleToScreen(45))));
}

void TLayawayForm::retranslateUi()
{
    setWindowTitle(Kvel::tr("Layaway File"));
    windowMenu()->setTitle(Kvel::tr("&Layaway"));
    m_deleteButton->setToolTip(Kvel::tr("Delete Layaway"));
    m_cancelButton->setToolTip(Kvel::tr("Cancel/Activate Layaway"));
    m_search->setToolTip(Kvel::tr("Locate Layaway File"));
    m_searchButton->setToolTip(Kvel::tr("Search Layaway File"));
    m_filterButton->setToolTip(Kvel::tr("Activate/Deactivate Filter"));
    m_reportButton->setToolTip(Kvel::tr("Layaway List Report"));
    m_closeButton->setToolTip(Kvel::tr("Close Window"));
    m_helpButton->setToolTip(Kvel::tr("Help"));
    m_deleteAction->setText(Kvel::tr("Delete Layaway"));
    m_searchAction->setText(Kvel::tr("Search Layaway File"));
    m_reportAction->setText(Kvel::tr("Layaway List Report"));
    m_filterAction->setText(Kvel::tr("Activate/Deactivate Filter"));
    // The numbers follow the order of the addTab calls in the constructor; a tab inserted there
    // shifts the titles here.
    m_tabs->setTabText(0, Kvel::tr("&General Information"));
    m_tabs->setTabText(1, Kvel::tr("&Client Details"));
    m_tabs->setTabText(2, Kvel::tr("&Item Details"));
    m_detailsBox->setTitle(Kvel::tr("Layaway Details"));
    m_paymentsBox->setTitle(Kvel::tr("Layaway Payments"));
    m_completed->setText(Kvel::tr("Completed"));
    m_cancelled->setText(Kvel::tr("Cancelled"));
    m_clientButton->setText(Kvel::tr("Client"));
    // The second address line has an empty caption, which stays blank instead of being looked up
    // as a text to translate.
    for (const auto& [label, text] : m_captions)
        if (label)
            label->setText(*text ? QCoreApplication::translate("Kvel", text) : QString());
    // The language name in the client page is a translated word too, so it is written again from
    // the remembered code.
    showLanguage();
}

// Brings the existing window forward or makes one, then moves it to the layaway in both cases.
// makeFile and links are called only for a new window, so an existing one keeps its file, links
// and rights.
TLayawayForm* ShowLayawayForm(const std::function<std::unique_ptr<LayawayFile>()>& makeFile,
    const std::function<LayawayFormLinks()>& links, qint64 controlNo, int storeNo, bool clearFilter)
{
    TLayawayForm* form = LayawayForm;
    if (form) {
        // In the main window the form sits inside an MDI subwindow, and that frame has to be
        // restored and activated; a free-standing form is raised itself.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->mdiArea()->setActiveSubWindow(sub);
            sub->raise();
        } else {
            form->show();
            form->raise();
            form->activateWindow();
        }
    } else {
        form = new TLayawayForm(makeFile(), links());
        // Closing deletes the form and with it the file it owns. LayawayForm then turns null, and
        // the next call builds a new window instead of showing a hidden one.
        form->setAttribute(Qt::WA_DeleteOnClose);
        LayawayForm = form;
        if (auto* main = qobject_cast<TMainForm*>(MainForm()))
            main->addChildForm(form);
        else
            form->show();
        // The report is offered to a child of the main window only: known once it is placed.
        form->refreshRights();
    }
    form->LocateLayaway(controlNo, storeNo, clearFilter);
    return form;
}

// Serves as the showItem link of ProgramLayawayFormLinks; LinesDblClick calls it with the line's
// item code and the layaway's store.
void ShowItemWindow(const QString& code, int storeNo)
{
    ShowItemForm(code, storeNo);
}
