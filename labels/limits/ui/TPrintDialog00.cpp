// "Select Report output".
#include "TPrintDialog00.h"

#include "LimitsDialogParts.h"
#include "WindowMessages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TPrintDialog00::TPrintDialog00(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("PrintDialog00"));
    SetupDialogLanguageAndColours(this);
    setWindowTitle(tr("Select Report output"));

    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setWordWrap(true);

    m_view = MakeDialogButton(tr("&View"), this);
    m_print = MakeDialogButton(tr("&Print"), this);
    m_cancel = MakeDialogButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_view);
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title, 1);
    layout->addLayout(buttons);
    setMinimumWidth(int(ScaleToScreen(320)));

    connect(m_view, &QPushButton::clicked, this, [this] { done(ModalResultView); });
    connect(m_print, &QPushButton::clicked, this, [this] { done(ModalResultPrint); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterAsTab(this);
}

TPrintDialog00::~TPrintDialog00() = default;

void TPrintDialog00::setUp(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    setFixedHeight(int(ScaleToScreen(PrintDialog00HeightAt96Dpi(title))));
    m_view->setFocus();
}

QChar TPrintDialog00::Execute(const QString& Title)
{
    setUp(Title);
    return ChoiceForModalResult(exec());
}
