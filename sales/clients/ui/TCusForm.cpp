// The client window.
#include "TCusForm.h"

#include "CellText.h"
#include "DateTime.h"
#include "Dialogs.h"
#include "EditMask.h"
#include "FormUtils.h"
#include "ClientFormRequests.h"
#include "PayImage.h"
#include "ProgramSettings.h"
#include "SaleWindowLinks.h"
#include "Schema.h"
#include "TDBNavigator.h"
#include "TMaskEdit.h"
#include "TdSearchEdit.h"
#include "TdcxGrid.h"
#include "dUtils06.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The client window in use. The first window built claims it, and later ones leave it alone while
// that one lives. Being a QPointer, it reads null after the window is deleted, and ShowClientForm
// then builds a new one.
QPointer<TCusForm> CusForm;

// A client's sales, layaways or repairs as the history grid reads them. Limiting the cursor to a client
// and going to the client's last row are two changes; the grid hears of them once, after the move, so
// that it reads the rows at the end the cursor stands on rather than the first page and then the last.
class ClientHistorySource : public TableCursorSource {
public:
    using TableCursorSource::TableCursorSource;

    // Runs range with this source's signals blocked and then emits changed once, so the grid sees
    // just the final state however often range moves the table. An exception from range goes on to
    // the caller after the grid has been told to read again.
    void showRange(const std::function<void()>& range)
    {
        try {
            // Must live inside the try block: unwinding ends the blocking before the handler runs,
            // so the changed signal sent from the handler gets through.
            const QSignalBlocker quiet(this);
            range();
        } catch (...) {
            // The range may have changed before the failure: the rows are read again whatever it left.
            Q_EMIT changed();
            throw;
        }
        // The grid's new rows bring it to the current record.
        Q_EMIT changed();
    }
};

