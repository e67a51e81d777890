// The purchase entry dialog.
#include "TItmTrnForm.h"

#include "EntryWidgets.h"
#include "WindowMessages.h"

#include <cmath>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The description box's length.
constexpr int DescriptionLength = 40;
constexpr int ReferenceLength = 15;

} // namespace

// The boxes start empty: PrepareEnter or PrepareRevise has to run before the window shows a
// purchase. Item code, description, amount and supplier name are disabled, as they only display
// what m_entry holds or works out.
TItmTrnForm::TItmTrnForm(TData& data, const ProgramSettings* settings, QWidget* parent)
    : QDialog(parent)
    , m_entry(data)
{
    setObjectName(QStringLiteral("ItmTrnForm"));
    setWindowTitle(tr("Enter Purchase"));
    auto* group = new QGroupBox(tr("Transaction Details"), this);
    auto* form = new QFormLayout(group);
    m_itemCode = new QLineEdit(group);
    m_itemCode->setEnabled(false);
    m_description = new QLineEdit(group);
    m_description->setMaxLength(DescriptionLength);
    m_description->setEnabled(false);
    m_date = new QLineEdit(group);
    m_reference = new QLineEdit(group);
    m_reference->setMaxLength(ReferenceLength);
    m_quantity = new EntryNumberBox(EntryNumberBox::Kind::Quantity, group);
    // Quantities are whole units, in step with the rounding to qint64 when the box is read.
    m_quantity->setDecimals(0);
    m_costLabel = new QLabel(tr("Unit Cost:"), group);
    m_price = new EntryNumberBox(EntryNumberBox::Kind::Money, group);
    m_amount = new EntryNumberBox(EntryNumberBox::Kind::Money, group);
    m_amount->setEnabled(false);
    m_supplier = new QComboBox(group);
    m_supplier->setEditable(true);
    // A supplier code typed by hand stays in the edit line and is not added to the list, which
    // holds just the codes m_entry supplied.
    m_supplier->setInsertPolicy(QComboBox::NoInsert);
    m_supplierName = new QLineEdit(group);
    m_supplierName->setEnabled(false);
    form->addRow(tr("Item Code:"), m_itemCode);
    form->addRow(tr("Description:"), m_description);
    form->addRow(tr("Date:"), m_date);
    form->addRow(tr("Reference:"), m_reference);
    form->addRow(tr("Quantity:"), m_quantity);
    form->addRow(m_costLabel, m_price);
    form->addRow(tr("Total Amount:"), m_amount);
    form->addRow(tr("Supplier:"), m_supplier);
    form->addRow(tr("Supplier Name:"), m_supplierName);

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
    setMinimumWidth(int(ScaleToScreen(360)));
    ApplyEntryLook(this, settings);

    connect(m_quantity, &QDoubleSpinBox::valueChanged, this, [this] { TrnQuantityChange(); });
    connect(m_price, &QDoubleSpinBox::valueChanged, this, [this] { TrnPriceChange(); });
    connect(m_supplier, &QComboBox::currentTextChanged, this, [this] { TrnSupplierChange(); });
    connect(m_post, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    // Cancel closes the window without reading the boxes or posting.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TItmTrnForm::~TItmTrnForm() = default;

void TItmTrnForm::PrepareEnter(Table& items)
{
    m_entry.enterPurchase(items);
    showValues();
}

// The boxes are filled whether or not the purchase could be taken out; the caller must look at the
// result before showing the window.
bool TItmTrnForm::PrepareRevise(Table& transaction)
{
    const bool removed = m_entry.revisePurchase(transaction);
    showValues();
    return removed;
}

int TItmTrnForm::EnterPurchase(Table& items)
{
    PrepareEnter(items);
    return exec();
}

int TItmTrnForm::RevisePurchase(Table& transaction)
{
    if (!PrepareRevise(transaction))
        return 0;
    // The removal's posting has refreshed the open windows after its commit.
    return exec();
}

// Copies m_entry into the boxes, the opposite of readValues.
void TItmTrnForm::showValues()
{
    // Setting a box fires its change handler, which would write back to m_entry halfway through
    // the fill. Without the flag, clearing the supplier list would pass an empty code to
    // setSupplier before m_entry.supplier() is read below.
    m_filling = true;
    setWindowTitle(m_entry.caption());
    m_costLabel->setText(m_entry.costCaption());
    m_itemCode->setText(m_entry.shownCode());
    m_description->setText(m_entry.description);
    m_date->setText(m_entry.dateText);
    m_reference->setText(m_entry.reference);
    m_quantity->setValue(double(m_entry.quantity));
    m_price->setMoney(m_entry.price);
    m_supplier->clear();
    m_supplier->addItems(m_entry.supplierCodes());
    m_supplier->setEditText(m_entry.supplier());
    m_supplierName->setText(m_entry.supplierName());
    m_amount->setMoney(m_entry.amount());
    m_filling = false;
}

// Description, date and reference have no change handlers, so their edits reach m_entry only here.
void TItmTrnForm::readValues()
{
    m_entry.description = m_description->text();
    m_entry.dateText = m_date->text();
    m_entry.reference = m_reference->text();
    // Rounds instead of cutting off, so a box value of 2.9999999 counts as 3.
    m_entry.quantity = qint64(std::llround(m_quantity->value()));
    m_entry.price = m_price->money();
    m_entry.setSupplier(m_supplier->currentText());
}

void TItmTrnForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Makes the amount agree with the boxes as they stand when the window appears.
void TItmTrnForm::FormActivate()
{
    readValues();
    m_entry.recompute();
    m_amount->setMoney(m_entry.amount());
}

void TItmTrnForm::TrnQuantityChange()
{
    // During a fill the values come from m_entry itself, and showValues sets the amount at its
    // end.
    if (m_filling)
        return;
    m_entry.quantity = qint64(std::llround(m_quantity->value()));
    m_entry.recompute();
    m_amount->setMoney(m_entry.amount());
}

void TItmTrnForm::TrnPriceChange()
{
    if (m_filling)
        return;
    m_entry.price = m_price->money();
    m_entry.recompute();
    m_amount->setMoney(m_entry.amount());
}

// Keeps the supplier code in capitals and shows the name that belongs to it.
void TItmTrnForm::TrnSupplierChange()
{
    if (m_filling)
        return;
    const QString upper = m_supplier->currentText().toUpper();
    if (upper != m_supplier->currentText()) {
        // Setting the text fires this handler again: typing "ab1" sets "AB1", and the nested call,
        // finding nothing left to change, looks up the name. This outer call must then stop, or
        // the work would be done twice.
        m_supplier->setEditText(upper);
        return;
    }
    m_entry.setSupplier(upper);
    m_supplierName->setText(m_entry.supplierName());
}

void TItmTrnForm::BtnSaveClick()
{
    // Reads everything once more, so that what is posted is what the window shows.
    readValues();
    const EntryPostResult result = m_entry.post(EntryPostingNotice(this));
    // The amount is shown again whatever the result, and any result but Posted leaves the window
    // open with the user's input.
    m_amount->setMoney(m_entry.amount());
    if (result == EntryPostResult::Posted)
        accept();
}
