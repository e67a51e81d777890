// The transfer-out window: controls, their handlers and the window messages.
#include "TInvTransaction.h"

#include "Dialogs.h"
#include "FormUtils.h"
#include "IniFile.h"
#include "ItemTables.h"
#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "Preferences.h"
#include "RecordRules.h"
#include "SettingsTables.h"
#include "TData.h"
#include "TDataStyle.h"
#include "TLabelPrnForm.h"
#include "TableCursorSource.h"
#include "TdcxGrid.h"
#include "WorkEvents.h"
#include "dUtils06.h"
#include "KvelText.h"
#include "GuardedHandler.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <optional>

using namespace TrnDataFields;

namespace {

// Presents a TransferOut as a window: the grid and the store box show its tables, and the handlers
// pass the user's commands on to it. Long steps go through runWork, whose progress callback drives
// the bar, takes up a stop from m_stopRequested and tells the step whether to go on. The model
// talks back through hooks, and a refused line returns as a posted WM_RESTARTLINE. Captions and
// grid columns are set together by retranslate, which must run before the stored grid layout is
// read back. After a posting, setPosted closes the entry controls.
constexpr char GridName[] = "TrnGridView";
constexpr int HelpContext = 100;

// A function-local static, so it exists from its first use and is shared by all transfer windows;
// it is returned by reference so that the setter can replace it.
std::function<void(const QString&)>& itemWindowOpener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

} // namespace

void TInvTransaction::setItemWindowOpener(std::function<void(const QString&)> opener)
{
    itemWindowOpener() = std::move(opener);
}

// The model is built first because the grid sources below point into its tables. Controls are made
// with empty captions, and retranslate fills them in one place for the start and for later
// language changes.
TInvTransaction::TInvTransaction(TData& data, QWidget* parent)
    : QWidget(parent)
    , m_data(data)
    , m_transfer(std::make_unique<TransferOut>(data))
{
    setObjectName(QStringLiteral("InvTransaction"));
    resize(int(ScaleToScreen(610)), int(ScaleToScreen(450)));

    m_transfer->onBeep = [] { QApplication::beep(); };
    // The restart is posted as a message, so it runs after the refused post has unwound;
    // RestartLine cancels and appends, which cannot be done in the middle of that post.
    m_transfer->onRestartLine = [this] { PostWindowMessage(this, WM_RESTARTLINE); };

    m_menuBar = new QMenuBar(this);
    m_menu = m_menuBar->addMenu(QString());
    m_menuPost = m_menu->addAction(QString(), this, [this] { BtnPostClick(); });
    m_menuPrint = m_menu->addAction(QString(), this, [this] { BtnPrintClick(); });
    m_menuLabels = m_menu->addAction(QString(), this, [this] { BtnLabelClick(); });
    m_menu->addSeparator();
    m_showToolButtons = m_menu->addAction(QString(), this, [this] { ShowToolButtons1Click(); });
    m_showToolButtons->setCheckable(true);
    m_showToolButtons->setChecked(true);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_post = m_toolBar->addAction(QString(), this, [this] { BtnPostClick(); });
    m_print = m_toolBar->addAction(QString(), this, [this] { BtnPrintClick(); });
    m_item = m_toolBar->addAction(QString(), this, [this] { BtnItemClick(); });
    m_label = m_toolBar->addAction(QString(), this, [this] { BtnLabelClick(); });
    m_toolBar->addSeparator();
    m_exit = m_toolBar->addAction(QString(), this, [this] { BtnExitClick(); });
    m_help = m_toolBar->addAction(QString(), this, [] { ShowHelpContext(HelpContext); });
    m_print->setEnabled(false);
    m_menuPrint->setEnabled(false);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QHBoxLayout(m_panel);
    m_storeLabel = new QLabel(m_panel);
    m_storeCode = new QComboBox(m_panel);
    m_storeCode->setObjectName(QStringLiteral("StoreCode"));
    auto* storeView = new QTableView(m_storeCode);
    storeView->verticalHeader()->hide();
    storeView->horizontalHeader()->hide();
    storeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    storeView->setMinimumWidth(300);
    m_storeCode->setView(storeView);
    // Column 0 carries the store number, which the closed box shows, and column 1 the name for the
    // drop-down list.
    m_storeCode->setModel(new QStandardItemModel(0, 2, m_storeCode));
    m_storeCode->setMinimumWidth(int(ScaleToScreen(90)));
    m_storeName = new QLineEdit(m_panel);
    m_storeName->setObjectName(QStringLiteral("StoreName"));
    m_storeName->setEnabled(false);
    m_storeLabel->setBuddy(m_storeCode);
    panelLayout->addWidget(m_storeLabel);
    panelLayout->addWidget(m_storeCode);
    panelLayout->addWidget(m_storeName, 1);
    connect(m_storeCode, &QComboBox::currentIndexChanged, this, [this] { StoreCodePropertiesChange(); });

    m_lineSource = new TableCursorSource(&m_transfer->TrnData(), this);
    m_itemList = new TableCursorSource(&m_transfer->ItmLook(), this);
    m_barcodeList = new TableCursorSource(&m_transfer->ItmLookByBarcode(), this);
    m_grid = new TdcxGrid(this);
    m_grid->setObjectName(QStringLiteral("TrnGrid"));
    m_grid->setContextMenuPolicy(Qt::NoContextMenu);
    m_grid->setCellEditing(true);
    m_grid->setFooterVisible(true);
    connect(m_grid, &TdcxGrid::entered, this, [this] { Guarded([this] { m_transfer->EnterLines(); }); });

    m_workPanel = new QWidget(this);
    auto* workLayout = new QHBoxLayout(m_workPanel);
    m_progress = new QProgressBar(m_workPanel);
    m_progress->setRange(0, 100);
    m_stop = new QPushButton(m_workPanel);
    m_stop->setObjectName(QStringLiteral("BtnStop"));
    workLayout->addWidget(m_progress, 1);
    workLayout->addWidget(m_stop);
    m_workPanel->hide();
    // The button sets a flag and nothing more; the running step learns of it from a progress call.
    // Outside a step m_working is false, so a click leaves no stop behind.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_stopRequested = m_working; });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_workPanel);

    retranslate();
    loadStores();
    m_storeCode->setCurrentIndex(-1);
    m_storeName->clear();
    // Comes after retranslate, since a layout needs the columns it is applied to; without a
    // settings file the default columns stay.
    if (const QString file = GridSettingsFile; !file.isEmpty())
        m_grid->restoreLayout(IniFile(file), QString::fromLatin1(GridName));
    if (!Settings().windowsColours)
        applyColours();
}