namespace {

// Edit masks for ten digits. A 9 position may stay blank while a 0 position needs a digit, so a
// cell number must have its last seven digits and the other numbers may be partial. The 0 after
// the first semicolon keeps the punctuation out of the value: 5145550123 is stored and (514)
// 555-0123 is shown.
const QString Phone = QStringLiteral("!\\(999\\) 999-9999;0; ");
const QString Cell = QStringLiteral("!\\(999\\) 000-0000;0; ");

QString phoneText(const QVariant& v)
{
    // A client without this number shows an empty cell, not the mask's punctuation.
    const QString stored = v.toString();
    return stored.trimmed().isEmpty() ? QString() : FormatMaskText(Phone, stored);
}

QString money(const QVariant& v)
{
    return CellText(v, FieldType::Currency);
}

// An empty or invalid date becomes empty text, so a client with no such date shows a blank field
// instead of a made-up day.
QString dateText(const QVariant& v)
{
    return v.toDate().isValid() ? DateStr(DateTimeConv::fromDate(v.toDate())) : QString();
}

QString field(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

// The base class gets the file by reference before ownership moves into m_clients; moving the
// pointer leaves the object in place, so that reference stays good. The tab and record signals
// that drive the histories are connected late in the body, once all tabs and grids exist.
TCusForm::TCusForm(std::unique_ptr<ClientFile> file, CusFormLinks links, QWidget* parent)
    : MasterFileWindow(*file, parent)
    , m_clients(std::move(file))
    , m_links(std::move(links))
{
    setObjectName(QStringLiteral("TCusForm"));
    setDesignSize(620, 550);
    // What the view withholds is built all the same and then hidden, except the store column of
    // the list, so members such as m_labelAction can be used without a null check.
    const ClientView& view = m_clients->view();

    // Tool bar: navigator, search box, Search, Filter, reports, Close, Help.
    m_search = new TdSearchEdit(toolBar());
    m_search->setKeyDelay(Settings().searchKeyDelay);
    m_search->setMaximumWidth(int(ScaleToScreen(160)));
    toolBar()->addWidget(m_search);
    m_searchButton = addToolButton(QStyle::SP_FileDialogContentsView);
    m_filterButton = addToolButton(QStyle::SP_FileDialogListView);
    // A click flips the check mark by itself, before the filter has answered; updateStatus sets it
    // back to what the filter really is.
    m_filterButton->setCheckable(true);
    m_reportButton = addToolButton(QStyle::SP_FileDialogDetailedView);
    m_closeButton = addToolButton(QStringLiteral("\u2715"));
    m_helpButton = addToolButton(QStringLiteral("?"));
    connect(m_searchButton, &QToolButton::clicked, this, &TCusForm::BtnSearchClick);
    connect(m_filterButton, &QToolButton::clicked, this, &TCusForm::BtnFilterClick);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_helpButton, &QToolButton::clicked, this, [] { ShowClientHelp(); });

    // The "&Client" menu repeats search, filter, the reports and the label.
    m_searchAction = windowMenu()->addAction(QString(), this, &TCusForm::BtnSearchClick);
    m_filterAction = windowMenu()->addAction(QString(), this, &TCusForm::BtnFilterClick);
    m_reportMenu = windowMenu()->addMenu(QString());
    // The order is tied to retranslateUi, which names these four actions by index.
    const int tags[] = {ClientAction::GeneralList, ClientAction::WorkSheet, ClientAction::DetailedReport, ClientAction::HistoryReport};
    for (int i = 0; i < 4; ++i) {
        m_reportActions[i] = m_reportMenu->addAction(QString(), this, [this, tag = tags[i]] { PayReports(tag); });
        m_reportActions[i]->setData(tags[i]);
    }
    m_labelAction = windowMenu()->addAction(QString(), this, [this] { PayReports(ClientAction::PrintLabel); });
    m_labelAction->setData(ClientAction::PrintLabel);
    // The button's menu shares the action objects of the window menu, so a text set once shows in
    // both places.
    auto* dropDown = new QMenu(this);
    for (QAction* a : m_reportActions)
        dropDown->addAction(a);
    m_reportButton->setMenu(dropDown);
    m_reportButton->setPopupMode(QToolButton::InstantPopup);
    m_reportButton->setVisible(view.reports);
    m_reportMenu->menuAction()->setVisible(view.reports);
    m_labelAction->setVisible(view.labelItem);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_header = new QWidget(central);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    // Registers a label with its untranslated text and leaves it blank; retranslateUi writes the
    // words. QT_TRANSLATE_NOOP merely marks the text for the translation files, and its context
    // Kvel must match the one retranslateUi looks up.
    auto caption = [this](const char* text, QWidget* parentWidget) {
        auto* label = new QLabel(parentWidget);
        m_captions.append({label, text});
        return label;
    };
    m_telephone = new TMaskEdit(m_header);
    m_telephone->setObjectName(QStringLiteral("Telephone1"));
    m_telephone->setEditMask(Phone);
    m_telephone->setMaximumWidth(int(ScaleToScreen(120)));
    m_name = new QLineEdit(m_header);
    m_name->setObjectName(QStringLiteral("Name"));
    header->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Telephone #1"), m_header));
    header->addWidget(m_telephone);
    header->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Name"), m_header));
    header->addWidget(m_name, 1);
    m_storeGroup = new QGroupBox(central);
    m_captions.append({m_storeGroup, QT_TRANSLATE_NOOP("Kvel", "Store No.")});
    auto* storeLayout = new QHBoxLayout(m_storeGroup);
    auto* store = new QLabel(m_storeGroup);
    binder().bindDisplay(store, field(KvelCus::StoreNo));
    storeLayout->addWidget(store);
    m_storeGroup->setVisible(view.storeNo);
    auto* top = new QHBoxLayout;
    top->addWidget(m_header, 1);
    top->addWidget(m_storeGroup);
    layout->addLayout(top);

    m_tabs = new QTabWidget(central);
    // Tabs are addressed by position through the Tab values, so the order of these calls counts:
    // General 0, Details 1, Statistics 2, Monthly 3, and then Transactions 4, Layaways 5 and
    // Repairs 6 from buildHistory.
    m_general = buildGeneral();
    m_details = buildDetails();
    m_tabs->addTab(m_general, QString());
    m_tabs->addTab(m_details, QString());
    m_tabs->addTab(buildStatistics(), QString());
    m_tabs->addTab(buildMonthly(), QString());
    buildHistory();
    // A hidden tab keeps its index, so the positions above hold whatever the view hides.
    m_tabs->setTabVisible(Details, view.detailsTab);
    m_tabs->setTabVisible(Statistics, view.statisticsTab);
    m_tabs->setTabVisible(Monthly, view.monthlyTab);
    m_tabs->setTabVisible(Transactions, view.transactionsTab);
    m_tabs->setTabVisible(Layaways, view.layawaysTab);
    m_tabs->setTabVisible(Repairs, view.repairsTab);
    m_tabs->setCurrentIndex(General);
    layout->addWidget(m_tabs);

    auto* grid = new TdcxGrid(central);
    m_source = new TableCursorSource(&m_clients->CusFile(), this);
    QList<GridColumn> columns {{.field = field(KvelCus::Telephone1), .caption = tr("Telephone #1"), .width = 105, .display = phoneText},
        {.field = field(KvelCus::Name), .caption = tr("Name"), .width = 200},
        {.field = field(KvelCus::Telephone2), .caption = tr("Telephone #2"), .width = 105, .display = phoneText},
        {.field = field(KvelCus::FaxNumber), .caption = tr("Fax Number"), .width = 105, .display = phoneText},
        {.field = field(KvelCus::Address1), .caption = tr("Address #1"), .width = 150},
        {.field = field(KvelCus::Address2), .caption = tr("Address #2"), .width = 150},
        {.field = field(KvelCus::City), .caption = tr("City"), .width = 100},
        {.field = field(KvelCus::Province), .caption = tr("Province"), .width = 100},
        {.field = field(KvelCus::PostCode), .caption = tr("Post. Code"), .width = 70},
        {.field = field(KvelCus::CellNumber), .caption = tr("Cell Number"), .width = 105, .display = phoneText},
        {.field = field(KvelCus::UserName), .caption = tr("Sales Person"), .width = 100},
        {.field = field(KvelCus::Region), .caption = tr("Region"), .width = 80},
        {.field = field(KvelCus::Email), .caption = tr("Email"), .width = 150},
        {.field = field(KvelCus::PrintLabels), .caption = tr("Print Labels"), .type = FieldType::Boolean, .width = 60, .checkBox = true},
        {.field = field(KvelCus::Active), .caption = tr("Active"), .type = FieldType::Boolean, .width = 60, .checkBox = true}};
    // The store column is offered only where clients belong to stores.
    if (view.storeNo)
        columns.append({.field = field(KvelCus::StoreNo), .caption = tr("Store No."), .type = FieldType::Int32, .width = 60});
    grid->setSource(m_source, columns);
    // Columns 0 to 3, up to the fax number, start visible. Address #1 is column 4; it and those
    // after it, the store number included, start hidden.
    for (int column = 4; column < columns.size(); ++column)
        grid->setColumnHidden(column, true);
    layout->addWidget(grid, 1);
    setCentralWidget(central);
    setGrid(grid, QStringLiteral("TCusForm.CusGrid"));
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TCusForm::GridHeaderClick);
    m_search->setDataSource(m_source);

