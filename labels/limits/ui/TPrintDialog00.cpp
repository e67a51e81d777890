// "Select Report output".
#include "TPrintDialog00.h"

#include "LimitsDialogParts.h"
#include "WindowMessages.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Shows a title and asks whether to view or print; with no boxes to check, limitsFit keeps its
// base answer of true. Execute sets the title, runs the modal loop and maps its result to a
// character.
TPrintDialog00::TPrintDialog00(QWidget* owner)
    : TLimitsDialog(QStringLiteral("PrintDialog00"), owner)
{
    setWindowTitle(tr("Select Report output"));

    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    // font() gives a copy to change, so it must be set back on the label.
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title, 1);
    layout->addLayout(makeButtonRow(OkButton::Without, ButtonsAlign::Centre));
    setMinimumWidth(int(ScaleToScreen(320)));

    InstallEnterAsTab(this);
}

TPrintDialog00::~TPrintDialog00() = default;

void TPrintDialog00::setUp(const QString& title)
{
    m_title->setText(title);
    // An empty title takes no room.
    m_title->setVisible(!title.isEmpty());
    setFixedHeight(int(ScaleToScreen(PrintDialog00HeightAt96Dpi(title))));
    viewButton()->setFocus();
}

QChar TPrintDialog00::Execute(const QString& Title)
{
    setUp(Title);
    return ChoiceForModalResult(exec());
}
