// The limits dialogs' shared frame and button handlers.
#include "TLimitsDialog.h"

#include "LimitsDialogParts.h"

#include <QHBoxLayout>
#include <QPushButton>

// Gives the limits dialogs their button row and turns a press into the modal result that ends
// exec. OK, View and Print share one closing step that first asks limitsFit, which a dialog
// overrides to check its boxes. Language is set in this base constructor, so captions made by a
// derived constructor come out translated.
TLimitsDialog::TLimitsDialog(const QString& objectName, QWidget* owner)
    : QDialog(owner)
{
    setObjectName(objectName);
    SetupDialogLanguageAndColours(this);
}

TLimitsDialog::~TLimitsDialog() = default;

QHBoxLayout* TLimitsDialog::makeButtonRow(OkButton ok, ButtonsAlign align)
{
    if (ok == OkButton::With)
        m_ok = MakeDialogButton(tr("OK"), this);
    m_view = MakeDialogButton(tr("&View"), this);
    m_print = MakeDialogButton(tr("&Print"), this);
    m_cancel = MakeDialogButton(tr("Cancel"), this);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // m_ok stays null in a dialog without OK and is skipped.
    for (QPushButton* button : {m_ok, m_view, m_print, m_cancel})
        if (button)
            row->addWidget(button);
    // The stretch before the buttons pushes them right; a second one after them centres them.
    if (align == ButtonsAlign::Centre)
        row->addStretch();

    if (m_ok)
        connect(m_ok, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(m_view, &QPushButton::clicked, this, [this] { BtnViewClick(); });
    connect(m_print, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

void TLimitsDialog::BtnOkClick()
{
    closeWith(ModalResultOk);
}

void TLimitsDialog::BtnViewClick()
{
    closeWith(ModalResultView);
}

void TLimitsDialog::BtnPrintClick()
{
    closeWith(ModalResultPrint);
}

void TLimitsDialog::closeWith(int modalResult)
{
    // A refusal leaves exec running, so the user can correct the box.
    if (limitsFit())
        done(modalResult);
}