    binder().bind(m_telephone, field(KvelCus::Telephone1));
    binder().bind(m_name, field(KvelCus::Name));
    // textEdited comes from typing, not from setText, so the replacement below does not call this
    // again and a name loaded from the file is not rewritten.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString capitalised = CapitalizeWords(text);
        if (capitalised != text) {
            // setText sends the cursor to the end; without putting it back, typing in the middle
            // of a name would continue at its end.
            const int cursor = m_name->cursorPosition();
            m_name->setText(capitalised);
            m_name->setCursorPosition(cursor);
        }
    });
    connect(m_telephone, &QLineEdit::editingFinished, this, &TCusForm::TelephoneExit);
    setKeyEditors({m_telephone});
    // Entry mode opens the panels even for a user who may not change clients, so they are set
    // again when the mode changes.
    connect(m_clients.get(), &MasterFile::modeChanged, this, &TCusForm::applyPanels);
    connect(navigator(), &TDBNavigator::clicked, this, [this](TDBNavigator::Button button) {
        if (button == TDBNavigator::Button::Cancel)
            applyPanels();
    });
    applyPanels();
    connect(&m_clients->editor(), &RecordEditor::valuesChanged, this, &TCusForm::showModifiedBy);
    connect(&m_clients->editor(), &RecordEditor::valueChanged, this, &TCusForm::showModifiedBy);
    showModifiedBy();
    // The histories have two triggers: another tab and another record. No first call is needed, as
    // the window opens on General, which has no history.
    connect(m_tabs, &QTabWidget::currentChanged, this, &TCusForm::limitHistory);
    connect(&m_clients->CusFile(), &Table::recordChanged, this, &TCusForm::limitHistory);
    finishSetup({m_salesGrid, m_layawaysGrid, m_repairsGrid});
    if (!CusForm)
        CusForm = this;
}

TCusForm::~TCusForm() = default;

