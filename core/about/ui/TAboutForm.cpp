// The about box.
#include "TAboutForm.h"

#include "LibraryWindows.h"
#include "MainFormModules.h"
#include "ProgramEditions.h"
#include "ProgramSettings.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the about box once and refreshes its texts whenever its window becomes active. The
// constructor creates the labels and the button, lays them out, applies the form colour and then
// calls FormActivate, so the texts are there before the first show. Later activations reach the
// same method through event(). Registration hands the main window's form factory a function that
// creates the box with that window as its owner.
TAboutForm::TAboutForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(tr("About KVEL"));
    setModal(true);

    auto* title = new QLabel(QStringLiteral("KVEL"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    title->setFont(big);
    auto* registered = new QLabel(tr("This product registered to:"), this);
    CompLabel = new QLabel(this);
    CompLabel->setObjectName(QStringLiteral("CompLabel"));
    QFont bold = CompLabel->font();
    bold.setBold(true);
    CompLabel->setFont(bold);
    VersionLabel = new QLabel(this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    lbBuild = new QLabel(this);
    lbBuild->setObjectName(QStringLiteral("lbBuild"));
    ProgramType = new QLabel(this);
    ProgramType->setObjectName(QStringLiteral("ProgramType"));
    BtnOk = new QPushButton(tr("OK"), this);
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* version = new QHBoxLayout;
    // Without spacing the two labels read as one number: "Version 4.15" and ".02" show as "Version
    // 4.15.02".
    version->setSpacing(0);
    version->addWidget(VersionLabel);
    version->addWidget(lbBuild);
    version->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(version);
    layout->addWidget(ProgramType);
    layout->addSpacing(12);
    layout->addWidget(registered);
    layout->addWidget(CompLabel);
    layout->addSpacing(12);
    layout->addWidget(BtnOk, 0, Qt::AlignRight);
    setMinimumWidth(360);

    // The form colour of the scheme; the labels keep their own colours.
    const ProgramSettings& settings = Settings();
    // With windowsColours set, the dialog keeps the palette it inherited.
    if (!settings.windowsColours) {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ColorFromTColor(settings.formBackground));
        setPalette(palette);
    }
    FormActivate();
}

void TAboutForm::FormActivate()
{
    CompLabel->setText(CompanyDisplayName);
    VersionLabel->setText(AboutVersionText());
    lbBuild->setText(AboutBuildText());
    // For other variants the label is left untouched, so it stays empty if no edition was set
    // before.
    if (AboutBoxShowsEdition(ProgramVariant))
        ProgramType->setText(ProgramEditionName(ProgramVariant));
}

bool TAboutForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    // The base class still gets the activation event, as QDialog and QWidget do their own handling
    // of it.
    return QDialog::event(event);
}

void RegisterAboutForm()
{
    RegisterFormFactory(FormKind::AboutForm, [](QWidget* mainForm) -> QWidget* { return new TAboutForm(mainForm); });
}