// Qt deletes child widgets in the base class destructor, after m_transfer has gone, and the grid
// and its sources would then reach into destroyed tables. Deleting them by hand also takes them
// off the parent's list, so they are not deleted twice. The grid goes first because it uses the
// sources.
TInvTransaction::~TInvTransaction()
{
    // The grid and its views of the lines go before the lines themselves.
    delete m_grid;
    delete m_lineSource;
    delete m_itemList;
    delete m_barcodeList;
}

// Runs at construction and again on WM_RETRANSLATE, so it must not assume a fresh window. The grid
// columns are rebuilt whole because their captions are part of them.
void TInvTransaction::retranslate()
{
    setWindowTitle(tr("Enter Transfer Out"));
    m_menu->setTitle(tr("Transfer"));
    m_menuPost->setText(tr("Post Transfer"));
    m_menuPrint->setText(tr("Print Transfer"));
    m_menuLabels->setText(tr("Print Labels"));
    m_showToolButtons->setText(tr("Show Tool Buttons"));
    m_post->setText(tr("Post"));
    m_post->setToolTip(tr("Post Transfer Out"));
    m_print->setText(tr("Print"));
    m_print->setToolTip(tr("Print/Display Report"));
    m_item->setText(tr("&Item"));
    m_item->setToolTip(tr("Display Item Screen"));
    m_label->setText(tr("Labels"));
    m_label->setToolTip(tr("Print Purchase Order Labels"));
    m_exit->setText(tr("Close"));
    m_exit->setToolTip(tr("Close Window"));
    m_help->setText(tr("Help"));
    m_storeLabel->setText(tr("Store Code and Name:"));
    m_stop->setText(tr("&Stop"));

    const auto money = [](const QVariant& v) {
        return TransferMoneyText(v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>()
                                                                                 : Currency::fromDouble(v.toDouble()));
    };
    const auto itemCode = [this](const QVariant& v) {
        return v.toString().isEmpty() ? QString() : FormatItemCode(v.toString().trimmed(), *m_data.DefFile);
    };
    // The column shows ItemCode, but the choice is tied to the line's Code, the field that
    // beforePost looks up before it fills ItemCode from the item. The barcode lookup below names
    // the same key and line field, so both end in the same check.
    auto itemLookup = std::make_shared<GridLookup>(GridLookup {
        .list = m_itemList,
        .textField = QString::fromLatin1(KvelItm::Code),
        .keyField = QString::fromLatin1(KvelItm::Code),
        .lineField = Code,
        .columns = {GridColumn {.field = KvelItm::Code, .caption = tr("Item Code"), .width = 120},
                    GridColumn {.field = KvelItm::Description1, .caption = tr("Description #1"), .width = 260},
                    GridColumn {.field = KvelItm::RegularPrice, .caption = tr("Regular Price"), .type = FieldType::Currency, .width = 100}},
        .dropDownWidth = int(ScaleToScreen(500)),
    });
    auto barcodeLookup = std::make_shared<GridLookup>(GridLookup {
        .list = m_barcodeList,
        .textField = QString::fromLatin1(KvelItm::Barcode),
        .keyField = QString::fromLatin1(KvelItm::Code),
        .lineField = Code,
        .columns = {GridColumn {.field = KvelItm::Barcode, .caption = tr("Barcode"), .width = 90},
                    GridColumn {.field = KvelItm::Code, .caption = tr("Item Code"), .width = 120},
                    GridColumn {.field = KvelItm::Description1, .caption = tr("Description #1"), .width = 240},
                    GridColumn {.field = KvelItm::RegularPrice, .caption = tr("Regular Price"), .type = FieldType::Currency, .width = 100}},
        .dropDownWidth = int(ScaleToScreen(500)),
    });
    // Description, cost, price and amount cannot take the focus, as lookUpLine overwrites them
    // when the line is stored.
    const QList<GridColumn> columns = {
        GridColumn {.field = ItemCode, .caption = tr("Item Code"), .width = 130, .editable = true, .upperCase = true,
         .maxLength = 15, .lookup = itemLookup, .display = itemCode},
        GridColumn {.field = Barcode, .caption = tr("Barcode"), .width = 80, .editable = true, .maxLength = 8, .lookup = barcodeLookup},
        GridColumn {.field = Description, .caption = tr("Description"), .width = 200, .focusable = false},
        GridColumn {.field = Quantity, .caption = tr("Quantity"), .type = FieldType::Int32, .width = 60,
         .summary = FooterSummary::Sum, .editable = true},
        GridColumn {.field = Cost, .caption = tr("Cost"), .type = FieldType::Currency, .width = 70, .focusable = false,
         .display = money},
        GridColumn {.field = Price, .caption = tr("Price"), .type = FieldType::Currency, .width = 70, .focusable = false,
         .display = money},
        GridColumn {.field = Amount, .caption = tr("Amount"), .type = FieldType::Currency, .width = 80,
         .summary = FooterSummary::Sum, .focusable = false, .display = money},
    };
    // On the first call there is no model and no layout to keep. Later the user's layout is saved
    // and put back round setSource, which receives the default columns again.
    if (!m_grid->gridModel()) {
        m_grid->setSource(m_lineSource, columns);
    } else {
        const GridLayout layout = m_grid->currentLayout();
        m_grid->setSource(m_lineSource, columns);
        m_grid->applyLayout(layout);
    }
    if (auto* stores = qobject_cast<QStandardItemModel*>(m_storeCode->model()))
        stores->setHorizontalHeaderLabels({tr("Store No"), tr("Store Name")});
}