// Builds the General page. Each helper creates an editor, names it after its field and binds it to
// that field, so a further field takes one call and a grid position.
QWidget* TCusForm::buildGeneral()
{
    auto* page = new QWidget(this);
    auto* form = new QGridLayout(page);
    auto caption = [this, page](const char* text) {
        auto* label = new QLabel(page);
        m_captions.append({label, text});
        return label;
    };
    auto line = [this, page](const char* name) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(field(name));
        binder().bind(edit, field(name));
        return edit;
    };
    auto masked = [this, page](const char* name, const QString& mask) {
        auto* edit = new TMaskEdit(page);
        edit->setObjectName(field(name));
        edit->setEditMask(mask);
        binder().bind(edit, field(name));
        return edit;
    };
    // row advances with the last widget of each line: City uses row 2 as it stands, Province uses
    // 2 and leaves 3, so the pair shares a line and the postal code starts the next.
    int row = 0;
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Address")), row, 0);
    form->addWidget(line(KvelCus::Address1), row++, 1, 1, 3);
    form->addWidget(line(KvelCus::Address2), row++, 1, 1, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "City")), row, 0);
    form->addWidget(line(KvelCus::City), row, 1);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Province")), row, 2);
    form->addWidget(line(KvelCus::Province), row++, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Postal/Zip Code")), row, 0);
    auto* postCode = new TMaskEdit(page);
    postCode->setObjectName(field(KvelCus::PostCode));
    postCode->setUpperCase(true);
    binder().bind(postCode, field(KvelCus::PostCode));
    form->addWidget(postCode, row, 1);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Region")), row, 2);
    form->addWidget(line(KvelCus::Region), row++, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Ext.")), row, 0);
    form->addWidget(line(KvelCus::TelExt1), row, 1);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Telephone #2")), row, 2);
    form->addWidget(masked(KvelCus::Telephone2, Phone), row++, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Ext.")), row, 2);
    form->addWidget(line(KvelCus::TelExt2), row++, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Fax Number")), row, 0);
    form->addWidget(masked(KvelCus::FaxNumber, Phone), row, 1);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Cell Number")), row, 2);
    form->addWidget(masked(KvelCus::CellNumber, Cell), row++, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Email")), row, 0);
    form->addWidget(line(KvelCus::Email), row++, 1, 1, 3);
    form->addWidget(caption(QT_TRANSLATE_NOOP("Kvel", "Language")), row, 0);
    m_language = new QComboBox(page);
    m_language->setObjectName(field(KvelCus::Language));
    // Item 0 is blank; retranslateUi fills in the names of items 1 and 2 by position, so the order
    // must stay as it is. The items are added before the box is bound.
    m_language->addItem(QString());
    m_language->addItem(PayImage::Icon(PayImage::English), QString());
    m_language->addItem(PayImage::Icon(PayImage::French), QString());
    binder().bind(m_language, field(KvelCus::Language));
    form->addWidget(m_language, row++, 1);
    auto box = [this, page](const char* name, const char* text) {
        auto* check = new QCheckBox(page);
        check->setObjectName(field(name));
        m_captions.append({check, text});
        binder().bind(check, field(name));
        return check;
    };
    form->addWidget(box(KvelCus::Active, QT_TRANSLATE_NOOP("Kvel", "Active Client")), row, 1);
    form->addWidget(box(KvelCus::PrintLabels, QT_TRANSLATE_NOOP("Kvel", "Print Labels")), row, 3);
    ++row;
    form->addWidget(box(KvelCus::PointSystem, QT_TRANSLATE_NOOP("Kvel", "Point System")), row++, 1);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    // row is now 11, one past the point system line; this empty row takes the spare height and
    // keeps the fields together at the top.
    form->setRowStretch(row, 1);
    return page;
}

// Builds the Client Details page in the same pattern as buildGeneral: create, name, bind. The
// entry date goes through bindDisplay into a label, so it cannot be typed over.
QWidget* TCusForm::buildDetails()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    auto caption = [this, page](const char* text) {
        auto* label = new QLabel(page);
        m_captions.append({label, text});
        return label;
    };
    auto memo = [this, page](const char* name) {
        auto* edit = new QPlainTextEdit(page);
        edit->setObjectName(field(name));
        binder().bind(edit, field(name));
        return edit;
    };
    auto date = [this, page](const char* name) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(field(name));
        binder().bind(edit, field(name), dateText);
        return edit;
    };
    form->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Remarks (Sales Order Entry)")), memo(KvelCus::Remarks));
    form->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Notes:")), memo(KvelCus::Notes));
    form->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Points Start Date")), date(KvelCus::PointsDateStart));
    auto* mail = new QHBoxLayout;
    for (int i = 1; i <= 4; ++i) {
        const QByteArray name = KvelCus::MailDate(i).toLatin1();
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        binder().bind(edit, QString::fromLatin1(name), dateText);
        mail->addWidget(edit);
    }
    form->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Mailing Dates")), mail);
    auto* entered = new QLabel(page);
    binder().bindDisplay(entered, field(KvelCus::DateEntered), dateText);
    form->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Date Entered")), entered);
    // Not bound, since its text joins two fields; showModifiedBy fills it.
    m_modifiedBy = new QLabel(page);
    form->addRow(caption(QT_TRANSLATE_NOOP("Kvel", "Entered/Modified by:")), m_modifiedBy);
    return page;
}

QWidget* TCusForm::buildStatistics()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    auto display = [this, page, form](const char* text, const char* name, RecordBinder::DisplayFormat format) {
        auto* label = new QLabel(page);
        m_captions.append({label, text});
        auto* value = new QLabel(page);
        value->setObjectName(field(name));
        binder().bindDisplay(value, field(name), std::move(format));
        form->addRow(label, value);
    };
    display(QT_TRANSLATE_NOOP("Kvel", "Total Invoice"), KvelCus::TotalInvoice, money);
    display(QT_TRANSLATE_NOOP("Kvel", "Total Layaways"), KvelCus::TotalOrders, money);
    display(QT_TRANSLATE_NOOP("Kvel", "Last Invoice Amount"), KvelCus::LastInvAmt, money);
    display(QT_TRANSLATE_NOOP("Kvel", "Last Invoice Date"), KvelCus::LastInvDate, dateText);
    display(QT_TRANSLATE_NOOP("Kvel", "Last Year Invoice"), KvelCus::LastYearInv, money);
    display(QT_TRANSLATE_NOOP("Kvel", "Total Points"), KvelCus::TotalPoints, [](const QVariant& v) { return v.toString(); });
    return page;
}

// Builds a table with the month number as its grid row: headings in row 0, January in row 1,
// December in row 12, spare height in row 13. MSales1 supplies the column headed This Year and
// MSales2 the one headed Last Year.
QWidget* TCusForm::buildMonthly()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    auto* thisYear = new QLabel(page);
    auto* lastYear = new QLabel(page);
    m_captions.append({thisYear, QT_TRANSLATE_NOOP("Kvel", "This Year")});
    m_captions.append({lastYear, QT_TRANSLATE_NOOP("Kvel", "Last Year")});
    grid->addWidget(thisYear, 0, 1);
    grid->addWidget(lastYear, 0, 2);
    for (int month = 1; month <= 12; ++month) {
        auto* name = new QLabel(QLocale().monthName(month, QLocale::ShortFormat), page);
        auto* current = new QLabel(page);
        auto* previous = new QLabel(page);
        current->setObjectName(KvelCus::MSales1(month));
        previous->setObjectName(KvelCus::MSales2(month));
        binder().bindDisplay(current, KvelCus::MSales1(month), money);
        binder().bindDisplay(previous, KvelCus::MSales2(month), money);
        grid->addWidget(name, month, 0);
        grid->addWidget(current, month, 1);
        grid->addWidget(previous, month, 2);
    }
    grid->setRowStretch(13, 1);
    return page;
}

