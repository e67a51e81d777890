// The item window: its frame, tool bar, menu, list and actions. The tabs are built in
// TItemFormPages.cpp.
#include "TItemForm.h"

#include "Dialogs.h"
#include "FormUtils.h"
#include "ItemGridColumns.h"
#include "ItemPictureActions.h"
#include "ItemWindowLinks.h"
#include "MainFormModules.h"
#include "ProgramSettings.h"
#include "ReportCodes.h"
#include "Schema.h"
#include "TData.h"
#include "TDBNavigator.h"
#include "TLabelPrnForm.h"
#include "TMainForm.h"
#include "TMaskEdit.h"
#include "TPictureBox.h"
#include "TableCursorSource.h"
#include "TdSearchEdit.h"
#include "TdcxGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the item window around an ItemFileLogic and turns clicks, menu choices and grid events
// into calls on it. The constructor makes the widgets, connects the logic's signals and then
// applies the rights policy; from there on, changes come back through followMode, ShowItemStatus
// and ShowItemDetails. Searching, reports and labels first call leaveRecord and stop when it
// answers false. Windows of other modules are reached through the registered makers, with a
// message when there is none. Menu and label captions are kept as source text in m_captions and
// set by retranslateUi.
QString f(const char* name)
{
    return QLatin1String(name);
}

// The label kind of item labels.
constexpr int ItemLabelKind = 1;

// The reports of the "Item List Reports" menu and the report drop-down.
const struct {
    // Handed to RequestReport, and kept as the data of the menu actions.
    int code;
    // Source text only: QT_TRANSLATE_NOOP marks it for the "Kvel" context, and retranslateUi looks
    // up the translation.
    const char* caption;
} ItemReports[] = {
    { 5010, QT_TRANSLATE_NOOP("Kvel", "Condensed Item List") },
    { 5020, QT_TRANSLATE_NOOP("Kvel", "Detailed Item List") },
    { 5030, QT_TRANSLATE_NOOP("Kvel", "Complete Item List") },
    { 5050, QT_TRANSLATE_NOOP("Kvel", "Item Worksheet") },
    { 5060, QT_TRANSLATE_NOOP("Kvel", "Item Price List") },
};

// In the order of ItemEntry, because buildMenu uses one index for both: 2 is "Enter Physical
// Inventory" and ItemEntry::PhysicalInventory.
const char* const EntryCaptions[] = {
    QT_TRANSLATE_NOOP("Kvel", "Enter Purchase"),
    QT_TRANSLATE_NOOP("Kvel", "Enter Adjustment"),
    QT_TRANSLATE_NOOP("Kvel", "Enter Physical Inventory"),
    QT_TRANSLATE_NOOP("Kvel", "Enter Production"),
};

// These classes share no common setter for their text, so the object is tried against each type in
// turn. An object of another type is left as it is; a new kind of captioned widget needs its own
// branch here.
void setCaption(QObject* object, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(object))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(object))
        group->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(object))
        action->setText(text);
    else if (auto* menu = qobject_cast<QMenu*>(object))
        menu->setTitle(text);
}

} // namespace