void TInvTransaction::applyColours()
{
    SetupScreenColors(this, TColor(Settings().formBackground), TColor(Settings().formText));
}

// The signals are blocked because emptying and refilling the box would fire
// StoreCodePropertiesChange, and an index of -1 there would clear the store already chosen in the
// model.
void TInvTransaction::loadStores()
{
    auto* model = qobject_cast<QStandardItemModel*>(m_storeCode->model());
    const QVariant chosen = m_transfer->storeNo();
    QSignalBlocker quiet(m_storeCode);
    model->removeRows(0, model->rowCount());
    Table& stores = m_transfer->StrFile();
    int keep = -1;
    for (const QVariantList& row : stores.readRows(0, int(stores.recordCount()),
                                                   {KvelStr::StoreNo, KvelStr::StoreName})) {
        auto* number = new QStandardItem(row.at(0).toString());
        // The user role keeps the number as the table gave it, so that ChooseStore searches with
        // that value and not with its text.
        number->setData(row.at(0), Qt::UserRole);
        model->appendRow({number, new QStandardItem(row.at(1).toString())});
        if (chosen.isValid() && row.at(0) == chosen)
            keep = model->rowCount() - 1;
    }
    m_storeCode->setCurrentIndex(keep);
}

QString TInvTransaction::footerText(const QString& field) const
{
    return m_grid->footerText(m_grid->gridModel()->columnOf(field));
}

