// The supplier window.
#include "TVendorForm.h"

#include "CellText.h"
#include "Dialogs.h"
#include "EditMask.h"
#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TDBNavigator.h"
#include "TMaskEdit.h"
#include "TdSearchEdit.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"
#include "dUtils06.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds and drives the window over one SupplierFile. Editors are bound through the record binder
// to the file's editor, the grid shows its supplier cursor, and the tabs show the same supplier's
// details, monthly figures, transactions and orders. The constructor creates and connects the
// controls according to the variant and the rights, while retranslateUi supplies their texts.
// Handlers do their work inside guarded and leave the decisions to SupplierFile or to the
// functions in VendorFormLinks. Outside variant 4, a change of tab or supplier limits the
// transaction or order cursor to the current supplier.
const QString Phone = QStringLiteral("!\\(999\\) 999-9999;0; ");

// Describes a computed grid column. It carries the stored field's name with "Shown" added, so it
// does not clash with the field itself, reads the raw number through sourceFields, and names the
// raw field for filtering.
GridColumn phoneColumn(const char* field, const char* caption)
{
    return {.field = QString::fromLatin1(field) + QStringLiteral("Shown"),
        .caption = QCoreApplication::translate("Kvel", caption),
        .width = 105,
        .sourceFields = {QString::fromLatin1(field)},
        .compute =
            [](const QVariantList& v) {
                // A supplier without this number shows an empty cell, not the mask's punctuation.
                const QString stored = v.value(0).toString();
                // Blanks alone count as no number. Ten stored digits such as 5145550123 come out
                // as (514) 555-0123.
                return QVariant(stored.trimmed().isEmpty() ? QString() : FormatMaskText(Phone, stored));
            },
        .filterField = QString::fromLatin1(field)};
}

// Shared format of the money labels on the Details and Monthly pages.
QString money(const QVariant& v)
{
    return CellText(v, FieldType::Currency);
}

} // namespace

