// The "Remote" window.
#include "TRemItemForm.h"

#include "Dialogs.h"
#include "EditMask.h"
#include "EnterAsTab.h"
#include "FormUtils.h"
#include "Exceptions.h"
#include "IniFile.h"
#include "PageTabs.h"
#include "PgRemoteConnector.h"
#include "ProgramSettings.h"
#include "RemoteGrids.h"
#include "TMaskEdit.h"
#include "Table.h"
#include "TableCursorSource.h"
#include "TdcxGrid.h"
#include "dUtils06.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shows the remote stock and credit-note inquiries on two tabs, each with an input, a button and a
// grid fed from a memory table. A check empties its table, reads the stores and starts a
// RemoteInquiryRun, whose signals append the rows one by one until runFinished() frees the
// buttons. Both tabs share the single m_run, so one inquiry runs at a time. Every way of closing
// goes through stopRun(), which lets go of the run without waiting for its thread.
const QString StockGridName = QStringLiteral("RemItemForm.StockGrid");
const QString CreditGridName = QStringLiteral("RemItemForm.CreditGrid");

constexpr int ItemCodeLength = 15;
constexpr int CreditNoteLength = 10;

// A memory table of the window's own, emptied by every run and dropped with the window.
std::unique_ptr<Table> rowsTable(Database& db, const TableDictionary& layout)
{
    auto table = std::make_unique<Table>(&db);
    table->setTableName(layout.tableName);
    table->setFieldDefs(layout);
    // Creates the table only when the name is not there yet; open() needs it to exist.
    if (!table->exists())
        table->createTable();
    table->open();
    return table;
}

QString uniqueName(const char* stem)
{
    // One counter serves both stems: the first window gets RemStock1 and RemCredit2, the next
    // RemStock3 and RemCredit4. Two windows open together therefore do not share or drop each
    // other's tables.
    static int counter = 0;
    return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(++counter);
}

} // namespace

