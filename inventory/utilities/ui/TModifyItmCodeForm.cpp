// The "Modify Item Code" window.
#include "TModifyItmCodeForm.h"

#include "Dialogs.h"
#include "EnterAsTab.h"
#include "Exceptions.h"
#include "FormUtils.h"
#include "ProgramSettings.h"
#include "TMaskEdit.h"
#include "WorkEvents.h"
#include "WorkPacer.h"
#include "dUtils06.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets the user enter an old and a new item code and runs the rename while showing its progress.
// Each edit goes through VerifyItemCodes(), which decides whether OK is enabled; BtnOkClick() then
// asks for confirmation, swaps the buttons for the progress group and calls the renamer. Two flags
// govern the run: m_running keeps the window open and blocks a second start, and m_stopRequested
// is set by Stop, Escape or the close box and read by the progress callback.
constexpr const char* BarCaptions[] = {
    QT_TRANSLATE_NOOP("Kvel", "Transaction File:"),
    QT_TRANSLATE_NOOP("Kvel", "Purch. Order File:"),
    QT_TRANSLATE_NOOP("Kvel", "Layaway File:"),
    QT_TRANSLATE_NOOP("Kvel", "Sale Detail File:"),
};

// The longest item code.
constexpr int ItemCodeLength = 15;

} // namespace