// The base class receives *logic while the parameter still owns it: bases are initialised before
// members, so the move into m_logic comes afterwards.
TItemForm::TItemForm(std::unique_ptr<ItemFileLogic> logic, QWidget* parent)
    : MasterFileWindow(*logic, parent)
    , m_logic(std::move(logic))
{
    setObjectName(QStringLiteral("TItemForm"));
    setProperty("HelpContext", HelpContext);
    setDesignSize(690, 580);

    buildToolBar();
    buildMenu();

    auto* splitter = new QSplitter(Qt::Vertical, this);
    m_pages = new QTabWidget(splitter);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The order must be that of ItemTab, since applyPolicy, linesTabShown and retranslateUi index
    // this list by the enum value.
    m_tabs = { buildGeneralTab(), buildInformationTab(), buildDescriptionsTab(), buildPurchasesTab(),
        buildStatisticsTab(), buildMonthlyTab(),
        buildLinesTab(m_transGrid, m_transSource, m_logic->itmTrn(), ItemTransactionColumns(m_logic->context().variant),
            &TItemForm::TransactionRowOpen),
        buildLinesTab(m_layGrid, m_laySource, m_logic->itmLay(), ItemLayawayColumns(), &TItemForm::LayawayRowOpen),
        buildLinesTab(m_orderGrid, m_orderSource, m_logic->itmPos(), ItemOrderColumns(), &TItemForm::OrderRowOpen) };
    // The tabs get no text here; retranslateUi names those that remain after applyPolicy.
    for (QWidget* tab : m_tabs)
        m_pages->addTab(tab, QString());
    // Connected after the tabs are added, because adding the first one already changes the current
    // page, and linesTabShown must not run that early.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { linesTabShown(); });
    buildGrid();
    splitter->addWidget(m_pages);
    splitter->addWidget(m_grid);
    // Extra height goes to the list; the tab pages keep theirs.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);

    setKeyEditors({ m_code, m_next, m_type });
    connect(m_logic.get(), &MasterFile::modeChanged, this, &TItemForm::followMode);
    connect(m_logic.get(), &ItemFileLogic::statusChanged, this, &TItemForm::ShowItemStatus);
    connect(&m_logic->editor(), &RecordEditor::valuesChanged, this, &TItemForm::ShowItemDetails);
    // Category1 decides which subcategories can be chosen, so its list is filled again. A change
    // of type can show or hide the quantity group and needs the full refresh; for other fields,
    // Category1 included, it is enough to calculate the retail price again. Field names are
    // compared without regard to case.
    connect(&m_logic->editor(), &RecordEditor::valueChanged, this, [this](const QString& field) {
        if (field.compare(f(KvelItm::Category1), Qt::CaseInsensitive) == 0)
            fillSubCategories();
        if (field.compare(f(KvelItm::Type), Qt::CaseInsensitive) == 0)
            ShowItemDetails();
        else
            m_retailPrice->setText(m_logic->details().retailPrice.toString(2));
    });
    // A purchase asked for by the logic takes the same path as the button, including the refusal
    // text and the missing-module message.
    connect(m_logic.get(), &ItemFileLogic::enterPurchaseRequested, this,
        [this] { TransactionClick(ItemEntry::Purchase); });
    // A save or a delete here is already shown here: the list is read again as the row is written and
    // the window follows the record. The other windows are told to read their data again.
    m_logic->setRefreshNotifier([this] { BroadcastRefreshFrom(this); });

    // Needs all the tabs, buttons and menu actions to exist, as it removes, hides or disables them
    // without testing for null.
    applyPolicy();
    finishSetup({ m_transGrid, m_layGrid, m_orderGrid });
    // General is 0 and is not removed by the policy, so here the enum value is also the tab index.
    // For later tabs the two can differ once a tab has been removed.
    m_pages->setCurrentIndex(int(ItemTab::General));
    ShowItemDetails();
}

void TItemForm::showEvent(QShowEvent* event)
{
    MasterFileWindow::showEvent(event);
    // A window can be shown many times; it is enlarged only the first time, so a size the user
    // chose later is kept.
    if (!m_sized) {
        m_sized = true;
        openLargeEnough();
    }
}

// In the main window's document area the frame is given the design size, which is smaller than the
// General tab needs in every program: the frame grows to what its editors need, as far as the area
// has room, so that no caption is cut and no editor drawn over another. A window of its own keeps its
// layout's minimum anyway.
void TItemForm::openLargeEnough()
{
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame)
        return;
    // The result is never smaller than the present frame. Example: a frame of 690 x 580 that needs
    // 800 x 640 in an area of 1024 x 620 becomes 800 x 620. In an area of 600 x 500 the limit is
    // the frame's own 690 x 580, and nothing changes.
    QSize wanted = frame->size().expandedTo(frame->minimumSizeHint());
    if (const QMdiArea* area = frame->mdiArea())
        wanted = wanted.boundedTo(area->viewport()->size().expandedTo(frame->size()));
    if (wanted != frame->size())
        frame->resize(wanted);
}

// Left to Qt, the grid would be deleted as a child widget in a base class destructor, after the
// member m_logic is already gone.
TItemForm::~TItemForm()
{
    // The lists go before the cursors they read.
    delete m_grid;
    // ShowItemStatus tests m_grid, so a late call finds null and not a deleted grid.
    m_grid = nullptr;
}

// The label stays empty until retranslateUi runs. The name should be a literal marked for
// translation in the "Kvel" context.
QLabel* TItemForm::label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    m_captions.append({ l, name });
    return l;
}

// ---- Tool bar, menu and list -------------------------------------------------------------------------

