// The transaction details dialog.
#include "TInvTranForm.h"

#include "EntryWidgets.h"
#include "TItmTrnForm.h"
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One row of the dialog. The name becomes the edit's object name, which field() later searches
// for, so renaming an entry here means changing its use in PrepareShow too.
struct ShownField {
    const char* name;
    const char* caption;
};

// The array order is the row order on screen. QT_TRANSLATE_NOOP only marks the captions for the
// translation tools; the constructor translates them with the same "TInvTranForm" context. The
// null caption marks the supplier row, whose label text depends on the transaction.
constexpr ShownField Fields[] = {
    {.name = "ItemCode", .caption = QT_TRANSLATE_NOOP("TInvTranForm", "Item Code:")},
    {.name = "Description", .caption = QT_TRANSLATE_NOOP("TInvTranForm", "Description:")},
    {.name = "TrnDate", .caption = QT_TRANSLATE_NOOP("TInvTranForm", "Date:")},
    {.name = "TrnReference", .caption = QT_TRANSLATE_NOOP("TInvTranForm", "Reference:")},
    {.name = "TrnSupplier", .caption = nullptr},
    {.name = "TrnQuantity", .caption = QT_TRANSLATE_NOOP("TInvTranForm", "Quantity:")},
    {.name = "TrnPrice", .caption = QT_TRANSLATE_NOOP("TInvTranForm", "Price:")},
    {.name = "TrnAmount", .caption = QT_TRANSLATE_NOOP("TInvTranForm", "Total Amount:")},
    {.name = "UserName", .caption = QT_TRANSLATE_NOOP("TInvTranForm", "Entered by:")},
    {.name = "InvTransNo", .caption = QT_TRANSLATE_NOOP("TInvTranForm", "Inv. Transaction #:")},
};

} // namespace

// Builds the window with empty fields; PrepareShow must run before there is anything to read or a
// button state that means something.
TInvTranForm::TInvTranForm(TData& data, const ProgramSettings* settings, QWidget* parent)
    : QDialog(parent)
    , m_data(data)
    , m_settings(settings)
    , m_details(data)
{
    setObjectName(QStringLiteral("InvTranForm"));
    setWindowTitle(tr("Inventory Transaction Details"));
    m_tranType = new QLabel(this);
    m_tranType->setObjectName(QStringLiteral("TranType"));
    m_tranType->setAlignment(Qt::AlignCenter);
    QFont bold = m_tranType->font();
    bold.setBold(true);
    m_tranType->setFont(bold);
    // A label normally lets its parent show through; with this it paints its own background from
    // its palette.
    m_tranType->setAutoFillBackground(true);

    auto* form = new QFormLayout;
    for (const ShownField& f : Fields) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setReadOnly(true);
        edit->setEnabled(false);
        // QLatin1String compares the characters, where a plain == on the two pointers would
        // compare addresses. These three rows hold figures, so they line up on the right.
        if (QLatin1String(f.name) == QLatin1String("TrnQuantity") || QLatin1String(f.name) == QLatin1String("TrnPrice")
            || QLatin1String(f.name) == QLatin1String("TrnAmount"))
            edit->setAlignment(Qt::AlignRight);
        if (f.caption) {
            form->addRow(QCoreApplication::translate("TInvTranForm", f.caption), edit);
        } else {
            // Kept in a member because PrepareShow sets its text for each transaction.
            m_supplierLabel = new QLabel(this);
            m_supplierLabel->setObjectName(QStringLiteral("SupplierLabel"));
            form->addRow(m_supplierLabel, edit);
        }
    }

    m_ok = new QPushButton(tr("OK"), this);
    m_invoice = new QPushButton(tr("&Invoice"), this);
    m_invoice->setObjectName(QStringLiteral("BtnInvoice"));
    m_revise = new QPushButton(tr("&Revise"), this);
    m_revise->setObjectName(QStringLiteral("BtnRevise"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_invoice);
    buttons->addWidget(m_revise);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tranType);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The height never falls below what the layout asks for: if the scaled height were 276 and the
    // size hint 300, the window would be 300 high.
    resize(int(ScaleToScreen(351)), std::max(int(ScaleToScreen(276)), sizeHint().height()));
    ApplyEntryLook(this, settings);

    // The default revision opens the purchase window on the row it is given. It uses this dialog's
    // data and settings, so it may run only while the dialog exists; setReviser replaces it.
    m_reviser = [this](QWidget* owner, Table& transaction) {
        TItmTrnForm form(m_data, m_settings, owner);
        form.RevisePurchase(transaction);
    };
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_invoice, &QPushButton::clicked, this, [this] { BtnInvoiceClick(); });
    connect(m_revise, &QPushButton::clicked, this, [this] { BtnReviseClick(); });
}

TInvTranForm::~TInvTranForm() = default;

// Gives null for a name that no edit carries. PrepareShow uses the result unchecked, so the names
// there must match those in Fields exactly.
QLineEdit* TInvTranForm::field(const char* objectName) const
{
    return findChild<QLineEdit*>(QString::fromLatin1(objectName));
}

void TInvTranForm::PrepareShow(int storeNo, qint64 invTransNo)
{
    // Loads the transaction first, since the texts below and the button states in FormActivate are
    // all taken from m_details.
    m_details.showTransaction(storeNo, invTransNo);
    const TransactionDetails::Shown& s = m_details.shown();
    m_tranType->setText(s.typeName);
    field("ItemCode")->setText(s.itemCode);
    field("Description")->setText(s.description);
    field("TrnDate")->setText(s.dateText);
    field("TrnReference")->setText(s.reference);
    m_supplierLabel->setText(s.supplierLabel);
    field("TrnSupplier")->setText(s.supplier);
    field("TrnQuantity")->setText(s.quantity);
    field("TrnPrice")->setText(s.price);
    field("TrnAmount")->setText(s.amount);
    field("UserName")->setText(s.userName);
    field("InvTransNo")->setText(s.invTransNo);
    FormActivate();
}

int TInvTranForm::ShowTransaction(int storeNo, qint64 invTransNo)
{
    PrepareShow(storeNo, invTransNo);
    return exec();
}

void TInvTranForm::FormActivate()
{
    m_invoice->setVisible(m_details.invoiceVisible());
    m_revise->setVisible(m_details.reviseVisible());
    m_revise->setEnabled(m_details.reviseEnabled());
}

// Checks reviseEnabled() again because this method is public and can be called without the button.
// When it is false the question is not asked.
void TInvTranForm::BtnReviseClick()
{
    if (!m_details.reviseEnabled() || !m_details.askRevision())
        return;
    QWidget* owner = parentWidget();
    // The dialog is hidden and accepted before the revision starts, so the purchase window is
    // owned by this dialog's parent and not by a hidden window. Neither call destroys the form:
    // exec() returns only after this handler does, so m_details and its row stay valid while
    // m_reviser runs.
    hide();
    accept();
    m_reviser(owner, m_details.trnFile());
}

void TInvTranForm::BtnInvoiceClick()
{
    // Closes only when openInvoice() reports success; otherwise the details stay on screen.
    if (m_details.openInvoice())
        accept();
}