TModifyItmCodeForm::TModifyItmCodeForm(const ItemUtilityContext& context, QWidget* parent)
    : QDialog(parent)
    , m_ctx(context)
    , m_renamer(*context.db)
{
    setObjectName(QStringLiteral("ModifyItmCodeForm"));
    // The language is selected before any text is made, because the captions below are translated
    // once, as they are built.
    if (m_ctx.selectLanguage && m_ctx.settings)
        m_ctx.selectLanguage(m_ctx.settings->language);
    setWindowTitle(tr("Modify Item Code"));

    m_itemGroup = new QGroupBox(tr("Item Information:"), this);
    auto* form = new QFormLayout(m_itemGroup);
    m_itemCode = new TMaskEdit(m_itemGroup);
    m_itemCode->setUpperCase(true);
    m_itemCode->setMaxValueLength(ItemCodeLength);
    m_newCode = new TMaskEdit(m_itemGroup);
    m_newCode->setUpperCase(true);
    m_newCode->setMaxValueLength(ItemCodeLength);
    m_description = new QLineEdit(m_itemGroup);
    m_description->setReadOnly(true);
    m_description->setFocusPolicy(Qt::NoFocus);
    form->addRow(tr("Item Code:"), m_itemCode);
    form->addRow(tr("New Code:"), m_newCode);
    form->addRow(tr("Item Description:"), m_description);

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    m_progressGroup = new QGroupBox(tr("Progress:"), this);
    auto* bars = new QFormLayout(m_progressGroup);
    // Bar i belongs to the RenameDetail of value i, since the progress callback indexes the array
    // by that value. BarCaptions must keep the same order.
    for (int i = 0; i < RenameDetailCount; ++i) {
        m_bars[size_t(i)] = new QProgressBar(m_progressGroup);
        m_bars[size_t(i)]->setRange(0, 100);
        m_bars[size_t(i)]->setValue(0);
        bars->addRow(QCoreApplication::translate("Kvel", BarCaptions[i]), m_bars[size_t(i)]);
    }
    m_stop = new QPushButton(tr("&Stop"), m_progressGroup);
    bars->addRow(QString(), m_stop);
    m_progressGroup->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_itemGroup);
    layout->addLayout(buttons);
    layout->addWidget(m_progressGroup);
    layout->addStretch();

    setMinimumWidth(int(ScaleToScreen(292)));
    resize(int(ScaleToScreen(292)), std::max(int(ScaleToScreen(135)), sizeHint().height()));
    if (m_ctx.settings && !m_ctx.settings->windowsColours)
        SetupScreenColors(this, m_ctx.settings->formBackground, m_ctx.settings->formText);
    InstallEnterAsTab(this);

    connect(m_itemCode, &TMaskEdit::valueChanged, this, [this] { VerifyItemCodes(); });
    connect(m_newCode, &TMaskEdit::valueChanged, this, [this] { VerifyItemCodes(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(m_cancel, &QPushButton::clicked, this, &TModifyItmCodeForm::reject);
    // A click only sets the flag; the rename ends when its next progress call sees it. Outside a
    // run the flag stays false.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_stopRequested = m_running; });
    // Sets the OK button and the description for the codes as they stand before the first edit.
    VerifyItemCodes();
}

TModifyItmCodeForm::~TModifyItmCodeForm() = default;

void TModifyItmCodeForm::VerifyItemCodes()
{
    try {
        const ItemCodeCheck check = m_renamer.verify(m_itemCode->value(), m_newCode->value());
        m_description->setText(check.description);
        m_ok->setEnabled(check.okEnabled);
    } catch (const Exception& e) {
        // A failed check leaves OK disabled, so codes that could not be verified cannot be
        // renamed.
        m_ok->setEnabled(false);
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
    }
}

void TModifyItmCodeForm::BtnOkClick()
{
    // The method is public and can be called without the button, so it checks for itself that the
    // codes were accepted and that no rename is under way.
    if (!m_ok->isEnabled() || m_running)
        return;
    if (ShowDialog(tr("Confirmation"), QStringLiteral("?"), tr("Above information is correct?"), tr("&Yes &No"))
        == QLatin1Char('N')) {
        // Answering No closes the whole window, not just the question.
        QDialog::reject();
        return;
    }
    // Set before events are handled again, so that a close request during the run becomes a stop.
    m_running = true;
    m_stopRequested = false;
    m_ok->hide();
    m_cancel->hide();
    m_progressGroup->show();
    m_itemGroup->setEnabled(false);
    resize(width(), int(ScaleToScreen(285)));
    m_stop->setFocus();

    QString failure;
    bool stopped = false;
    {
        // Declared before the rename's transaction, so that what waits runs after its end.
        WorkEvents events(this, WorkEvents::OtherWork::Waits);
        events.run();
        WorkPacer pacer;
        pacer.start();
        try {
            m_renamer.rename(m_itemCode->value(), m_newCode->value(), m_ctx.programVariant,
                             [&](RenameDetail detail, int percent) {
                                 m_bars[size_t(detail)]->setValue(percent);
                                 Q_EMIT barMoved(detail, percent);
                                 // Only this window takes the user's input meanwhile (its Stop button).
                                 pacer.pace(events, percent);
                                 // False makes the rename raise EAbort, caught below. A Stop click
                                 // handled during pace() therefore takes effect in this same call.
                                 return !m_stopRequested;
                             });
        } catch (const EAbort&) {
            // A stop is kept apart from a failure, so the user gets an information message instead
            // of an error.
            stopped = true;
        } catch (const Exception& e) {
            failure = e.message();
        }
    }
    if (stopped)
        ShowDialog(tr("Information"), QStringLiteral("I"), tr("Item Code not changed."), tr("&Ok"));
    else if (!failure.isEmpty())
        ShowDialog(tr("Error"), QStringLiteral("H"), failure + QLatin1Char('\r') + tr("Item Code not changed."),
                   tr("&Ok"));
    // Cleared before accept(), because closeEvent() refuses to close the window while it is set.
    m_running = false;
    // Sent after a stop or a failure as well as after a finished rename.
    BroadcastRefresh();
    // The window closes as accepted in all three cases, so the dialog's result does not tell
    // whether the code was changed.
    accept();
}

void TModifyItmCodeForm::reject()
{
    // Escape and the close box stop a running rename (undone); the window closes once it has ended.
    if (m_running)
        m_stopRequested = true;
    else
        QDialog::reject();
}

void TModifyItmCodeForm::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        m_stopRequested = true;
        // Ignoring the event keeps the window, its bars and the renamer alive until BtnOkClick()
        // has finished and closes it.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