void TItemForm::buildToolBar()
{
    navigator()->setObjectName(QStringLiteral("DBNavigator1"));
    m_search = new TdSearchEdit(toolBar());
    m_search->setObjectName(QStringLiteral("dSearchEdit1"));
    m_search->setKeyDelay(Settings().searchKeyDelay);
    m_search->setMinimumWidth(int(ScaleToScreen(140)));
    // textEdited is sent for typing and not for setText, so writing the upper-case text back does
    // not call this handler again.
    connect(m_search, &QLineEdit::textEdited, m_search,
        [this](const QString& text) { m_search->setText(text.toUpper()); });
    toolBar()->addWidget(m_search);

    // The buttons show the style's pictures, which every desktop has.
    const auto button = [this](QStyle::StandardPixmap picture) {
        QToolButton* b = addToolButton(QString());
        b->setIcon(style()->standardIcon(picture));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return b;
    };
    m_duplicateButton = button(QStyle::SP_FileIcon);
    m_searchButton = button(QStyle::SP_FileDialogContentsView);
    m_filterButton = button(QStyle::SP_FileDialogListView);
    m_filterButton->setCheckable(true);
    m_reportButton = button(QStyle::SP_FileDialogDetailedView);
    // A click opens the menu at once, which is why this button has no clicked handler.
    m_reportButton->setPopupMode(QToolButton::InstantPopup);
    m_transButton = button(QStyle::SP_BrowserReload);
    // The button itself enters a purchase; its arrow opens the menu with all four entries.
    m_transButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_labelButton = button(QStyle::SP_FileDialogInfoView);
    m_closeButton = button(QStyle::SP_DialogCloseButton);
    m_helpButton = button(QStyle::SP_DialogHelpButton);
    m_duplicateButton->setObjectName(QStringLiteral("BtnDuplicate"));
    m_searchButton->setObjectName(QStringLiteral("BtnSearch"));
    m_filterButton->setObjectName(QStringLiteral("BtnFilter"));
    m_reportButton->setObjectName(QStringLiteral("BtnReports"));
    m_transButton->setObjectName(QStringLiteral("BtnTransactions"));
    m_labelButton->setObjectName(QStringLiteral("BtnLabel"));
    m_closeButton->setObjectName(QStringLiteral("BtnClose"));
    m_helpButton->setObjectName(QStringLiteral("BtnHelp"));
    connect(m_duplicateButton, &QToolButton::clicked, this, &TItemForm::BtnDuplicateClick);
    connect(m_searchButton, &QToolButton::clicked, this, &TItemForm::BtnSearchClick);
    connect(m_filterButton, &QToolButton::clicked, this, &TItemForm::BtnFilterClick);
    connect(m_transButton, &QToolButton::clicked, this, [this] { TransactionClick(ItemEntry::Purchase); });
    connect(m_labelButton, &QToolButton::clicked, this, &TItemForm::BtnLabelClick);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_helpButton, &QToolButton::clicked, this, [] { ShowHelpContext(HelpContext); });
}

// Must follow buildToolBar, because the drop-down menus made here are attached to its report and
// transaction buttons. The actions start without text, and each is paired with its caption in
// m_captions.
void TItemForm::buildMenu()
{
    QMenu* menu = windowMenu();
    m_duplicateAction = menu->addAction(QString(), this, &TItemForm::BtnDuplicateClick);
    m_searchAction = menu->addAction(QString(), this, &TItemForm::BtnSearchClick);
    m_filterAction = menu->addAction(QString(), this, &TItemForm::BtnFilterClick);
    m_reportsMenu = menu->addMenu(QString());
    auto* dropDown = new QMenu(this);
    for (const auto& report : ItemReports) {
        // Each report gets a separate action in the window menu and in the drop-down, so each of
        // the two needs its own caption entry.
        for (QMenu* m : { m_reportsMenu, dropDown }) {
            QAction* a = m->addAction(QString(), this, [this, code = report.code] { InvReports(code); });
            a->setData(report.code);
            m_captions.append({ a, report.caption });
        }
    }
    dropDown->addSeparator();
    // LabelTag is not a report: InvReports passes it on to BtnLabelClick.
    QAction* dropDownLabel = dropDown->addAction(QString(), this, [this] { InvReports(LabelTag); });
    m_captions.append({ dropDownLabel, QT_TRANSLATE_NOOP("Kvel", "Print Item Label") });
    m_reportButton->setMenu(dropDown);

    m_transMenu = menu->addMenu(QString());
    auto* transDropDown = new QMenu(this);
    for (int e = 0; e < 4; ++e) {
        // Unlike the reports, one action serves both the menu and the drop-down, so its caption
        // and enabled state are set once. The index is captured by value because the loop is long
        // over when the action fires, and its place in m_entryActions equals the ItemEntry value
        // that applyPolicy relies on.
        QAction* a = m_transMenu->addAction(QString(), this, [this, e] { TransactionClick(ItemEntry(e)); });
        m_captions.append({ a, EntryCaptions[e] });
        transDropDown->addAction(a);
        m_entryActions << a;
    }
    m_transButton->setMenu(transDropDown);
    m_labelAction = menu->addAction(QString(), this, &TItemForm::BtnLabelClick);
    m_labelAction->setShortcut(Qt::Key_F9);
    m_labelAction->setData(LabelTag);
    m_captions.append({ m_duplicateAction, QT_TRANSLATE_NOOP("Kvel", "Duplicate current item") });
    m_captions.append({ m_searchAction, QT_TRANSLATE_NOOP("Kvel", "Search Item File") });
    m_captions.append({ m_filterAction, QT_TRANSLATE_NOOP("Kvel", "Activate/Deactivate Filter") });
    m_captions.append({ m_reportsMenu, QT_TRANSLATE_NOOP("Kvel", "Item List Reports") });
    m_captions.append({ m_transMenu, QT_TRANSLATE_NOOP("Kvel", "Transactions") });
    m_captions.append({ m_labelAction, QT_TRANSLATE_NOOP("Kvel", "Print Item Label") });
}