// Builds the three history tabs. Three orders must agree: the slots of m_history, the tabs added
// at the end, and the History values that rangeHistory derives from the tab index, with sales
// first, layaways second and repairs third. Limiting the rows to the client shown is left to
// rangeHistory.
void TCusForm::buildHistory()
{
    m_salesGrid = new TdcxGrid(m_tabs);
    m_salesGrid->setObjectName(QStringLiteral("CusTrnGrid"));
    m_history[0] = new ClientHistorySource(&m_clients->CusTrn(), this);
    m_salesGrid->setSource(m_history[0],
        {{.field = field(KvelSal::Date), .caption = tr("Date"), .type = FieldType::Date, .width = 80},
            {.field = field(KvelSal::SubTotal), .caption = tr("Amount"), .type = FieldType::Currency, .width = 90},
            {.field = field(KvelSal::TotalGST), .caption = tr("GST/HST"), .type = FieldType::Currency, .width = 80},
            {.field = field(KvelSal::TotalPST), .caption = tr("PST"), .type = FieldType::Currency, .width = 80},
            {.field = field(KvelSal::ReceiptNo), .caption = tr("Receipt No"), .type = FieldType::Int32, .width = 80},
            {.field = field(KvelSal::UserName), .caption = tr("User"), .width = 90}});
    // Counted from 0 in the list above, 4 is the receipt number and 5 the user; both are in the
    // grid but start hidden.
    m_salesGrid->setColumnHidden(4, true);
    m_salesGrid->setColumnHidden(5, true);
    m_layawaysGrid = new TdcxGrid(m_tabs);
    m_layawaysGrid->setObjectName(QStringLiteral("CusLayGrid"));
    m_history[1] = new ClientHistorySource(&m_clients->CusLay(), this);
    m_layawaysGrid->setSource(m_history[1],
        {{.field = field(KvelLay::ControlNo), .caption = tr("Control No"), .type = FieldType::Int32, .width = 90},
            {.field = field(KvelLay::SubTotal), .caption = tr("Sub-Total"), .type = FieldType::Currency, .width = 90},
            {.field = KvelLay::Date(1), .caption = tr("Date"), .type = FieldType::Date, .width = 80},
            {.field = field(KvelLay::ReceiptNo), .caption = tr("Receipt No"), .type = FieldType::Double, .width = 80},
            {.field = field(KvelLay::Completed), .caption = tr("Completed"), .type = FieldType::Boolean, .width = 70, .checkBox = true}});
    m_repairsGrid = new TdcxGrid(m_tabs);
    m_repairsGrid->setObjectName(QStringLiteral("CusRepGrid"));
    m_history[2] = new ClientHistorySource(&m_clients->CusRep(), this);
    m_repairsGrid->setSource(m_history[2],
        {{.field = field(KvelRep::RepairNo), .caption = tr("Repair No"), .width = 80},
            {.field = field(KvelRep::DateEntered), .caption = tr("Date Entered"), .type = FieldType::Date, .width = 80},
            {.field = field(KvelRep::DatePromised), .caption = tr("Date Promised"), .type = FieldType::Date, .width = 80},
            {.field = field(KvelRep::Price), .caption = tr("Price"), .type = FieldType::Currency, .width = 80},
            {.field = field(KvelRep::Cost), .caption = tr("Cost"), .type = FieldType::Currency, .width = 80},
            {.field = field(KvelRep::SuppCode), .caption = tr("Supplier"), .width = 80},
            {.field = field(KvelRep::Completed), .caption = tr("Completed"), .type = FieldType::Boolean, .width = 70, .checkBox = true},
            {.field = field(KvelRep::Cancelled), .caption = tr("Cancelled"), .type = FieldType::Boolean, .width = 70, .checkBox = true}});
    // Supplier, Completed and Cancelled, in that order.
    for (int column : {5, 6, 7})
        m_repairsGrid->setColumnHidden(column, true);
    // A client's history can run to thousands of rows: it is shown before it is counted.
    for (TdcxGrid* g : {m_salesGrid, m_layawaysGrid, m_repairsGrid}) {
        g->setCountDeferred(true);
        m_tabs->addTab(g, QString());
    }
    connect(m_salesGrid, &QAbstractItemView::doubleClicked, this, &TCusForm::SaleOpen);
    connect(m_layawaysGrid, &QAbstractItemView::doubleClicked, this, &TCusForm::LayawayOpen);
    connect(m_repairsGrid, &QAbstractItemView::doubleClicked, this, &TCusForm::RepairOpen);
}

