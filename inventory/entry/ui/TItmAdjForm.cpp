// The adjustment entry dialog.
#include "TItmAdjForm.h"

#include "EntryWidgets.h"
#include "WindowMessages.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a box that only displays. Without focus it is skipped by Tab, so the keyboard moves
// through the boxes that can be edited, while setValue and setMoney still work from code.
EntryNumberBox* shownBox(EntryNumberBox::Kind kind, QWidget* parent)
{
    auto* box = new EntryNumberBox(kind, parent);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

// Builds the slot grid and ties the two editable columns to m_entry. The item code and description
// are disabled, as they only identify the item being adjusted.
TItmAdjForm::TItmAdjForm(TData& data, const ProgramSettings* settings, QWidget* parent)
    : QDialog(parent)
    , m_entry(data)
{
    using Kind = EntryNumberBox::Kind;
    setObjectName(QStringLiteral("ItmAdjForm"));
    setWindowTitle(tr("Enter Adjustment"));
    auto* group = new QGroupBox(tr("Transaction Details"), this);
    auto* head = new QFormLayout;
    m_itemCode = new QLineEdit(group);
    m_itemCode->setEnabled(false);
    m_description = new QLineEdit(group);
    m_description->setMaxLength(40);
    m_description->setEnabled(false);
    m_date = new QLineEdit(group);
    m_reference = new QLineEdit(group);
    m_reference->setMaxLength(15);
    head->addRow(tr("Item Code:"), m_itemCode);
    head->addRow(tr("Description:"), m_description);
    head->addRow(tr("Date:"), m_date);
    head->addRow(tr("Reference:"), m_reference);

    auto* grid = new QGridLayout;
    // The captions fill grid columns 1 to 6, since column 0 holds the slot numbers. Their order
    // must match the row array built for each slot below.
    const QStringList captions = {tr("Quantity:"), tr("Unit Cost:"), tr("Total Cost:"), tr("Adjusted Qty.:"),
        tr("Adj. Unit Cost:"), tr("Total Adj. Cost:")};
    for (int c = 0; c < captions.size(); ++c)
        grid->addWidget(new QLabel(captions.at(c), group), 0, c + 1);
    // Slot i sits in grid row i + 1, below the captions: slot 0 is labelled "1." in row 1 and slot
    // 4 is "5." in row 5, which leaves row 6 for the totals.
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("%1.").arg(i + 1), group), i + 1, 0);
        m_qty[size_t(i)] = shownBox(Kind::Quantity, group);
        m_cost[size_t(i)] = shownBox(Kind::Money, group);
        m_costTotal[size_t(i)] = shownBox(Kind::Money, group);
        m_adjQty[size_t(i)] = new EntryNumberBox(Kind::Quantity, group);
        m_adjCost[size_t(i)] = new EntryNumberBox(Kind::Money, group);
        m_adjCostTotal[size_t(i)] = shownBox(Kind::Money, group);
        const std::array<EntryNumberBox*, 6> row = {m_qty[size_t(i)], m_cost[size_t(i)], m_costTotal[size_t(i)],
            m_adjQty[size_t(i)], m_adjCost[size_t(i)], m_adjCostTotal[size_t(i)]};
        for (int c = 0; c < 6; ++c)
            grid->addWidget(row[size_t(c)], i + 1, c + 1);
        // A change by the user goes straight into the entry and then refreshes the totals. While
        // showValues fills the boxes the handler does nothing, as the entry is then the source of
        // the number.
        connect(m_adjQty[size_t(i)], &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            if (m_filling)
                return;
            m_entry.adjQty[size_t(i)] = v;
            CalculateAdjCost();
        });
        // The double carried by the signal is ignored and the box is asked for money(), so the
        // entry gets its cost as a money value.
        connect(m_adjCost[size_t(i)], &QDoubleSpinBox::valueChanged, this, [this, i] {
            if (m_filling)
                return;
            m_entry.adjCost[size_t(i)] = m_adjCost[size_t(i)]->money();
            CalculateAdjCost();
        });
    }
    m_totalQty = shownBox(Kind::Quantity, group);
    m_totalCost = shownBox(Kind::Money, group);
    m_adjTotalQty = shownBox(Kind::Quantity, group);
    m_adjTotalCost = shownBox(Kind::Money, group);
    // The totals stand under the columns they add up: 1 and 3 for the present quantity and cost, 4
    // and 6 for the adjusted ones. Unit costs, in columns 2 and 5, have no total.
    grid->addWidget(m_totalQty, 6, 1);
    grid->addWidget(m_totalCost, 6, 3);
    grid->addWidget(m_adjTotalQty, 6, 4);
    grid->addWidget(m_adjTotalCost, 6, 6);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(head);
    groupLayout->addLayout(grid);

    m_post = new QPushButton(tr("&Post"), this);
    m_post->setObjectName(QStringLiteral("BtnSave"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_post);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setMinimumWidth(int(ScaleToScreen(620)));
    ApplyEntryLook(this, settings);

    connect(m_post, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TItmAdjForm::~TItmAdjForm() = default;

// The entry must take the item first, because every text and number shown afterwards is read from
// it.
void TItmAdjForm::PrepareEnter(Table& items)
{
    m_entry.enterAdjustment(items);
    m_itemCode->setText(m_entry.shownCode());
    m_description->setText(m_entry.description);
    m_date->setText(m_entry.dateText);
    m_reference->setText(m_entry.reference);
    showValues();
}

int TItmAdjForm::EnterAdjustment(Table& items)
{
    PrepareEnter(items);
    return exec();
}

void TItmAdjForm::showValues()
{
    // Setting a spin box emits valueChanged. Without the flag the handlers would write the box's
    // value, rounded to its decimals, back into the entry and recalculate after each box.
    m_filling = true;
    for (int i = 0; i < 5; ++i) {
        m_qty[size_t(i)]->setValue(m_entry.current().qty[size_t(i)]);
        m_cost[size_t(i)]->setMoney(m_entry.current().cost[size_t(i)]);
        m_costTotal[size_t(i)]->setMoney(m_entry.costTotal(i));
        m_adjQty[size_t(i)]->setValue(m_entry.adjQty[size_t(i)]);
        m_adjCost[size_t(i)]->setMoney(m_entry.adjCost[size_t(i)]);
    }
    m_totalQty->setValue(m_entry.totalQty());
    m_totalCost->setMoney(m_entry.totalCost());
    m_filling = false;
    // The adjusted totals were left out of the fill and are worked out once here, when all slots
    // are in place.
    CalculateAdjCost();
}

// Reads from the entry and not from the boxes, so the entry must be updated before the call. The
// boxes written here have no change handlers, so this cannot call itself again.
void TItmAdjForm::CalculateAdjCost()
{
    for (int i = 0; i < 5; ++i)
        m_adjCostTotal[size_t(i)]->setMoney(m_entry.adjCostTotal(i));
    m_adjTotalQty->setValue(m_entry.adjTotalQty());
    m_adjTotalCost->setMoney(m_entry.adjTotalCost());
}

void TItmAdjForm::BtnSaveClick()
{
    // Date and reference have no change handlers and are copied only now; the quantities and costs
    // reached the entry as they were edited.
    m_entry.dateText = m_date->text();
    m_entry.reference = m_reference->text();
    const EntryPostResult result = m_entry.post(EntryPostingNotice(this));
    if (result == EntryPostResult::Posted)
        accept();
    else if (result == EntryPostResult::Conflict)
        showValues();
}
