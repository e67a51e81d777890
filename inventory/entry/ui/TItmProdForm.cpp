// The production entry dialog.
#include "TItmProdForm.h"

#include "EntryWidgets.h"
#include "GuardedHandler.h"
#include "Schema.h"
#include "TDBNavigator.h"
#include "TableCursorSource.h"
#include "TableNavigatorTarget.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"
#include "dUtils06.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using namespace ProDataFields;

// Makes a right-aligned field for a computed figure. It cannot be typed in and takes no focus, so
// Tab goes past it.
QLineEdit* shownEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

// Ties the head fields, the grid of lines and the navigator to one entry object. The grid and the
// navigator both work on its ProData() table, so a line changed through either is the same line.
TItmProdForm::TItmProdForm(TData& data, const ProgramSettings* settings, QWidget* parent)
    : QDialog(parent)
    , m_entry(data)
{
    setObjectName(QStringLiteral("ItmProdForm"));
    setWindowTitle(QStringLiteral("Enter Production"));
    // The default print action is a replaceable function, so a caller can put another in its place
    // or clear it.
    printWindow = [](QWidget* window) { PrintActiveWindow(window); };

    auto* head = new QFormLayout;
    m_itemCode = new QLineEdit(this);
    m_itemCode->setEnabled(false);
    m_description = new QLineEdit(this);
    m_description->setMaxLength(40);
    m_description->setEnabled(false);
    m_date = new QLineEdit(this);
    m_reference = new QLineEdit(this);
    m_reference->setMaxLength(12);
    m_quantity = new EntryNumberBox(EntryNumberBox::Kind::Quantity, this);
    m_quantity->setObjectName(QStringLiteral("Quantity"));
    // Production is entered in whole units, so the box takes no decimals.
    m_quantity->setDecimals(0);
    m_unitCost = shownEdit(this);
    m_totalCost = shownEdit(this);
    head->addRow(QStringLiteral("Item Code:"), m_itemCode);
    head->addRow(QStringLiteral("Description:"), m_description);
    head->addRow(QStringLiteral("Date:"), m_date);
    head->addRow(QStringLiteral("Reference:"), m_reference);
    head->addRow(QStringLiteral("Production Qty.:"), m_quantity);
    head->addRow(QStringLiteral("Production Unit Cost:"), m_unitCost);
    head->addRow(QStringLiteral("Total Production Cost:"), m_totalCost);

    // Both sources point into tables owned by m_entry and must not outlive it; the destructor sees
    // to that.
    m_lineSource = new TableCursorSource(&m_entry.ProData(), this);
    m_itemList = new TableCursorSource(&m_entry.ItmFile(), this);
    // A cell may hold a Currency or its raw integer form. Both are brought to Currency before
    // formatting; reading the raw number as a plain amount would show the wrong scale.
    const auto money = [](const QVariant& v) {
        return EntryMoneyText(v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>()
                                                                             : Currency::fromRaw(v.toLongLong()));
    };
    // The list shows code, description and stock, but both its text and its key are the item's
    // code.
    auto itemLookup = std::make_shared<GridLookup>(GridLookup{
        .list = m_itemList,
        .textField = QString::fromLatin1(KvelItm::Code),
        .keyField = QString::fromLatin1(KvelItm::Code),
        .lineField = Item,
        .columns = {GridColumn{.field = KvelItm::Code, .caption = QStringLiteral("Code"), .width = 130},
            GridColumn{.field = KvelItm::Description1, .caption = QStringLiteral("Description"), .width = 330},
            GridColumn{.field = KvelItm::QtyOnHand, .caption = QStringLiteral("On Hand"), .type = FieldType::Double,
                .width = 100}},
        .dropDownWidth = int(ScaleToScreen(600)),
    });
    m_grid = new TdcxGrid(this);
    m_grid->setObjectName(QStringLiteral("ProGrid"));
    m_grid->setContextMenuPolicy(Qt::NoContextMenu);
    m_grid->setCellEditing(true);
    m_grid->setFooterVisible(true);
    // Code and Quantity are the only editable columns. Description and Total Cost cannot take
    // focus, so the cursor moves between the two that need input. Quantity and Total Cost are
    // summed in the footer, which footerText() reads.
    m_grid->setSource(m_lineSource,
        {GridColumn{.field = Code, .caption = QStringLiteral("Code"), .width = 130, .editable = true,
             .upperCase = true, .maxLength = 15, .lookup = itemLookup},
            GridColumn{.field = Description, .caption = QStringLiteral("Description"), .width = 220, .focusable = false},
            GridColumn{.field = Quantity, .caption = QStringLiteral("Quantity"), .type = FieldType::Int32, .width = 70,
                .summary = FooterSummary::Sum, .editable = true},
            GridColumn{.field = TotalCost, .caption = QStringLiteral("Total Cost"), .type = FieldType::Currency,
                .width = 100, .summary = FooterSummary::Sum, .focusable = false, .display = money}});
    m_grid->setMinimumHeight(int(ScaleToScreen(180)));
    // The entry is told when the user enters the grid, as the head fields come before the lines.
    connect(m_grid, &TdcxGrid::entered, this, [this] { Guarded([this] { m_entry.EnterLines(); }); });
    // The restart waits for the next pass of the event loop, so the call that asked for it can
    // finish before the line changes under it. With this form as the timer's context, a restart
    // still waiting is dropped if the form is destroyed.
    m_entry.onRestartLine = [this] {
        QTimer::singleShot(0, this, [this] { Guarded([this] { m_entry.RestartLine(); }); });
    };
    // Any change in the lines recalculates the costs, whether it came from the grid, the navigator
    // or the entry itself.
    connect(&m_entry.ProData(), &Table::dataChanged, this, [this] { SummaryAfterSummary(); });

    m_target = new TableNavigatorTarget(m_entry.ProData(), this);
    m_navigator = new TDBNavigator(this);
    m_navigator->setTarget(m_target);
    m_post = new QPushButton(QStringLiteral("Post Production"), this);
    m_post->setObjectName(QStringLiteral("BtnPost"));
    m_exit = new QPushButton(QStringLiteral("Close Window"), this);
    m_exit->setObjectName(QStringLiteral("BtnExit"));
    // In a dialog, Enter presses an auto-default button. Switched off here, so that Enter while
    // typing lines does not post the production or close the window.
    m_post->setAutoDefault(false);
    m_exit->setAutoDefault(false);
    auto* tools = new QHBoxLayout;
    tools->addWidget(m_navigator);
    tools->addStretch();
    tools->addWidget(m_post);
    tools->addWidget(m_exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_grid, 1);
    layout->addLayout(tools);
    setMinimumWidth(int(ScaleToScreen(560)));
    ApplyEntryLook(this, settings);

    auto* print = new QAction(this);
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    print->setShortcutContext(Qt::WindowShortcut);
    // The action is in no menu or toolbar; its shortcut works only because it is added to the
    // window.
    addAction(print);
    connect(print, &QAction::triggered, this, [this] { Action1Execute(); });

    connect(m_post, &QPushButton::clicked, this, [this] { BtnPostClick(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    // Fires when the user presses Enter or leaves the box, so the costs are not recalculated for
    // each digit typed.
    connect(m_quantity, &QAbstractSpinBox::editingFinished, this, [this] { QuantityExit(); });
}

TItmProdForm::~TItmProdForm()
{
    // The grid and its views of the lines go before the lines themselves.
    disconnect(&m_entry.ProData(), nullptr, this, nullptr);
    // Cleared so that the entry cannot ask a form that is being taken down for a new timer.
    m_entry.onRestartLine = {};
    // Qt would delete these children only in the base class destructor, after m_entry and its
    // tables are gone. They are deleted by hand for that reason, each view before what it reads:
    // the grid before its sources and the navigator before its target.
    delete m_grid;
    delete m_navigator;
    delete m_lineSource;
    delete m_itemList;
    delete m_target;
}

// Loads the item into the entry before anything is shown. The quantity box needs no fill guard
// here, because it is connected through editingFinished, which setValue does not emit.
void TItmProdForm::PrepareEnter(Table& items)
{
    m_entry.enterProduction(items);
    m_itemCode->setText(m_entry.shownCode());
    m_description->setText(m_entry.description);
    m_date->setText(m_entry.dateText);
    m_reference->setText(m_entry.reference);
    m_quantity->setValue(m_entry.quantity);
    showCosts();
}

int TItmProdForm::EnterProduction(Table& items)
{
    PrepareEnter(items);
    return exec();
}

void TItmProdForm::showCosts()
{
    m_unitCost->setText(EntryMoneyText(m_entry.unitCost(), 4));
    m_totalCost->setText(EntryMoneyText(m_entry.totalCost()));
}

// Calculates first and shows afterwards, since showCosts only reads what the entry holds. Runs
// after each change of the lines and after the quantity is entered.
void TItmProdForm::SummaryAfterSummary()
{
    Guarded([this] {
        m_entry.calculateUnitCost();
        showCosts();
    });
}

void TItmProdForm::QuantityExit()
{
    // The entry must have the new quantity before the unit cost is worked out again.
    m_entry.quantity = m_quantity->value();
    SummaryAfterSummary();
}

// Turns the field name into the grid's column index, so callers do not depend on the column order.
QString TItmProdForm::footerText(const QString& field) const
{
    return m_grid->footerText(m_grid->gridModel()->columnOf(field));
}

void TItmProdForm::BtnPostClick()
{
    Guarded([this] {
        m_entry.dateText = m_date->text();
        m_entry.reference = m_reference->text();
        // The quantity is copied again, because a direct call to this method does not pass through
        // editingFinished and the entry could still hold the older number.
        m_entry.quantity = m_quantity->value();
        const EntryPostResult result = m_entry.post(EntryPostingNotice(this));
        // The costs are shown again whatever the result, so the fields agree with the entry if the
        // dialog stays open.
        showCosts();
        if (result == EntryPostResult::Posted)
            accept();
    });
}

void TItmProdForm::BtnExitClick()
{
    reject();
}

void TItmProdForm::Action1Execute()
{
    Guarded([this] {
        // Calling an empty std::function throws, so a cleared print action is skipped.
        if (printWindow)
            printWindow(this);
    });
}