// Runs on each tab change and each record change. On the other tabs it does nothing, which spares
// a read of the histories while the user moves through the client list. The guard matters because
// Qt calls this as a slot, and an exception must not escape into the event loop.
void TCusForm::limitHistory()
{
    // Only the history shown follows the client; the others wait for their tab.
    const int tab = m_tabs->currentIndex();
    if (tab == Transactions || tab == Layaways || tab == Repairs)
        guarded([this, tab] { rangeHistory(Tab(tab)); });
}

// Limits one history to the current client. tab must be Transactions, Layaways or Repairs: the
// subtraction below turns 4, 5, 6 into 0, 1, 2, and another tab would index m_history out of
// range. Exceptions pass through, so callers wrap it in guarded.
void TCusForm::rangeHistory(Tab tab)
{
    Table& clients = m_clients->CusFile();
    // With no client there is nothing to limit to, and the history is left as it was.
    if (!clients.active() || clients.isEmpty())
        return;
    // A field typed into changes the record too: the history is limited again only for another client.
    const auto history = ClientFile::History(tab - Transactions);
    if (m_clients->showsCurrentClient(history))
        return;
    m_history[size_t(history)]->showRange([this, history] {
        if (history == ClientFile::History::Sales)
            m_clients->ShowClientSales();
        else if (history == ClientFile::History::Layaways)
            m_clients->ShowClientLayaways();
        else
            m_clients->ShowClientRepairs();
    });
}