TRemItemForm::TRemItemForm(const RemItemFormContext& context, QWidget* parent)
    : QDialog(parent)
    , m_ctx(context)
{
    setObjectName(QStringLiteral("RemItemForm"));
    // This has to come before the first tr() below, because the captions are translated once, as
    // the widgets are built.
    if (m_ctx.selectLanguage && m_ctx.settings)
        m_ctx.selectLanguage(m_ctx.settings->language);
    // A context without a factory gets the PostgreSQL connector. The factory is called on the
    // run's thread, not here, so one supplied by the context must not touch widgets.
    if (!m_ctx.makeConnector)
        m_ctx.makeConnector = [] { return std::make_unique<PgRemoteConnector>(); };
    setWindowTitle(tr("Remote"));

    // The tables are made and opened before the cursor sources, which take plain pointers to them
    // while the window keeps the ownership.
    m_stockRows = rowsTable(*m_ctx.memoryDb, RemoteStockGrid::dictionary(uniqueName("RemStock")));
    m_creditRows = rowsTable(*m_ctx.memoryDb, RemoteCreditGrid::dictionary(uniqueName("RemCredit")));
    m_stockSource = new TableCursorSource(m_stockRows.get(), this);
    m_creditSource = new TableCursorSource(m_creditRows.get(), this);

    m_pages = new QTabWidget(this);

    auto* stockPage = new QWidget;
    m_itemCode = new TMaskEdit(stockPage);
    m_itemCode->setUpperCase(true);
    m_itemCode->setMaxValueLength(ItemCodeLength);
    m_stockButton = new QPushButton(tr("Check Remote Stores"), stockPage);
    m_stockStatus = new QLabel(tr("    Processing... Please wait."), stockPage);
    m_stockStatus->hide();
    m_stockGrid = new TdcxGrid(stockPage);
    // The grid hands rowColours() the values of ColourFields, and that function reads them by
    // position, so the list and its indexes must change together.
    m_stockGrid->setRowColours(RemoteStockGrid::ColourFields, RemoteStockGrid::rowColours);
    using namespace RemoteStockGrid;
    // QtyAvailable is in the table but gets no column; its figure is already part of the Available
    // text.
    m_stockGrid->setSource(m_stockSource,
                           {{.field = StoreName, .caption = tr("Store Name"), .width = 140},
                            {.field = IPAddress, .caption = tr("IP Address"), .width = 110},
                            {.field = Telephone, .caption = tr("Telephone"), .width = 100},
                            {.field = RegPrice, .caption = tr("Reg. Price"), .type = FieldType::Currency, .width = 70},
                            {.field = QtyOnHand, .caption = tr("Qty On Hand"), .type = FieldType::Int32, .width = 70},
                            {.field = QtyOrdered, .caption = tr("Qty Ordered"), .type = FieldType::Int32, .width = 70},
                            {.field = QtyLayaway, .caption = tr("Qty Layaway"), .type = FieldType::Int32, .width = 70},
                            {.field = Available, .caption = tr("Available"), .width = 150}});
    auto* stockTop = new QHBoxLayout;
    stockTop->addWidget(new QLabel(tr("Item Code:"), stockPage));
    stockTop->addWidget(m_itemCode);
    stockTop->addWidget(m_stockButton);
    stockTop->addWidget(m_stockStatus, 1);
    auto* stockLayout = new QVBoxLayout(stockPage);
    stockLayout->addLayout(stockTop);
    stockLayout->addWidget(m_stockGrid, 1);

    auto* creditPage = new QWidget;
    m_creditNote = new TMaskEdit(creditPage);
    m_creditNote->setUpperCase(true);
    m_creditNote->setMaxValueLength(CreditNoteLength);
    m_creditButton = new QPushButton(tr("Check Remote Stores"), creditPage);
    m_creditStatus = new QLabel(tr("    Processing... Please wait."), creditPage);
    m_creditStatus->hide();
    m_creditGrid = new TdcxGrid(creditPage);
    m_creditGrid->setRowColours(RemoteCreditGrid::ColourFields, RemoteCreditGrid::rowColours);
    m_creditGrid->setSource(
        m_creditSource,
        {{.field = RemoteCreditGrid::StoreName, .caption = tr("Store Name"), .width = 140},
         {.field = RemoteCreditGrid::IPAddress, .caption = tr("IP Address"), .width = 110},
         {.field = RemoteCreditGrid::Telephone, .caption = tr("Telephone"), .width = 100},
         {.field = RemoteCreditGrid::Date, .caption = tr("Date"), .type = FieldType::Date, .width = 80},
         {.field = RemoteCreditGrid::Client, .caption = tr("Client"), .width = 100},
         {.field = RemoteCreditGrid::Received, .caption = tr("Received"), .type = FieldType::Boolean, .width = 60,
          .checkBox = true},
         {.field = RemoteCreditGrid::Amount, .caption = tr("Amount"), .type = FieldType::Currency, .width = 70},
         {.field = RemoteCreditGrid::Status, .caption = tr("Status"), .width = 160}});
    auto* creditTop = new QHBoxLayout;
    creditTop->addWidget(new QLabel(tr("Credit Note:"), creditPage));
    creditTop->addWidget(m_creditNote);
    creditTop->addWidget(m_creditButton);
    creditTop->addWidget(m_creditStatus, 1);
    auto* creditLayout = new QVBoxLayout(creditPage);
    creditLayout->addLayout(creditTop);
    creditLayout->addWidget(m_creditGrid, 1);

    m_pages->addTab(stockPage, tr("Remote Inventory"));
    m_pages->addTab(creditPage, tr("Remote Credit Note"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    resize(int(ScaleToScreen(800)), int(ScaleToScreen(360)));

    // An empty file name means that layouts are neither restored here nor stored by saveLayouts().
    // Restoring comes after setSource(), which defines the columns.
    if (!m_ctx.gridSettingsFile.isEmpty()) {
        const IniFile ini(m_ctx.gridSettingsFile);
        m_stockGrid->restoreLayout(ini, StockGridName);
        m_creditGrid->restoreLayout(ini, CreditGridName);
    }
    m_pages->setCurrentIndex(0);
    SetupPageTabs(m_pages);
    if (m_ctx.settings && !m_ctx.settings->windowsColours)
        SetupScreenColors(this, m_ctx.settings->formBackground, m_ctx.settings->formText);
    InstallEnterAsTab(this, {m_stockGrid, m_creditGrid});

    connect(m_stockButton, &QPushButton::clicked, this, [this] { CheckRemoteStock(); });
    connect(m_creditButton, &QPushButton::clicked, this, [this] { CheckRemoteCreditNote(); });
}

TRemItemForm::~TRemItemForm()
{
    // The run is let go first, so that no row arrives for a table that is being closed and
    // dropped.
    stopRun();
    for (std::unique_ptr<Table>* rows : {&m_stockRows, &m_creditRows}) {
        // The name is taken before the table is closed, since dropTable() needs it afterwards.
        const QString name = (*rows)->tableName();
        try {
            (*rows)->close();
            m_ctx.memoryDb->dropTable(name);
        } catch (const Exception&) {
            // A memory table left behind goes with the in-memory database.
        }
    }
}

int TRemItemForm::ShowStock(const QString& itemCode)
{
    // The code must be in place before exec(): the window's first activation starts the stock
    // check by itself, through changeEvent(), and reads the code from this field.
    m_itemCode->setValue(itemCode);
    return exec();
}

void TRemItemForm::CheckRemoteStock()
{
    // A second check during a run is ignored, and the rows already there stay.
    if (running())
        return;
    // Emptied before the code is looked at, so a check with an empty code clears the old rows and
    // asks no store.
    m_stockRows->emptyTable();
    if (m_itemCode->value().isEmpty())
        return;
    startRun(RemoteInquiryRun::Kind::Stock, m_itemCode->value());
}

void TRemItemForm::CheckRemoteCreditNote()
{
    if (running())
        return;
    // Only this tab's rows are cleared; the stock grid keeps those of its last check.
    m_creditRows->emptyTable();
    if (m_creditNote->value().isEmpty())
        return;
    startRun(RemoteInquiryRun::Kind::CreditNote, m_creditNote->value());
}

void TRemItemForm::startRun(RemoteInquiryRun::Kind kind, const QString& text)
{
    try {
        // The database is read here, on the window's thread, and the run gets a copy of the list.
        // When reading fails, the message is shown and no run starts, so the buttons stay enabled.
        m_stores = ReadStores(*m_ctx.db);
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
        return;
    }
    const bool stock = kind == RemoteInquiryRun::Kind::Stock;
    (stock ? m_stockStatus : m_creditStatus)->show();
    // Both buttons are disabled, whichever tab asked, because there is one m_run for the two.
    m_stockButton->setEnabled(false);
    m_creditButton->setEnabled(false);
    // Connecting after the start loses no row: the run belongs to this thread and its thread posts
    // the rows as queued calls, which are delivered only once control is back in the event loop.
    m_run = RemoteInquiryRun::start(kind, m_stores, text, m_ctx.makeConnector);
    connect(m_run, &RemoteInquiryRun::stockRowReady, this, [this](const RemoteStockRow& row) {
        // The row arrives with the telephone number as stored; the mask is applied to a copy just
        // before it goes into the table.
        RemoteStockRow shown = row;
        shown.telephone = FormatMaskText(TelephoneMask(false), row.telephone);
        RemoteStockGrid::append(*m_stockRows, shown);
    });
    connect(m_run, &RemoteInquiryRun::creditRowReady, this, [this](const RemoteCreditRow& row) {
        RemoteCreditRow shown = row;
        shown.telephone = FormatMaskText(TelephoneMask(false), row.telephone);
        // The client is a telephone number as well, hence the same mask.
        shown.client = FormatMaskText(TelephoneMask(false), row.client);
        RemoteCreditGrid::append(*m_creditRows, shown);
    });
    connect(m_run, &RemoteInquiryRun::finished, this, [this] { runFinished(); });
}

void TRemItemForm::runFinished()
{
    // The pointer is only cleared: the run deletes itself after its thread has ended. Clearing it
    // before inquiryDone() lets a receiver of that signal start the next check.
    m_run = nullptr;
    m_stockStatus->hide();
    m_creditStatus->hide();
    m_stockButton->setEnabled(true);
    m_creditButton->setEnabled(true);
    // The widths are fitted once, when all rows are in, rather than after each row.
    m_stockGrid->resizeColumnsToContents();
    m_creditGrid->resizeColumnsToContents();
    Q_EMIT inquiryDone();
}

void TRemItemForm::stopRun()
{
    if (!m_run)
        return;
    // The flag keeps the thread from asking further stores and holds back rows already queued; the
    // disconnect then cuts the last tie to this window. The run is not deleted here, as its thread
    // may still be asking a store and the run goes by itself afterwards.
    m_run->stop();
    disconnect(m_run, nullptr, this, nullptr);
    m_run = nullptr;
}

void TRemItemForm::changeEvent(QEvent* event)
{
    // The first activation checks the stock, and so does a return from another window of the
    // program, with the code then in the field. A return from another program does not, so the
    // rows stay as they were.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            // On opening, and back from another window of the program.
            const bool again = !m_activatedOnce || m_leftForOwnWindow;
            m_activatedOnce = true;
            if (again && !running())
                CheckRemoteStock();
        } else {
            // On losing the activation, an active window that is not null is one of this program's
            // own; null means that another program has come to the front. The answer is kept for
            // the next activation.
            m_leftForOwnWindow = QApplication::activeWindow() != nullptr;
        }
    }
    QDialog::changeEvent(event);
}

void TRemItemForm::saveLayouts()
{
    if (m_ctx.gridSettingsFile.isEmpty())
        return;
    try {
        // The file is read, both layouts are put into it and updateFile() writes it. A failure is
        // shown and does not keep the window from closing.
        IniFile ini(m_ctx.gridSettingsFile);
        m_stockGrid->storeLayout(ini, StockGridName);
        m_creditGrid->storeLayout(ini, CreditGridName);
        ini.updateFile();
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
    }
}

void TRemItemForm::closeEvent(QCloseEvent* event)
{
    // QDialog::closeEvent() rejects a visible dialog and so reaches done(), which stops the run
    // again; the second stopRun() finds no run and returns.
    stopRun();
    QDialog::closeEvent(event);
}

void TRemItemForm::done(int result)
{
    // Escape and the close box end up here: the window goes at once, a store being asked finishes alone.
    stopRun();
    // The layouts are stored before QDialog::done() hides the window and ends exec().
    saveLayouts();
    QDialog::done(result);
}