// The base class receives a reference to the file before the pointer is moved into m_suppliers.
// The move changes the owner, not the object's address, so that reference stays good.
TVendorForm::TVendorForm(std::unique_ptr<SupplierFile> file, VendorFormLinks links, QWidget* parent)
    : MasterFileWindow(*file, parent)
    , m_suppliers(std::move(file))
    , m_links(std::move(links))
{
    setObjectName(QStringLiteral("TVendorForm"));
    setDesignSize(600, 500);
    // Refers to a member of the file, which m_suppliers keeps alive; the tabs, report button and
    // menus below take their visibility from it.
    const SupplierView& view = m_suppliers->view();

    // Tool bar: navigator, search box, Search, Filter, reports, Close, Help.
    m_search = new TdSearchEdit(toolBar());
    m_search->setKeyDelay(Settings().searchKeyDelay);
    m_search->setMaximumWidth(int(ScaleToScreen(160)));
    // Codes are kept in capitals: what is typed to find one is too.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text == text.toUpper())
            return;
        // setText sends the cursor to the end, so its place is kept for someone typing in the
        // middle of a code. It does not emit textEdited, so this handler is not called again.
        const int cursor = m_search->cursorPosition();
        m_search->setText(text.toUpper());
        m_search->setCursorPosition(cursor);
    });
    toolBar()->addWidget(m_search);
    m_searchButton = addToolButton(QStyle::SP_FileDialogContentsView);
    m_filterButton = addToolButton(QStyle::SP_FileDialogListView);
    m_filterButton->setCheckable(true);
    m_reportButton = addToolButton(QStyle::SP_FileDialogDetailedView);
    m_closeButton = addToolButton(QStringLiteral("\u2715"));
    m_helpButton = addToolButton(QStringLiteral("?"));
    connect(m_searchButton, &QToolButton::clicked, this, &TVendorForm::BtnSearchClick);
    connect(m_filterButton, &QToolButton::clicked, this, &TVendorForm::BtnFilterClick);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_helpButton, &QToolButton::clicked, this, [] { ShowHelpContext(3000); });

    m_searchAction = windowMenu()->addAction(QString(), this, &TVendorForm::BtnSearchClick);
    m_filterAction = windowMenu()->addAction(QString(), this, &TVendorForm::BtnFilterClick);
    m_reportMenu = windowMenu()->addMenu(QString());
    // The order must match the texts that retranslateUi gives to m_reportActions by index: list,
    // detailed, transactions.
    const int tags[] = {SupplierAction::ListReport, SupplierAction::DetailedReport, SupplierAction::TransactionsReport};
    // Each action captures its own tag by value, as the array is gone once the constructor ends.
    for (int i = 0; i < 3; ++i)
        m_reportActions[i] = m_reportMenu->addAction(QString(), this, [this, tag = tags[i]] { PayReports(tag); });
    m_labelAction = windowMenu()->addAction(QString(), this, [this] { PayReports(SupplierAction::PrintLabel); });
    // The drop-down repeats the reports and the label.
    auto* dropDown = new QMenu(this);
    // The same QAction objects sit in both menus, so a text or visibility set once holds for the
    // window menu and the drop-down.
    for (QAction* a : m_reportActions)
        dropDown->addAction(a);
    dropDown->addAction(m_labelAction);
    m_reportButton->setMenu(dropDown);
    m_reportButton->setPopupMode(QToolButton::InstantPopup);
    // The button also leads to the label, so it stays when the user has only one of the two
    // rights. The Reports submenu holds no label and follows the reports right alone.
    m_reportButton->setVisible(view.reports || view.labelItem);
    m_reportMenu->menuAction()->setVisible(view.reports);
    for (QAction* a : m_reportActions)
        a->setVisible(view.reports);
    m_labelAction->setVisible(view.labelItem);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_header = new QWidget(central);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    // Creates an empty label and records it with its source text, from which retranslateUi fills
    // it in at each change of language. The texts passed in are literals marked with
    // QT_TRANSLATE_NOOP, so that the translation tools find them.
    auto caption = [this](const char* text, QWidget* parentWidget) {
        auto* label = new QLabel(parentWidget);
        m_captions.append({label, text});
        return label;
    };
    m_code = new TMaskEdit(m_header);
    m_code->setUpperCase(true);
    // Typing stops at the size the dictionary gives the code field; without a definition no limit
    // is set here.
    if (const FieldDef* def = m_suppliers->VenFile().dictionary().field(KvelSup::Code))
        m_code->setMaxValueLength(def->size);
    m_code->setMaximumWidth(int(ScaleToScreen(110)));
    m_name = new QLineEdit(m_header);
    header->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Code:"), m_header));
    header->addWidget(m_code);
    header->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Name"), m_header));
    header->addWidget(m_name, 1);
    layout->addWidget(m_header);

    m_tabs = new QTabWidget(central);
    m_general = buildGeneral();
    m_details = buildDetails();
    m_tabs->addTab(m_general, QString());
    m_tabs->addTab(m_details, QString());
    // A tab without its right is hidden, not left out, so the tab numbers used here and in
    // retranslateUi stay fixed.
    m_tabs->setTabVisible(1, view.detailsTab);
    // Variant 4 has no order cursor. The monthly, transaction and order pages are made together or
    // not at all, and later code relies on that by testing just one of them.
    if (m_suppliers->variant() != 4) {
        m_monthly = buildMonthly();
        m_tabs->addTab(m_monthly, QString());
        m_tabs->setTabVisible(2, view.monthlyTab);
        auto* trnGrid = new TdcxGrid(m_tabs);
        m_trnSource = new TableCursorSource(&m_suppliers->TrnFile(), this);
        trnGrid->setSource(m_trnSource,
            {{.field = KvelItr::Date, .caption = tr("Date"), .type = FieldType::Date, .width = 80},
                {.field = KvelItr::Code, .caption = tr("Code"), .width = 100},
                {.field = KvelItr::Description, .caption = tr("Description"), .width = 180},
                {.field = KvelItr::Quantity, .caption = tr("Quantity"), .type = FieldType::Double, .width = 70},
                {.field = KvelItr::Price, .caption = tr("Price"), .type = FieldType::Currency, .width = 80},
                {.field = KvelItr::Amount, .caption = tr("Amount"), .type = FieldType::Currency, .width = 80}});
        m_transactions = trnGrid;
        m_tabs->addTab(m_transactions, QString());
        m_tabs->setTabVisible(3, view.transactionsTab);
        auto* posGrid = new TdcxGrid(m_tabs);
        m_posSource = new TableCursorSource(m_suppliers->PosFile(), this);
        posGrid->setSource(m_posSource,
            {{.field = KvelPos::PONumber, .caption = tr("PO Number"), .width = 90},
                {.field = KvelPos::Date, .caption = tr("Date"), .type = FieldType::Date, .width = 80},
                {.field = KvelPos::Delivery, .caption = tr("Delivery"), .type = FieldType::Date, .width = 80},
                {.field = KvelPos::Amount, .caption = tr("Amount"), .type = FieldType::Currency, .width = 90}});
        m_orders = posGrid;
        connect(trnGrid, &QAbstractItemView::doubleClicked, this, &TVendorForm::TransactionOpen);
        connect(posGrid, &QAbstractItemView::doubleClicked, this, &TVendorForm::OrderOpen);
        m_tabs->addTab(m_orders, QString());
        m_tabs->setTabVisible(4, view.ordersTab);
        // Limits only the cursor whose tab is in front. Moving to another supplier while General
        // is shown costs no lookup; the Transactions rows are limited when that tab is opened.
        auto limit = [this] {
            guarded([this] {
                if (m_tabs->currentWidget() == m_transactions)
                    m_suppliers->limitTransactions();
                else if (m_tabs->currentWidget() == m_orders)
                    m_suppliers->limitOrders();
            });
        };
        // Both signals are needed: the first covers a tab opened for the present supplier, the
        // second a new supplier under a tab already open.
        connect(m_tabs, &QTabWidget::currentChanged, this, limit);
        connect(&m_suppliers->VenFile(), &Table::recordChanged, this, limit);
    }
    layout->addWidget(m_tabs);

    auto* grid = new TdcxGrid(central);
    m_source = new TableCursorSource(&m_suppliers->VenFile(), this);
    grid->setSource(m_source,
        {{.field = KvelSup::Code, .caption = tr("Code"), .width = 90},
            {.field = KvelSup::Name, .caption = tr("Name"), .width = 200},
            phoneColumn(KvelSup::Telephone1, QT_TRANSLATE_NOOP("Kvel", "Telephone #1")), phoneColumn(KvelSup::Telephone2, QT_TRANSLATE_NOOP("Kvel", "Telephone #2")),
            phoneColumn(KvelSup::FaxNumber, QT_TRANSLATE_NOOP("Kvel", "Fax Number")), phoneColumn(KvelSup::CellNumber, QT_TRANSLATE_NOOP("Kvel", "Cell Number")),
            {.field = KvelSup::Contact, .caption = tr("Contact"), .width = 120},
            {.field = KvelSup::Address1, .caption = tr("Address #1"), .width = 150},
            {.field = KvelSup::Address2, .caption = tr("Address #2"), .width = 150},
            {.field = KvelSup::City, .caption = tr("City"), .width = 100},
            {.field = KvelSup::Province, .caption = tr("Province"), .width = 100},
            {.field = KvelSup::PostCode, .caption = tr("Post. Code"), .width = 70},
            {.field = KvelSup::Email, .caption = tr("Email"), .width = 150}});
    // These are positions in the list above, from 0 for Code to 12 for Email. What stays visible
    // is 0, 1, 2 and 4: Code, Name, Telephone #1 and Fax Number. A column inserted above shifts
    // the numbers.
    for (int column : {3, 5, 6, 7, 8, 9, 10, 11, 12})
        grid->setColumnHidden(column, true);
    layout->addWidget(grid, 1);
    setCentralWidget(central);
    setGrid(grid, QStringLiteral("TVendorForm.VenGridView"));
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TVendorForm::GridHeaderClick);
    // The search box works on the same source as the grid, so a supplier it finds is also the
    // grid's current row.
    m_search->setDataSource(m_source);

    binder().bind(m_code, KvelSup::Code);
    binder().bind(m_name, KvelSup::Name);
    // Capitalises while the user types, ahead of the same rule that SupplierFile applies to the
    // stored value. The cursor is put back because setText moves it to the end.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString capitalised = CapitalizeWords(text);
        if (capitalised != text) {
            const int cursor = m_name->cursorPosition();
            m_name->setText(capitalised);
            m_name->setCursorPosition(cursor);
        }
    });
    // Qt emits this on Enter and when the box loses the focus; VenCodeExit ignores it unless a
    // supplier is being entered.
    connect(m_code, &QLineEdit::editingFinished, this, &TVendorForm::VenCodeExit);
    setKeyEditors({m_code});
    // Editing is open to users who may modify, and to anyone during entry, so a user who may only
    // add can still fill in a new supplier. Only these panels are disabled; the grid and the other
    // tabs stay usable.
    auto panels = [this] {
        const bool on = m_suppliers->rights().modify || m_suppliers->entryMode();
        for (QWidget* w : {m_header, m_general, m_details})
            w->setEnabled(on);
    };
    connect(m_suppliers.get(), &MasterFile::modeChanged, this, panels);
    // Sets the first state, before any change of mode has been signalled.
    panels();
    connect(&m_suppliers->editor(), &RecordEditor::valuesChanged, this, &TVendorForm::showLinks);
    connect(&m_suppliers->editor(), &RecordEditor::valueChanged, this, &TVendorForm::showLinks);
    // Has to follow buildGeneral and buildDetails, which create the labels it writes to.
    showLinks();
    QList<QWidget*> keepers;
    // One test covers both grids, since they are created in the same branch.
    if (m_transactions)
        keepers << m_transactions << m_orders;
    finishSetup(keepers);
}