void TCusForm::applyPanels()
{
    // The panels follow the right to change clients while browsing, and are open while one is added.
    const bool on = m_clients->view().panelsEnabled || m_clients->entryMode();
    // The pages are disabled one by one, not the whole tab widget, so the tab bar, the figures and
    // the histories stay usable for a user who may not change clients.
    for (QWidget* w : {m_header, m_general, m_details})
        w->setEnabled(on);
}

void TCusForm::showModifiedBy()
{
    m_modifiedBy->setText(EnteredModifiedByText(m_clients->editor().value(KvelCus::UserName),
        m_clients->editor().value(KvelCus::DateModified)));
}

QString TCusForm::clientTelephone() const
{
    return m_clients->currentTelephone();
}

// Writes the window's texts in the current language and can run again after a language change. It
// needs the finished widgets and the captions gathered in m_captions.
void TCusForm::retranslateUi()
{
    setWindowTitle(tr("Client File"));
    windowMenu()->setTitle(tr("&Client"));
    m_search->setToolTip(tr("Locate Client Record"));
    m_searchButton->setToolTip(tr("Search Client File"));
    m_filterButton->setToolTip(tr("Activate/Deactivate Filter"));
    m_reportButton->setToolTip(tr("Client Reports"));
    m_closeButton->setToolTip(tr("Close Window"));
    m_helpButton->setToolTip(tr("Help"));
    m_searchAction->setText(tr("Search Client File"));
    m_filterAction->setText(tr("Activate/Deactivate Filter"));
    m_reportMenu->setTitle(tr("Client Reports"));
    // Indexes follow the tags array in the constructor: 0 general list, 1 work sheet, 2 detailed,
    // 3 historical.
    m_reportActions[0]->setText(tr("Client List - General"));
    m_reportActions[1]->setText(tr("Client List - Work Sheet"));
    m_reportActions[2]->setText(tr("Client Detailed Report"));
    m_reportActions[3]->setText(tr("Client Historical Transactions"));
    m_labelAction->setText(tr("Print Client Label"));
    // One text per tab, in tab order; a tab added or moved must be matched here and in the loop's
    // count of seven.
    const char* tabs[] = {QT_TRANSLATE_NOOP("Kvel", "General"), QT_TRANSLATE_NOOP("Kvel", "Client Details"),
        QT_TRANSLATE_NOOP("Kvel", "Statistics"), QT_TRANSLATE_NOOP("Kvel", "Monthly Totals"),
        QT_TRANSLATE_NOOP("Kvel", "Transactions"), QT_TRANSLATE_NOOP("Kvel", "Layaways"), QT_TRANSLATE_NOOP("Kvel", "Repairs")};
    for (int i = 0; i < 7; ++i)
        m_tabs->setTabText(i, QCoreApplication::translate("Kvel", tabs[i]));
    // Labels and check boxes take the text, a group box takes it as its title. A widget of another
    // kind added to m_captions would be passed over in silence.
    for (const auto& [widget, text] : m_captions) {
        const QString translated = QCoreApplication::translate("Kvel", text);
        if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(translated);
        else if (auto* check = qobject_cast<QCheckBox*>(widget))
            check->setText(translated);
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            group->setTitle(translated);
    }
    m_language->setItemText(1, tr("English"));
    m_language->setItemText(2, tr("French"));
}

// Brings the status panels, the filter button and the leading column in line with the file's
// state. The filter, telephone and locate methods call it last, outside their guard, so the
// display is refreshed even after a failure.
void TCusForm::updateStatus()
{
    statusPanel(0)->setText(m_clients->sortOrderText(sortedCaption()));
    statusPanel(1)->setText(m_clients->filterText());
    // setChecked does not emit clicked, so this does not switch the filter again.
    m_filterButton->setChecked(m_clients->filterOn());
    // Without a column sorted on, the column of the index in force leads the list.
    if (sortedCaption().isEmpty() && grid()) {
        const QString lead = ClientFile::columnForIndex(m_clients->CusFile().indexName());
        const QList<GridColumn> columns = grid()->gridModel()->columns();
        for (int logical = 0; logical < columns.size(); ++logical)
            if (columns.at(logical).field == lead) {
                QHeaderView* header = grid()->horizontalHeader();
                // moveSection takes positions on screen, hence the translation from the logical
                // column. If Name, logical 1, sits second, it moves from 1 to 0 and Telephone #1
                // shifts to 1; logical numbers do not change, so code that uses them keeps
                // working.
                header->moveSection(header->visualIndex(logical), 0);
                break;
            }
    }
}

void TCusForm::BtnSearchClick()
{
    guarded([this] { runFindDialog(m_source); });
}