void TItemForm::buildGrid()
{
    const ItemFileLogic& l = *m_logic;
    m_grid = new TdcxGrid(this);
    m_grid->setObjectName(QStringLiteral("ItmGrid"));
    // The grid, the search box, the find dialog and the sort by column all use this one source,
    // and so the same item cursor.
    m_source = new TableCursorSource(&l.itmFile(), this);
    m_grid->setSource(m_source,
        ItemGridColumns({ .variant = l.context().variant,
            .retailPriceLevel = l.retailPriceLevel(),
            .catLength = l.catLength(),
            .priceCaptions = l.priceCaptions(),
            .descriptionCaptions = l.descriptionCaptions(),
            .recentCostValues = l.policy().recentCostValues }));
    for (const QString& field : ItemGridHiddenColumns()) {
        const int column = m_grid->gridModel()->columnOf(field);
        // A negative answer means that the grid has no column for the field, which is passed over.
        if (column >= 0)
            m_grid->setColumnHidden(column, true);
    }
    setGrid(m_grid, QStringLiteral("TItemForm.ItmGridView"));
    // Hidden after setGrid so that this has the last word: whatever setGrid does to the columns,
    // those withheld in this variant end up hidden. The columns hidden before it are only a
    // starting state.
    for (const QString& field : ItemGridForcedHidden(l.context().variant)) {
        const int column = m_grid->gridModel()->columnOf(field);
        if (column >= 0)
            m_grid->setColumnHidden(column, true);
    }
    m_search->setDataSource(m_source);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TItemForm::GridHeaderClick);
}

// ---- Rights, modes, captions -------------------------------------------------------------------------

void TItemForm::setToolVisible(QToolButton* button, bool visible)
{
    // A widget on a tool bar is shown and hidden through its action.
    for (QAction* a : toolBar()->actions())
        if (toolBar()->widgetForAction(a) == button)
            a->setVisible(visible);
}

// Called by the constructor once everything is built. A removed tab leaves the tab widget, but its
// page stays in m_tabs, so a later indexOf for it gives -1.
void TItemForm::applyPolicy()
{
    const ItemWindowPolicy& p = m_logic->policy();
    // Removing a tab shifts those behind it: with Purchases (3) gone, Statistics moves from 4 to
    // 3. Going backwards and asking indexOf for the position keeps each removal on the right page.
    for (int t = ItemTabCount - 1; t >= 0; --t)
        if (!p.tabs[size_t(t)])
            m_pages->removeTab(m_pages->indexOf(m_tabs.at(t)));
    m_pricesGroup->setVisible(p.retailPricesGroup);
    setToolVisible(m_duplicateButton, p.duplicateButton);
    m_duplicateAction->setVisible(p.duplicateButton);
    setToolVisible(m_reportButton, p.reportButton);
    m_reportsMenu->menuAction()->setVisible(p.reportsMenu);
    setToolVisible(m_labelButton, p.labelButton);
    m_labelAction->setVisible(p.labelMenuItem);
    // Disabled as well as hidden, so that F9 prints nothing when the policy withholds the label
    // item.
    m_labelAction->setEnabled(p.labelMenuItem);
    setToolVisible(m_transButton, p.transactionsButton);
    m_transMenu->menuAction()->setVisible(p.transactionsMenu);
    // Entries that are not allowed stay visible but grey, in both menus, since these share the
    // actions.
    for (int e = 0; e < 4; ++e)
        m_entryActions.at(e)->setEnabled(p.entries[size_t(e)]);
    m_costAndSupplier->setVisible(p.costAndSupplierEditors);
    m_storeGroup->setVisible(p.storeNumber);
    m_remote->setVisible(true);
    // Sets the enabled states for the present mode, without waiting for the first modeChanged
    // signal.
    followMode();
}