TVendorForm::~TVendorForm() = default;

// Lays the page out in four columns: caption, editor, caption, editor. Each helper creates a
// control on the page and, for an editor, binds it to its field.
QWidget* TVendorForm::buildGeneral()
{
    auto* page = new QWidget(this);
    auto* form = new QGridLayout(page);
    auto caption = [this, page](const char* text) {
        auto* label = new QLabel(page);
        m_captions.append({label, text});
        return label;
    };
    auto line = [this, page](const char* field) {
        auto* edit = new QLineEdit(page);
        binder().bind(edit, QString::fromLatin1(field));
        return edit;
    };
    auto phone = [this, page](const char* field) {
        auto* edit = new TMaskEdit(page);
        edit->setEditMask(Phone);
        binder().bind(edit, QString::fromLatin1(field));
        return edit;
    };
    // The counter goes up with the last widget of a line. The two address lines take rows 0 and 1;
    // City and Province then share row 2, and only the Province editor moves on to row 3.
    int row = 0;
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Address")), row, 0);
    form->addWidget(line(KvelSup::Address1), row++, 1, 1, 3);
    form->addWidget(line(KvelSup::Address2), row++, 1, 1, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "City")), row, 0);
    QLineEdit* city = line(KvelSup::City);
    // The list only suggests, so any other city can be typed. Case is ignored: "mont" offers
    // Montréal. The editor is the completer's parent and deletes it.
    city->setCompleter(new QCompleter(CitySuggestions(), city));
    city->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    form->addWidget(city, row, 1);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Province/State/Country")), row, 2);
    QLineEdit* province = line(KvelSup::Province);
    province->setCompleter(new QCompleter(ProvinceSuggestions(), province));
    province->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    form->addWidget(province, row++, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Postal/Zip Code")), row, 0);
    auto* postCode = new TMaskEdit(page);
    postCode->setUpperCase(true);
    binder().bind(postCode, KvelSup::PostCode);
    form->addWidget(postCode, row++, 1);
    m_telephone1 = phone(KvelSup::Telephone1);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Telephone")), row, 0);
    form->addWidget(m_telephone1, row, 1);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Ext.")), row, 2);
    form->addWidget(line(KvelSup::TelExt1), row++, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Telephone")), row, 0);
    form->addWidget(phone(KvelSup::Telephone2), row, 1);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Ext.")), row, 2);
    form->addWidget(line(KvelSup::TelExt2), row++, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Fax Number")), row, 0);
    form->addWidget(phone(KvelSup::FaxNumber), row, 1);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Cell Number")), row, 2);
    form->addWidget(phone(KvelSup::CellNumber), row++, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Receivable Contact")), row, 0);
    form->addWidget(line(KvelSup::Contact), row++, 1, 1, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Web Address")), row, 0);
    m_web = line(KvelSup::WebAddress);
    form->addWidget(m_web, row, 1);
    m_webLink = new QLabel(page);
    form->addWidget(m_webLink, row++, 2, 1, 2);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Email Address")), row, 0);
    m_email = line(KvelSup::Email);
    form->addWidget(m_email, row, 1);
    m_emailLink = new QLabel(page);
    form->addWidget(m_emailLink, row++, 2, 1, 2);
    // With external links off, a click emits linkActivated instead of Qt opening the link's
    // placeholder target itself.
    for (QLabel* link : {m_webLink, m_emailLink}) {
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        link->setOpenExternalLinks(false);
    }
    connect(m_emailLink, &QLabel::linkActivated, this, &TVendorForm::EmailClick);
    connect(m_webLink, &QLabel::linkActivated, this, &TVendorForm::WebAddressClick);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Language")), row, 0);
    m_language = new QComboBox(page);
    // Three empty places that fix the positions; retranslateUi leaves the first blank and names
    // the other two.
    m_language->addItems({QString(), QString(), QString()});
    binder().bind(m_language, KvelSup::Language);
    form->addWidget(m_language, row++, 1);
    auto* active = new QCheckBox(page);
    auto* labels = new QCheckBox(page);
    binder().bind(active, KvelSup::Active);
    binder().bind(labels, KvelSup::PrintLabels);
    // retranslateUi finds the two check boxes by these exact object names, so they must be changed
    // in both places and never translated.
    active->setObjectName(QStringLiteral("Active Supplier"));
    labels->setObjectName(QStringLiteral("Print Labels"));
    form->addWidget(active, row, 1);
    form->addWidget(labels, row++, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    // The row after the last one takes the spare height, which keeps the fields together at the
    // top.
    form->setRowStretch(row, 1);
    return page;
}

// Puts three editors above read-only figures. The display helper adds a caption and a bound label
// as one row, with an optional format.
QWidget* TVendorForm::buildDetails()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    auto caption = [this, page](const char* text) {
        auto* label = new QLabel(page);
        m_captions.append({label, text});
        return label;
    };
    auto* ratio = new QLineEdit(page);
    // Shows four decimals, so 1.5 reads 1.5000. A missing value gives an empty box rather than
    // 0.0000.
    binder().bind(ratio, KvelSup::PriceCostRatio,
        [](const QVariant& v) { return v.isValid() ? QString::number(v.toDouble(), 'f', 4) : QString(); });
    form->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Price/Cost Ratio")), ratio);
    auto* remarks = new QPlainTextEdit(page);
    binder().bind(remarks, KvelSup::Remarks);
    form->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Remarks (Purchase Order Entry):")), remarks);
    auto* notes = new QPlainTextEdit(page);
    binder().bind(notes, KvelSup::Notes);
    form->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Notes:")), notes);
    auto display = [this, page, form, caption](const char* text, const char* field, RecordBinder::DisplayFormat format = {}) {
        auto* value = new QLabel(page);
        binder().bindDisplay(value, QString::fromLatin1(field), std::move(format));
        form->addRow(caption(text), value);
        return value;
    };
    // A null or invalid date gives an empty label.
    auto date = [](const QVariant& v) { return v.toDate().isValid() ? DateStr(DateTimeConv::fromDate(v.toDate())) : QString(); };
    display(QT_TRANSLATE_NOOP("Kvel", "Date Entered"), KvelSup::DateEntered, date);
    display(QT_TRANSLATE_NOOP("Kvel", "Last Invoice date and amount"), KvelSup::LastInvDate, date);
    // Has no caption of its own, because the line above names both the date and the amount.
    auto* lastAmount = new QLabel(page);
    binder().bindDisplay(lastAmount, KvelSup::LastInvAmt, money);
    form->addRow(QString(), lastAmount);
    display(QT_TRANSLATE_NOOP("Kvel", "Total Orders"), KvelSup::TotalOrders, money);
    // Not bound to a field: showLinks composes the text from the user name and the modification
    // date.
    m_modifiedBy = new QLabel(page);
    form->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Entered/Modified by:")), m_modifiedBy);
    return page;
}

// The month number is also the grid row, so March is on row 3 with this year's purchases in column
// 1 and last year's in column 2. The totals follow December on row 13.
QWidget* TVendorForm::buildMonthly()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    for (int month = 1; month <= 12; ++month) {
        auto* name = new QLabel(QLocale().monthName(month, QLocale::ShortFormat), page);
        auto* thisYear = new QLabel(page);
        auto* lastYear = new QLabel(page);
        binder().bindDisplay(thisYear, KvelSup::MPurchases1(month), money);
        binder().bindDisplay(lastYear, KvelSup::MPurchases2(month), money);
        grid->addWidget(name, month, 0);
        grid->addWidget(thisYear, month, 1);
        grid->addWidget(lastYear, month, 2);
    }
    auto* totalLabel = new QLabel(page);
    m_captions.append({totalLabel, QT_TRANSLATE_NOOP("Kvel", "Total Purchases")});
    auto* total = new QLabel(page);
    auto* lastTotal = new QLabel(page);
    binder().bindDisplay(total, KvelSup::TotalInvoice, money);
    binder().bindDisplay(lastTotal, KvelSup::LastYearInv, money);
    grid->addWidget(totalLabel, 13, 0);
    grid->addWidget(total, 13, 1);
    grid->addWidget(lastTotal, 13, 2);
    return page;
}

QString TVendorForm::supplierCode() const
{
    return m_suppliers->currentCode();
}

// Runs after each change in the editor, so the links and the entered/modified line follow values
// that are not yet saved. An empty address clears its label, which leaves nothing to click.
void TVendorForm::showLinks()
{
    const QString email = m_suppliers->editor().text(KvelSup::Email).trimmed();
    const QString web = m_suppliers->editor().text(KvelSup::WebAddress).trimmed();
    // Escaping makes characters such as & and < in the field show as plain text instead of being
    // read as markup. The link target is a placeholder, as the click handlers read the field
    // again.
    m_emailLink->setText(email.isEmpty() ? QString() : QStringLiteral("<a href=\"#\">%1</a>").arg(email.toHtmlEscaped()));
    m_webLink->setText(web.isEmpty() ? QString() : QStringLiteral("<a href=\"#\">%1</a>").arg(web.toHtmlEscaped()));
    m_modifiedBy->setText(EnteredModifiedByText(m_suppliers->editor().value(KvelSup::UserName),
        m_suppliers->editor().value(KvelSup::DateModified)));
}

void TVendorForm::EmailClick()
{
    const QString email = m_suppliers->editor().text(KvelSup::Email).trimmed();
    if (email.isEmpty())
        return;
    const QUrl url(QStringLiteral("mailto:") + email);
    // A function given in the links takes the place of the desktop's own handler; WebAddressClick
    // does the same.
    m_links.openUrl ? m_links.openUrl(url) : QDesktopServices::openUrl(url);
}

void TVendorForm::WebAddressClick()
{
    QString web = m_suppliers->editor().text(KvelSup::WebAddress).trimmed();
    if (web.isEmpty())
        return;
    // Only an entry without "://" gets the http prefix; one with a scheme keeps it.
    if (!web.contains(QStringLiteral("://")))
        web.prepend(QStringLiteral("http://"));
    const QUrl url = QUrl::fromUserInput(web);
    m_links.openUrl ? m_links.openUrl(url) : QDesktopServices::openUrl(url);
}

// Does nothing without a registered viewer or without rows. The viewer receives the cursor itself,
// limited to this supplier and standing on its current row.
void TVendorForm::TransactionOpen()
{
    if (!m_links.showTransaction || m_suppliers->TrnFile().isEmpty())
        return;
    guarded([this] { m_links.showTransaction(m_suppliers->TrnFile()); });
}

void TVendorForm::OrderOpen()
{
    Table* orders = m_suppliers->PosFile();
    if (!orders || !orders->active() || orders->isEmpty())
        return;
    guarded([this, orders] {
        // A missing opener and an opener that reports failure end in the same message.
        if (!m_links.openOrder || !m_links.openOrder(orders->value(KvelPos::PONumber)))
            ShowInfo(tr("Can not locate the Order"));
    });
}

// Sets texts only and creates nothing, so it can run again at each change of language.
void TVendorForm::retranslateUi()
{
    setWindowTitle(tr("Supplier File"));
    windowMenu()->setTitle(tr("&Supplier"));
    m_search->setToolTip(tr("Locate Supplier Record"));
    m_searchButton->setToolTip(tr("Search Supplier File"));
    m_filterButton->setToolTip(tr("Activate/Deactivate Filter"));
    m_reportButton->setToolTip(tr("Supplier Reports"));
    m_closeButton->setToolTip(tr("Close Window"));
    m_helpButton->setToolTip(tr("Help"));
    m_searchAction->setText(tr("Search Supplier File"));
    m_filterAction->setText(tr("Activate/Deactivate Filter"));
    m_reportMenu->setTitle(tr("Supplier Reports"));
    m_reportActions[0]->setText(tr("Supplier List (Condensed)"));
    m_reportActions[1]->setText(tr("Supplier Detailed Report"));
    m_reportActions[2]->setText(tr("Supplier Historical Transactions"));
    m_labelAction->setText(tr("Print Supplier Label"));
    m_tabs->setTabText(0, tr("General"));
    m_tabs->setTabText(1, tr("Supplier Details"));
    // The monthly page stands for all three purchase tabs, which do not exist in variant 4.
    if (m_monthly) {
        m_tabs->setTabText(2, tr("Monthly Purchases"));
        m_tabs->setTabText(3, tr("Transactions"));
        m_tabs->setTabText(4, tr("Purchase Orders"));
    }
    for (const auto& [label, text] : m_captions)
        if (label)
            label->setText(QCoreApplication::translate("Kvel", text));
    m_language->setItemText(0, QString());
    m_language->setItemText(1, tr("English"));
    m_language->setItemText(2, tr("French"));
    if (auto* active = findChild<QCheckBox*>(QStringLiteral("Active Supplier")))
        active->setText(tr("Active Supplier"));
    if (auto* labels = findChild<QCheckBox*>(QStringLiteral("Print Labels")))
        labels->setText(tr("Print Labels"));
}

// The filter button is checkable and flips by itself when clicked. Setting it from filterOn()
// brings it back in line when the filter was not changed, or was changed from the menu or by a
// jump.
void TVendorForm::updateStatus()
{
    statusPanel(0)->setText(m_suppliers->sortOrderText(sortedCaption()));
    statusPanel(1)->setText(m_suppliers->filterText());
    m_filterButton->setChecked(m_suppliers->filterOn());
}

void TVendorForm::BtnSearchClick()
{
    guarded([this] { runFindDialog(m_source); });
}

void TVendorForm::BtnFilterClick()
{
    guarded([this] { m_suppliers->BtnFilterClick(); });
    updateStatus();
}

// Acts only while a supplier is being entered; on a stored supplier, leaving the box moves
// nowhere. The status is refreshed because jumping to an inactive supplier switches the filter
// off.
void TVendorForm::VenCodeExit()
{
    if (!m_suppliers->entryMode())
        return;
    guarded([this] { m_suppliers->VenCodeExit(m_code->value()); });
    updateStatus();
}

// Only the Code and Name columns have an index; indexForColumn answers the others with an empty
// name.
void TVendorForm::GridHeaderClick(int column)
{
    chooseIndexByColumn(column, &SupplierFile::indexForColumn);
}

// Serves the three reports and the label. The record must be left first, and when it cannot be,
// nothing is requested or queued.
void TVendorForm::PayReports(int tag)
{
    guarded([this, tag] {
        if (!m_suppliers->leaveRecord())
            return;
        if (tag != SupplierAction::PrintLabel) {
            const int code = SupplierFile::reportCodeFor(tag);
            if (code)
                m_links.requestReport ? m_links.requestReport(code) : RequestReport(code);
            return;
        }
        // The label needs both the queue table and the print function, so both are checked before
        // a row is added.
        if (!m_links.labelQueue || !m_links.printQueuedLabels) {
            ShowDialog(tr("Error"), QStringLiteral("H"), tr("Module Not Available."), tr("&Ok"));
            return;
        }
        Table& queue = *m_links.labelQueue;
        // The queue is handed back as it was found: opened here, it is closed again; already open,
        // it stays open.
        const bool wasOpen = queue.active();
        if (!wasOpen)
            queue.open();
        try {
            m_suppliers->queueLabel(queue);
            m_links.printQueuedLabels(3, this);
        } catch (...) {
            // The same clean-up for a failure, before the exception goes on to guarded.
            if (!wasOpen)
                queue.close();
            throw;
        }
        if (!wasOpen)
            queue.close();
    });
}