void TCusForm::BtnFilterClick()
{
    guarded([this] { m_clients->BtnFilterClick(); });
    updateStatus();
}

// editingFinished comes on Enter and on leaving the box, also while browsing, so entry mode is
// checked first. A true answer from the file object has the panels set again.
void TCusForm::TelephoneExit()
{
    if (!m_clients->entryMode())
        return;
    guarded([this] {
        if (m_clients->TelephoneExit(m_telephone->value()))
            applyPanels();
    });
    updateStatus();
}

// The header reports the logical column, so the right index is chosen even after updateStatus has
// moved a column to the front.
void TCusForm::GridHeaderClick(int column)
{
    chooseIndexByColumn(column, &ClientFile::indexForColumn);
}

void TCusForm::LocateClient(const QString& telephone, int storeNo)
{
    guarded([&] { m_clients->locateClient(telephone, storeNo); });
    updateStatus();
}

// Opens the sale chosen in the history. The history is first brought to the current client, in
// case it still shows another; otherwise the sale taken could belong to someone else. The opener
// is looked up at each use, and an empty one gives a message instead of a call.
void TCusForm::SaleOpen()
{
    guarded([this] { rangeHistory(Transactions); });
    const std::optional<SaleToOpen> sale = m_clients->saleToOpen();
    if (!sale)
        return;
    guarded([&] {
        const PostedSaleOpener open = PostedSaleWindow();
        if (!open) {
            ShowInfo(ModuleNotAvailableText());
            return;
        }
        open(sale->receiptNo, sale->storeNo);
    });
}

// Works like SaleOpen, with two ways to open. A link given to this window goes first and also
// receives clearFilter; without one the registered layaway opener is used, which takes no such
// flag. ProgramCusFormLinks sets no such link, so a window made with it takes the second way.
void TCusForm::LayawayOpen()
{
    guarded([this] { rangeHistory(Layaways); });
    const std::optional<LayawayToOpen> layaway = m_clients->layawayToOpen();
    if (!layaway)
        return;
    guarded([&] {
        if (m_links.openLayaway) {
            m_links.openLayaway(this, layaway->controlNo, layaway->storeNo, layaway->clearFilter);
            return;
        }
        const LayawayOpener open = LayawayFileWindow();
        if (!open) {
            ShowInfo(ModuleNotAvailableText());
            return;
        }
        open(this, layaway->controlNo, layaway->storeNo);
    });
}

void TCusForm::RepairOpen()
{
    guarded([this] { rangeHistory(Repairs); });
    const std::optional<RepairToOpen> repair = m_clients->repairToOpen();
    if (!repair)
        return;
    guarded([&] {
        // The caption is the key: for repair 1234 a window titled Repair No 1234 is activated and
        // no second one is opened. Changing the repair window's caption would break this match.
        if (ActivateFormByCaption(QStringLiteral("Repair No ") + repair->repairNo))
            return;
        const RepairOpener open = RepairWindow();
        if (!open) {
            ShowInfo(ModuleNotAvailableText());
            return;
        }
        open(this, repair->repairNo, repair->storeNo);
    });
}

// Serves the four report actions and the label action, told apart by tag. Reports go out as a
// code; a label is put in the queue table first and printed from there.
void TCusForm::PayReports(int tag)
{
    guarded([this, tag] {
        // A record still being edited has to be settled first; if it cannot be left, nothing is
        // printed.
        if (!m_clients->leaveRecord())
            return;
        if (tag != ClientAction::PrintLabel) {
            // Zero stands for a tag with no report, and the request is dropped. A link given to
            // the window takes the place of the main window's report request.
            const int code = ClientFile::reportCodeFor(tag);
            if (code)
                m_links.requestReport ? m_links.requestReport(code) : RequestClientReport(code);
            return;
        }
        // Checked before the queue is touched: filling it without a way to print would leave a
        // label behind.
        if (!m_links.labelQueue || !m_links.printQueuedLabels) {
            ShowInfo(ModuleNotAvailableText());
            return;
        }
        Table& queue = *m_links.labelQueue;
        // The queue table comes from outside this window, so it is closed afterwards, on success
        // or failure, just when it was opened here; whoever had it open before keeps it open.
        const bool wasOpen = queue.active();
        if (!wasOpen)
            queue.open();
        try {
            m_clients->queueLabel(queue);
            m_links.printQueuedLabels(ClientLabelKind, this);
        } catch (...) {
            if (!wasOpen)
                queue.close();
            throw;
        }
        if (!wasOpen)
            queue.close();
    });
}