// Copies the logic's current mode to the widgets and decides nothing itself. It can be called at
// any time and as often as needed, since each state is set outright.
void TItemForm::followMode()
{
    const ItemEditMode mode = m_logic->mode();
    for (QWidget* panel : m_panels)
        panel->setEnabled(mode.panelsEnabled);
    m_transButton->setEnabled(mode.transactionsEnabled);
    m_code->setEnabled(mode.codeEditorEnabled);
    m_next->setEnabled(mode.codeEditorEnabled);
    m_type->setEnabled(mode.typeEditorEnabled);
    // The search box locates another record, so it is closed while one is being edited.
    m_search->setEnabled(!m_logic->isEditing());
}

// Can run repeatedly, because each text is made again from its source text and not from what the
// widget shows.
void TItemForm::retranslateUi()
{
    setWindowTitle(tr("Item File"));
    windowMenu()->setTitle(tr("&Item"));
    for (const auto& [object, text] : m_captions)
        if (object)
            setCaption(object, QCoreApplication::translate("Kvel", text));
    m_search->setToolTip(tr("Locate Item Record"));
    m_duplicateButton->setToolTip(tr("Duplicate current item"));
    m_searchButton->setToolTip(tr("Search Item File"));
    m_filterButton->setToolTip(tr("Activate/Deactivate Filter"));
    m_reportButton->setToolTip(tr("Item Reports"));
    m_transButton->setToolTip(tr("Item Transactions"));
    m_labelButton->setToolTip(tr("Print Item Label"));
    m_closeButton->setToolTip(tr("Close Window"));
    m_helpButton->setToolTip(tr("Help"));
    m_camera->setText(tr("Take a picture with the camera"));
    m_camera->setToolTip(m_camera->text());
    const bool shipments = m_logic->policy().shipmentCaptions;
    const char* const pageNames[] = { QT_TRANSLATE_NOOP("Kvel", "General"), QT_TRANSLATE_NOOP("Kvel", "Information"),
        QT_TRANSLATE_NOOP("Kvel", "Descriptions"), QT_TRANSLATE_NOOP("Kvel", "Purchases"),
        QT_TRANSLATE_NOOP("Kvel", "Statistics"), QT_TRANSLATE_NOOP("Kvel", "Monthly Sales"),
        QT_TRANSLATE_NOOP("Kvel", "Transactions"), QT_TRANSLATE_NOOP("Kvel", "Layaways"),
        QT_TRANSLATE_NOOP("Kvel", "Purchase Orders") };
    for (int t = 0; t < ItemTabCount; ++t) {
        // The position can differ from t. With Purchases and Statistics removed, Monthly Sales has
        // t = 5 but stands at index 3; a removed tab gives -1 and is skipped.
        const int index = m_pages->indexOf(m_tabs.at(t));
        if (index < 0)
            continue;
        const char* name = t == int(ItemTab::MonthlySales) && shipments ? QT_TRANSLATE_NOOP("Kvel", "Monthly Shipments")
                                                                        : pageNames[t];
        m_pages->setTabText(index, QCoreApplication::translate("Kvel", name));
    }
    for (QLabel* sold : m_soldLabels)
        sold->setText(shipments ? tr("Shipped:") : tr("Sold:"));
    if (m_monthlyGroup)
        m_monthlyGroup->setTitle(shipments ? tr("Monthly Shipments") : tr("Monthly Sales"));
    const QStringList prices = m_logic->priceCaptions();
    // These captions are known only at run time; tr returns the text itself when it has no
    // translation for it. value(i) gives an empty text instead of failing when there are fewer
    // captions than labels.
    for (int i = 0; i < m_priceLabels.size(); ++i)
        m_priceLabels.at(i)->setText(tr("%1:").arg(tr(prices.value(i).toUtf8().constData())));
    const QStringList descriptions = m_logic->descriptionCaptions();
    for (int i = 0; i < m_descriptionLabels.size(); ++i)
        m_descriptionLabels.at(i)->setText(tr(descriptions.value(i).toUtf8().constData()));
    m_type->setItemText(0, tr("Product"));
    m_type->setItemText(1, tr("Service"));
    // The status texts are put together in code and are not in m_captions, so they are made again
    // here.
    ShowItemStatus();
}