// Switches both ways between entry and a long step. Clearing m_stopRequested each time keeps a
// stop meant for one step from ending the next.
void TInvTransaction::setWorking(bool on)
{
    m_working = on;
    m_stopRequested = false;
    m_progress->setValue(0);
    m_workPanel->setVisible(on);
    for (QWidget* w : {static_cast<QWidget*>(m_menuBar), static_cast<QWidget*>(m_toolBar), m_panel,
                       static_cast<QWidget*>(m_grid)})
        w->setEnabled(!on);
    if (on)
        m_stop->setFocus();
}

// Hands the step a progress callback and puts the window back however the step ends. A step that
// returns before its first report, for instance after a declined question, changes nothing on the
// screen. A call made while another step is working is ignored.
void TInvTransaction::runWork(const std::function<void(const TransferProgress&)>& step)
{
    if (m_working)
        return;
    // The unit begins with the step's first progress, once its questions are answered; it is declared
    // here, before the step's transaction, so that what waited runs after the transaction's end.
    std::optional<WorkEvents> events;
    const TransferProgress progress = [this, &events](qint64 done, qint64 total) {
        if (!events) {
            events.emplace(this, WorkEvents::OtherWork::Waits);
            setWorking(true);
            events->run();
            m_pacer.start();
        }
        const int percent = WorkPacer::percentOf(done, total);
        // A step may report each of 100,000 rows, yet the bar has 101 values; comparing first
        // saves setting the same one again.
        if (m_progress->value() != percent)
            m_progress->setValue(percent);
        Q_EMIT workProgressed(done, total);
        // Only this window takes the user's input meanwhile (its Stop button).
        m_pacer.pace(*events, percent);
        // Read after pace, during which a click on Stop or a request to close can arrive, and
        // before setWorking, which clears the flag; in another order a stop would be lost.
        const bool goOn = !m_stopRequested;
        // The last row is written: the bar and Stop go before the step's closing message.
        if (goOn && total > 0 && done >= total)
            setWorking(false);
        return goOn;
    };
    // Covers the ways out that the last-row test misses: a stop, an exception or a step with no
    // rows. It is declared after events, so it is destroyed first and the window is enabled again
    // while the unit still exists.
    struct Done {
        TInvTransaction* window;
        std::optional<WorkEvents>& events;
        ~Done()
        {
            if (events)
                window->setWorking(false);
        }
    } done {this, events};
    step(progress);
}

void TInvTransaction::StoreCodePropertiesChange()
{
    Guarded([this] {
        const int row = m_storeCode->currentIndex();
        const QVariant storeNo = row >= 0 ? m_storeCode->itemData(row, Qt::UserRole) : QVariant();
        m_storeName->setText(m_transfer->ChooseStore(storeNo));
    });
}

// One-way, in line with the rule that a new transfer needs a new window. The store is locked as
// well, since the item file was written for it.
void TInvTransaction::setPosted()
{
    m_grid->setCellEditing(false);
    m_post->setEnabled(false);
    m_menuPost->setEnabled(false);
    m_print->setEnabled(true);
    m_menuPrint->setEnabled(true);
    m_panel->setEnabled(false);
}

void TInvTransaction::BtnPostClick()
{
    Guarded([this] {
        BounceFocus(this);
        TransferPostResult posted = TransferPostResult::NotPosted;
        runWork([&](const TransferProgress& progress) {
            posted = m_transfer->Post(Settings().exportDir, *m_data.Prn, RawPrintSettingsFor(Settings()), progress);
        });
        // Waits for runWork to return, because setWorking(false) enables m_panel again and would
        // undo part of setPosted.
        if (posted == TransferPostResult::Posted)
            setPosted();
    });
}

void TInvTransaction::BtnPrintClick()
{
    Guarded([this] { m_transfer->PrintTransferTicket(*m_data.Prn, RawPrintSettingsFor(Settings())); });
}

void TInvTransaction::BtnLabelClick()
{
    Guarded([this] {
        Table& queue = *m_data.LblTmp;
        queue.open();
        // Closes the queue on each way out, exceptions included. Being destroyed at the end of the
        // block, it also keeps the queue open during the call that prints the labels.
        struct Closer {
            Table& queue;
            ~Closer() { queue.close(); }
        } closer {queue};
        bool queued = false;
        runWork([&](const TransferProgress& progress) { queued = m_transfer->QueueLabels(queue, progress); });
        if (queued)
            TLabelPrnForm::PrintQueuedLabels(1, this);
    });
}

void TInvTransaction::BtnItemClick()
{
    Guarded([this] {
        const auto& open = itemWindowOpener();
        if (!open) {
            ShowInfo(Kvel::tr("Module Not Available"));
            return;
        }
        open(m_transfer->TrnData().value(ItemCode).toString().trimmed());
    });
}

