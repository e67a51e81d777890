// The value dialog of the sale lines' popup menu.
#include "TInputValueForm.h"

#include "Dialogs.h"
#include "FormUtils.h"
#include "SaleModel.h"
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("Kvel", text);
}
} // namespace

// Without a parent the dialog hangs on MainForm(), as both static input functions do. The lower
// bound is fixed at zero; maxValue is the highest amount accepted.
TInputValueForm::TInputValueForm(const QString& prompt, Currency maxValue, QWidget* parent)
    : QDialog(parent ? parent : MainForm())
    , m_maxValue(maxValue)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(int(ScaleToScreen(182)), int(ScaleToScreen(100)));
    auto* l = new QVBoxLayout(this);
    Label1 = new QLabel(prompt, this);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    cxCurrencyEdit1 = new QLineEdit(this);
    cxCurrencyEdit1->setAlignment(Qt::AlignRight);
    // The pattern limits the characters, not their order, so value() still has to judge the
    // number. No minus sign can be typed.
    cxCurrencyEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,$% ]*")), cxCurrencyEdit1));
    auto* buttons = new QHBoxLayout;
    BtnOK = new QPushButton(tr("OK"), this);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    l->addWidget(Label1);
    l->addWidget(cxCurrencyEdit1);
    l->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TInputValueForm::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Strips the marks the field lets through, so "$1,250.50" is parsed as "1250.50" and "12%" as 12.
// An empty field counts as zero, and both bounds are themselves accepted.
std::optional<Currency> TInputValueForm::value() const
{
    QString t = cxCurrencyEdit1->text().trimmed();
    t.remove(u'$').remove(u',').remove(u'%').remove(u' ');
    const std::optional<Currency> v = t.isEmpty() ? std::optional<Currency>(Currency()) : Currency::parse(t);
    if (!v || *v < Currency() || *v > m_maxValue)
        return std::nullopt;
    return v;
}

// OK ends here instead of in QDialog::accept, so a value out of bounds shows the allowed range and
// leaves the dialog open with the text intact.
void TInputValueForm::accept()
{
    if (!value()) {
        ShowMessage(SaleModel::ValueValidate({ .minValue = Currency(), .maxValue = m_maxValue }));
        return;
    }
    QDialog::accept();
}

std::optional<Currency> TInputValueForm::InputDiscountRate()
{
    // The rate is in percent: typing 15 answers 15, not 0.15.
    TInputValueForm form(tr("Enter desired discount for all items."), Currency::fromUnits(100));
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.value();
}

std::optional<Currency> TInputValueForm::InputDiscountAmount(Currency maxAmount)
{
    TInputValueForm form(tr("Enter desired amount of discount."), maxAmount);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    // The form outlives exec(), so its field can still be read; accept() has already checked the
    // same text.
    return form.value();
}