// ---- Showing the item --------------------------------------------------------------------------------

void TItemForm::ShowItemDetails()
{
    // Done before the test for a record, so the group is set in either case. The type is read from
    // the logic each time, so that changing it in the editor shows or hides the group at once.
    m_quantityGroup->setVisible(
        ShowsQuantityGroup(m_logic->context().variant, m_logic->value(f(KvelItm::Type)).toInt()));
    // Without a record there is nothing to calculate, and details() is not called.
    if (!m_logic->hasRecord()) {
        m_picture->clear();
        m_retailPrice->clear();
        m_modifiedBy->clear();
        return;
    }
    // The record may have changed while a lines tab is in front, so its lines are limited again
    // for the item now shown.
    linesTabShown();
    ShowItemPicture();
    const ItemDetails d = m_logic->details();
    m_retailPrice->setText(d.retailPrice.toString(2));
    // The count comes from the labels, so slotTotals must have at least as many elements as there
    // are labels.
    for (int slot = 0; slot < m_slotTotals.size(); ++slot)
        m_slotTotals.at(slot)->setText(d.slotTotals[size_t(slot)].toString(2));
    // One pointer stands for all five labels: they must be created together or not at all.
    if (m_totalQuantity) {
        // Up to 15 significant digits without trailing zeros: 12 shows as "12" and 2.5 as "2.5".
        // The amounts below have two decimals, the average cost four.
        m_totalQuantity->setText(QString::number(d.totalQuantity, 'g', 15));
        m_totalCost->setText(d.totalCost.toString(2));
        m_averageCost->setText(d.averageCost.toString(4));
        m_averagePrice->setText(d.averagePrice.toString(2));
        m_averageSaleCost->setText(d.averageSaleCost.toString(2));
    }
    m_modifiedBy->setText(
        EnteredModifiedByText(m_logic->value(f(KvelItm::UserName)), m_logic->value(f(KvelItm::DateModified))));
    // The list depends on the item's Category1, which may differ from that of the record shown
    // before.
    fillSubCategories();
    ShowItemStatus();
}

void TItemForm::ShowItemStatus()
{
    statusPanel(1)->setText(m_logic->filterStatusText());
    // While the grid holds a search text, the first panel is left alone.
    if (m_grid && m_grid->searchText().isEmpty())
        statusPanel(0)->setText(m_logic->sortStatusText(m_sortedCaption));
    // A checkable button flips by itself when clicked, and the menu can switch the filter too, so
    // the mark is always taken from the logic. setChecked does not send clicked, so this does not
    // call BtnFilterClick.
    m_filterButton->setChecked(m_logic->filterOn());
}

void TItemForm::updateStatus()
{
    ShowItemStatus();
}

void TItemForm::ShowItemPicture()
{
    ShowPictureInBox(m_picture, m_logic->pictureFile());
}

void TItemForm::refreshData()
{
    // The base class goes first, so that the details below are taken from the refreshed data.
    MasterFileWindow::refreshData();
    ShowItemDetails();
}

// Runs when the page changes and, through ShowItemDetails, when the record does. The lines are
// limited only while one of the three lines tabs is in front; otherwise the work waits until such
// a tab is opened.
void TItemForm::linesTabShown()
{
    QWidget* shown = m_pages->currentWidget();
    if (shown != m_tabs.at(int(ItemTab::Transactions)) && shown != m_tabs.at(int(ItemTab::Layaways))
        && shown != m_tabs.at(int(ItemTab::PurchaseOrders)))
        return;
    guarded([this] { m_logic->limitLines(); });
}

// ---- Actions -----------------------------------------------------------------------------------------

bool TItemForm::LocateItem(const QString& code, std::optional<int> storeNo)
{
    // Stays false unless locateItem returns true, so a call that breaks off counts as not found.
    bool found = false;
    guarded([&] { found = m_logic->locateItem(code, storeNo); });
    return found;
}

void TItemForm::moduleNotAvailable()
{
    ShowInfo(tr("Module Not Available."));
}

void TItemForm::BtnDuplicateClick()
{
    guarded([this] { m_logic->duplicate(); });
}

void TItemForm::BtnSearchClick()
{
    guarded([this] {
        if (m_logic->leaveRecord())
            runFindDialog(m_source);
    });
}

void TItemForm::BtnFilterClick()
{
    BounceFocus(this);
    guarded([this] { m_logic->setFilterOn(!m_logic->filterOn()); });
    // Placed after the guarded call, so the button shows the filter's real state even if the
    // switch did not succeed.
    ShowItemStatus();
}

