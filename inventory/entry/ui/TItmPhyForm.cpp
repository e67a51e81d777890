// The physical count dialog.
#include "TItmPhyForm.h"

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

// Makes a box that only displays: it takes no typing and no focus, so Tab passes over it, but code
// can still set its value.
EntryNumberBox* shownBox(EntryNumberBox::Kind kind, QWidget* parent)
{
    auto* box = new EntryNumberBox(kind, parent);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

// Places the present stock, read-only, on the left and the count on the right. Only date,
// reference, counted quantity and counted unit cost can be changed.
TItmPhyForm::TItmPhyForm(TData& data, const ProgramSettings* settings, QWidget* parent)
    : QDialog(parent)
    , m_entry(data)
{
    using Kind = EntryNumberBox::Kind;
    setObjectName(QStringLiteral("ItmPhyForm"));
    setWindowTitle(tr("Enter Physical Inventory"));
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

    auto* inventory = new QGroupBox(tr("Inventory"), group);
    auto* grid = new QGridLayout(inventory);
    grid->addWidget(new QLabel(tr("Quantity:"), inventory), 0, 1);
    grid->addWidget(new QLabel(tr("Unit Cost:"), inventory), 0, 2);
    grid->addWidget(new QLabel(tr("Total Cost:"), inventory), 0, 3);
    // Slot i takes grid row i + 1 under the captions, so slot 0 is "1." in row 1 and slot 4 is
    // "5." in row 5. The totals follow in row 6.
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("%1.").arg(i + 1), inventory), i + 1, 0);
        m_qty[size_t(i)] = shownBox(Kind::Quantity, inventory);
        m_cost[size_t(i)] = shownBox(Kind::Money, inventory);
        m_costTotal[size_t(i)] = shownBox(Kind::Money, inventory);
        grid->addWidget(m_qty[size_t(i)], i + 1, 1);
        grid->addWidget(m_cost[size_t(i)], i + 1, 2);
        grid->addWidget(m_costTotal[size_t(i)], i + 1, 3);
    }
    m_totalQty = shownBox(Kind::Quantity, inventory);
    m_totalCost = shownBox(Kind::Money, inventory);
    // Column 2 stays empty in the totals row, because a sum of unit costs would say nothing.
    grid->addWidget(m_totalQty, 6, 1);
    grid->addWidget(m_totalCost, 6, 3);

    auto* counted = new QGroupBox(tr("Physical Inventory"), group);
    auto* countForm = new QFormLayout(counted);
    m_adjTotalQty = new EntryNumberBox(Kind::Quantity, counted);
    m_adjUnitCost = new EntryNumberBox(Kind::Money, counted);
    // The counted total is computed by the entry from the count, so it is shown and not typed.
    m_adjTotalCost = shownBox(Kind::Money, counted);
    countForm->addRow(tr("Quantity:"), m_adjTotalQty);
    countForm->addRow(tr("Unit Cost:"), m_adjUnitCost);
    countForm->addRow(tr("Total Cost:"), m_adjTotalCost);

    auto* columns = new QHBoxLayout;
    columns->addWidget(inventory);
    // Aligned to the top because this box has three rows beside the taller slot table; otherwise
    // the layout would stretch it to the same height.
    columns->addWidget(counted, 0, Qt::AlignTop);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(head);
    groupLayout->addLayout(columns);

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
    setMinimumWidth(int(ScaleToScreen(560)));
    ApplyEntryLook(this, settings);

    // Puts the user's count into the entry before CalculateTotal, which reads the entry and would
    // otherwise show the total of the previous number.
    connect(m_adjTotalQty, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_filling)
            return;
        m_entry.adjTotalQty = v;
        CalculateTotal();
    });
    // Takes the cost through money() instead of the signal's double, so the entry receives a money
    // value.
    connect(m_adjUnitCost, &QDoubleSpinBox::valueChanged, this, [this] {
        if (m_filling)
            return;
        m_entry.adjUnitCost = m_adjUnitCost->money();
        CalculateTotal();
    });
    connect(m_post, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TItmPhyForm::~TItmPhyForm() = default;

// Fills the whole window from the entry, which must have taken the item first. It can be called
// without exec(), leaving the dialog filled but not shown.
void TItmPhyForm::PrepareEnter(Table& items)
{
    m_entry.enterPhysicalCount(items);
    // The two editable boxes emit valueChanged when they are set. The flag keeps their handlers
    // from writing a value rounded to the box's decimals back into the entry, and from computing a
    // total while only one of the two is filled.
    m_filling = true;
    m_itemCode->setText(m_entry.shownCode());
    m_description->setText(m_entry.description);
    m_date->setText(m_entry.dateText);
    m_reference->setText(m_entry.reference);
    for (int i = 0; i < 5; ++i) {
        m_qty[size_t(i)]->setValue(m_entry.current().qty[size_t(i)]);
        m_cost[size_t(i)]->setMoney(m_entry.current().cost[size_t(i)]);
        m_costTotal[size_t(i)]->setMoney(m_entry.costTotal(i));
    }
    m_totalQty->setValue(m_entry.totalQty());
    m_totalCost->setMoney(m_entry.totalCost());
    m_adjTotalQty->setValue(m_entry.adjTotalQty);
    m_adjUnitCost->setMoney(m_entry.adjUnitCost);
    m_filling = false;
    // Needed because the handlers were silent during the fill, so nothing has set the counted
    // total yet.
    CalculateTotal();
}

int TItmPhyForm::EnterPhysicalCount(Table& items)
{
    PrepareEnter(items);
    return exec();
}

// The result box has no change handler, so setting it starts no further calculation.
void TItmPhyForm::CalculateTotal()
{
    m_adjTotalCost->setMoney(m_entry.adjTotalCost());
}

void TItmPhyForm::BtnSaveClick()
{
    // Date and reference are read only here, so text changed in them has no effect on the entry
    // until Post is pressed. Count and unit cost are already there through their handlers.
    m_entry.dateText = m_date->text();
    m_entry.reference = m_reference->text();
    // Only a posted count closes the dialog; with any other result it stays open with the user's
    // input.
    if (m_entry.post(EntryPostingNotice(this)) == EntryPostResult::Posted)
        accept();
}