// Two questions may follow one another: ExitQuestion here, and then closing leads to closeEvent,
// where CloseQuestion asks if the lines are not posted.
void TInvTransaction::BtnExitClick()
{
    Guarded([this] {
        if (!m_transfer->ExitQuestion())
            return;
        // In the main window's document area the frame around the window closes (and closes the window).
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->close();
        else
            close();
    });
}

void TInvTransaction::ShowToolButtons1Click()
{
    m_toolBar->setVisible(!m_toolBar->isVisible());
    m_showToolButtons->setChecked(m_toolBar->isVisible());
}

void TInvTransaction::AddAllItems()
{
    Guarded([this] {
        // The grid does not follow each line added (it would open and close its editors with every
        // one); it reads the lines again once the step is over, whether they were added or undone.
        struct Resume {
            TInvTransaction* window;
            QSignalBlocker quiet;
            // A destructor's body runs before its members are destroyed, so the grid reloads while
            // the table's signals are still blocked.
            ~Resume() { window->m_grid->gridModel()->reload(); }
        } resume {this, QSignalBlocker(&m_transfer->TrnData())};
        runWork([this](const TransferProgress& progress) { m_transfer->AddAllItems(progress); });
    });
}

bool TInvTransaction::event(QEvent* e)
{
    const QEvent::Type type = e->type();
    if (type == WM_RESTARTLINE) {
        Guarded([this] {
            m_transfer->RestartLine();
            // The fresh line's editor has the focus already, unless the grid had lost it.
            if (!m_grid->hasFocus() && !m_grid->isAncestorOf(QApplication::focusWidget()))
                m_grid->setFocus();
        });
        return true;
    }
    if (type == WM_REFRESHDATA) {
        Guarded([this] {
            {
                // The grid reads the lines once, after every line took its item's fields, rather than
                // after each line (a transfer may hold 100,000 lines).
                const QSignalBlocker quiet(&m_transfer->TrnData());
                m_transfer->RefreshLists();
            }
            loadStores();
            m_grid->gridModel()->reload();
        });
        return true;
    }
    if (type == WM_RECOLOUR) {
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

// Placing is done at the first show alone, so hiding and showing the window later keeps the size
// the user gave it. The frame is larger than the window by its borders: a frame of 420 x 330 round
// a window of 400 x 300 has 20 x 30 of them, and unscaled it becomes 630 x 480.
void TInvTransaction::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_placed)
        return;
    m_placed = true;
    // The designed size first (the frame round the window in the document area), then what was stored.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(frame->size() - size() + QSize(int(ScaleToScreen(610)), int(ScaleToScreen(450))));
    if (DataStyle())
        RestoreFormState(DataStyle()->FormStore, this, true, true, m_toolBar, QStringLiteral("Visible"));
    // isHidden tells whether the tool bar itself was hidden; isVisible would also be false while a
    // parent is not shown.
    m_showToolButtons->setChecked(!m_toolBar->isHidden());
}

void TInvTransaction::closeEvent(QCloseEvent* e)
{
    // A long step stops first; the window closes once it is idle.
    if (m_working) {
        m_stopRequested = true;
        e->ignore();
        return;
    }
    // Starts as false, so a question that ends in an exception does not let the window close.
    bool close = false;
    Guarded([&] { close = m_transfer->CloseQuestion(); });
    if (!close) {
        e->ignore();
        return;
    }
    // A layout that cannot be stored is reported, but the close goes on; otherwise a settings file
    // that cannot be written would keep the window open.
    try {
        if (const QString file = GridSettingsFile; !file.isEmpty()) {
            IniFile ini(file);
            m_grid->storeLayout(ini, QString::fromLatin1(GridName));
            ini.updateFile();
        }
        if (DataStyle())
            SaveFormState(DataStyle()->FormStore, this, true, true, m_toolBar, QStringLiteral("Visible"));
    } catch (const Exception& ex) {
        ShowDialog(Kvel::tr("Error"), QStringLiteral("H"), ex.message(), Kvel::tr("&Ok"));
    }
    e->accept();
}

// Data() is called each time a window is made, not at registration. The fill is handed a plain
// QWidget, so the cast makes it pass over a form of another kind.
void RegisterTransferOutForm()
{
    RegisterFormFactory(FormKind::InvTransaction, [](QWidget*) -> QWidget* { return new TInvTransaction(*Data()); });
    RegisterTransferOutFill([](QWidget* form) {
        if (auto* transfer = qobject_cast<TInvTransaction*>(form))
            transfer->AddAllItems();
    });
}