void TItemForm::BtnLabelClick()
{
    guarded([this] {
        // Both tests are needed: the record can be left without trouble and there may still be no
        // item, as in an empty file.
        if (!m_logic->leaveRecord() || !m_logic->hasRecord())
            return;
        Table& queue = *Data()->LblTmp;
        // The label table belongs to the shared data module and may already be in use. It is
        // closed again only if it was opened here.
        const bool opened = !queue.active();
        if (opened)
            queue.open();
        try {
            m_logic->queueLabel(queue);
            TLabelPrnForm::PrintQueuedLabels(ItemLabelKind, this);
        } catch (...) {
            // Closes the table on failure as well, then passes the error on to guarded.
            if (opened)
                queue.close();
            throw;
        }
        if (opened)
            queue.close();
    });
}

void TItemForm::BtnRemoteClick()
{
    const RemoteInquiryMaker remote = RemoteInquiry();
    // Calling an empty std::function throws, so it is tested first.
    if (!remote) {
        moduleNotAvailable();
        return;
    }
    guarded([&] { remote(this, m_logic->value(f(KvelItm::Code)).toString()); });
}

void TItemForm::InvReports(int reportCode)
{
    if (reportCode == LabelTag) {
        BtnLabelClick();
        return;
    }
    guarded([&] {
        if (m_logic->leaveRecord())
            RequestReport(reportCode);
    });
}

void TItemForm::TransactionClick(ItemEntry entry)
{
    guarded([&] {
        // Only the purchase entry leaves the record here; the other three go straight to the
        // refusal test.
        if (entry == ItemEntry::Purchase && !m_logic->leaveRecord())
            return;
        // An empty text means that the entry is allowed. A refusal is reported before the test for
        // a registered module, so the user sees the reason that concerns the item first.
        const QString refusal = m_logic->entryRefusal(entry);
        if (!refusal.isEmpty()) {
            ShowDialog(tr("Error"), QStringLiteral("H"), refusal, tr("&Ok"));
            return;
        }
        const TransactionEntryMaker maker = TransactionEntry(entry);
        if (!maker) {
            moduleNotAvailable();
            return;
        }
        // The maker works on the window's own item cursor and not on a copy.
        maker(this, m_logic->itmFile());
        // The entry may have changed the item's figures, so they are read again, except after
        // Production.
        if (entry != ItemEntry::Production)
            m_logic->refreshData();
    });
}

void TItemForm::ItemCodeButtonClick()
{
    guarded([this] {
        const auto proposal = m_logic->itemCodeButtonClick(m_code->value());
        // No proposal leaves the editor and the record untouched.
        if (!proposal)
            return;
        m_code->setValue(proposal->code);
        // A typed proposal is also written to the record, and the mark makes ItemCodeExit handle
        // it like a code entered by hand. Any other proposal is only shown in the editor.
        if (proposal->typed) {
            m_logic->setFieldValue(f(KvelItm::Code), proposal->code);
            m_code->setProperty("changed", true);
        }
        m_code->setFocus();
    });
}

void TItemForm::ItemCodeExit()
{
    // A code is processed only for a new item and only if it was changed, so merely passing
    // through the editor does nothing.
    if (!m_logic->entryMode() || !m_code->property("changed").toBool())
        return;
    // Cleared before the call, so that a second exit while itemCodeExit is still running, for
    // instance when a message takes the focus, returns at once.
    m_code->setProperty("changed", false);
    guarded([this] {
        if (!m_logic->itemCodeExit())
            ShowItemPicture();
    });
}

void TItemForm::UpdateDescription()
{
    // Takes the texts as the boxes show them, not the values stored in the record.
    guarded([this] { m_logic->updateDescription(m_category1->currentText(), m_category2->currentText()); });
}

void TItemForm::BrowsePictureClick()
{
    const QString current = m_logic->value(f(KvelItm::PicFileName)).toString();
    // Passing the current file makes the dialog start in its folder; cancelling returns an empty
    // name and leaves the field as it was.
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), current,
        tr("Pictures") + QStringLiteral(" (*.jpg *.jpeg *.bmp *.png *.gif);;") + tr("All Files") + QStringLiteral(" (*)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return;
    guarded([&] {
        m_logic->setFieldValue(f(KvelItm::PicFileName), chosen);
        if (chosen != current)
            ShowItemPicture();
    });
}

void TItemForm::CameraClick()
{
    guarded([this] {
        if (const auto name = TakeItemPicture(m_logic->value(f(KvelItm::Code)).toString(), this))
            m_logic->setFieldValue(f(KvelItm::PicFileName), *name);
        // Unlike after browsing, the picture is drawn again whatever the name, since a new picture
        // can be stored under the same one.
        ShowItemPicture();
    });
}

void TItemForm::GridHeaderClick(int column)
{
    const GridColumn& c = m_grid->gridModel()->columns().at(column);
    const QString index = ItemFileLogic::IndexForColumn(c.field);
    // The click is ignored for a column without an index, and also when the grid has loaded all
    // its rows.
    if (index.isEmpty() || m_grid->allLoaded())
        return;
    guarded([&] {
        // The caption is stored only after the index has been set. If that throws, the status line
        // keeps naming the previous order.
        m_source->setIndexName(index);
        m_sortedCaption = m_grid->gridModel()->headerData(column, Qt::Horizontal).toString();
    });
    ShowItemStatus();
}

void TItemForm::TransactionRowOpen()
{
    if (m_logic->itmTrn().isEmpty())
        return;
    const TransactionViewerMaker viewer = TransactionViewer();
    if (!viewer) {
        moduleNotAvailable();
        return;
    }
    guarded([&] {
        viewer(this, m_logic->itmTrn().value(f(KvelItr::StoreNo)).toInt(),
            m_logic->itmTrn().value(f(KvelItr::InvTransNo)).toLongLong());
    });
}

void TItemForm::LayawayRowOpen()
{
    // The layaway table can be closed, so active() is asked first and isEmpty() only for an open
    // table.
    if (!m_logic->itmLay().active() || m_logic->itmLay().isEmpty())
        return;
    const LayawayLocator layaway = LayawayWindow();
    if (!layaway) {
        moduleNotAvailable();
        return;
    }
    Table& t = m_logic->itmLay();
    guarded([&] {
        layaway(this, t.value(f(KvelLyd::ControlNo)).toLongLong(), t.value(f(KvelLyd::StoreNo)).toInt(),
            t.value(f(KvelLyd::Completed)).toBool());
    });
}

void TItemForm::OrderRowOpen()
{
    if (!m_logic->itmPos().active() || m_logic->itmPos().isEmpty())
        return;
    Table& t = m_logic->itmPos();
    // Number and store are copied now, so they remain those of the chosen row whatever later calls
    // do to the cursor.
    const double number = t.value(f(KvelPod::PONumber)).toDouble();
    const int storeNo = t.value(f(KvelPod::StoreNo)).toInt();
    // An order window that is already open is brought forward, found by its caption, so this text
    // must match the one that window uses. The format 'f' with 0 decimals matters: 1234567 gives
    // "1234567", where the default would give "1.23457e+06".
    if (ActivateFormByCaption(tr("Purchase Order ") + QString::number(number, 'f', 0)))
        return;
    guarded([&] {
        // A line alone does not prove that its order exists, so this is checked before a window is
        // opened.
        if (!m_logic->purchaseOrderExists(number, storeNo)) {
            ShowInfo(tr("Can not locate the Order"));
            return;
        }
        const PurchaseOrderOpener opener = PurchaseOrderWindow();
        if (!opener) {
            moduleNotAvailable();
            return;
        }
        opener(this, number, storeNo);
    });
}

// ---- Opening -----------------------------------------------------------------------------------------

TItemForm* ShowItemForm(const QString& code, std::optional<int> storeNo)
{
    // The result is null without a main window or when the form could not be opened. It does not
    // tell whether the item was found: LocateItem's answer is dropped, and the form is returned
    // either way.
    auto* main = qobject_cast<TMainForm*>(MainForm());
    if (!main)
        return nullptr;
    auto* form = qobject_cast<TItemForm*>(main->openForm(FormKind::ItemForm));
    if (form)
        form->LocateItem(code, storeNo);
    return form;
}

void RegisterItemForm()
{
    // The factory runs when a form is asked for, not at registration, so rights and settings are
    // those in force at that moment.
    RegisterFormFactory(FormKind::ItemForm, [](QWidget*) -> QWidget* {
        TData& data = *Data();
        const ProgramSettings& s = Settings();
        auto logic = std::make_unique<ItemFileLogic>(data,
            ItemFileContext { .variant = ProgramVariant,
                .rights = ReadItemRights(*data.UsrFile),
                .userName = s.userName,
                .pictureDir = s.pictureDir });
        // Must come before the window is built, whose constructor already reads the item cursor
        // and shows the record. If opening throws, the unique_ptr frees the logic and no window is
        // created.
        logic->open();
        return new TItemForm(std::move(logic));
    });
}
