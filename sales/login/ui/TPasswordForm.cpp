// The sales person's log-in window.
#include "TPasswordForm.h"

#include "EnterAsTab.h"
#include "ProgramSettings.h"
#include "Translation.h"
#include "WindowMessages.h"
#include "dUtils06.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The client area as designed, in pixels at 96 dots per inch.
constexpr int DesignedWidth = 232;
constexpr int DesignedHeight = 107;

} // namespace

// m_login is built on usrFile before the body runs, so the slots connected here can use it at
// once. The body builds the widgets and does not fill the user box; ExecuteSaleLogin does that at
// each showing.
TPasswordForm::TPasswordForm(Table& usrFile, QWidget* parent)
    : QDialog(parent)
    , m_login(usrFile)
{
    const QString language = LanguageForSetting(Settings().language);
    // This has to come before the first tr() below: each text is looked up once, when its widget
    // is made, and would stay in the old language after a later switch.
    if (CurrentLanguage() != language)
        SetupTranslation(language, CatalogueFolder(ProgramFolder));

    setObjectName(QStringLiteral("PasswordForm"));
    setWindowTitle(tr("Login"));
    setModal(true);
    // CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back the
    // bare title.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* grid = new QGridLayout;
    auto* userLabel = new QLabel(tr("User Name:"), this);
    UName = new QComboBox(this);
    UName->setObjectName(QStringLiteral("UName"));
    UName->setEditable(false);
    QFont bold = UName->font();
    bold.setBold(true);
    UName->setFont(bold);
    LName = new QLineEdit(this);
    LName->setObjectName(QStringLiteral("LName"));
    userLabel->setBuddy(UName);
    auto* passwordLabel = new QLabel(tr("Password:"), this);
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    Password->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    passwordLabel->setBuddy(Password);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(UName, 0, 1);
    // LName shares the grid cell of UName, so one of the two must be hidden; ExecuteSaleLogin
    // hides LName.
    grid->addWidget(LName, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(Password, 1, 1);

    BtnOK = new QPushButton(tr("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    // With autoDefault left on, QDialog would press a button on Enter while a text field has the
    // focus, which clashes with Enter moving to the next control.
    BtnOK->setAutoDefault(false);
    BtnCancel = new QPushButton(tr("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &TPasswordForm::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TPasswordForm::reject);
    // activated comes from a choice by the user, not from setCurrentIndex, so filling the box in
    // code does not call chooseUser.
    connect(UName, &QComboBox::activated, this, &TPasswordForm::UNameChange);
    // Enter moves to the next control, OK included; Escape is Cancel (QDialog's reject).
    InstallEnterAsTab(this);

    if (!Settings().windowsColours)
        SetupScreenColors(this, TColor(Settings().formBackground), TColor(Settings().formText));
    setFixedSize(int(ScaleToScreen(DesignedWidth)), int(ScaleToScreen(DesignedHeight)));
}

int TPasswordForm::ExecuteSaleLogin()
{
    LName->hide();
    UName->clear();
    UName->addItems(m_login.userNames());
    // findText ignores case here and gives -1 for a name that is not in the list, which leaves the
    // box without a selection.
    UName->setCurrentIndex(UName->findText(m_login.activeUser(), Qt::MatchFixedString));
    setWindowTitle(tr("Sale Login"));
    Password->setFocus();
    return exec();
}

void TPasswordForm::UNameChange(int index)
{
    if (index >= 0)
        m_login.chooseUser(UName->itemText(index));
}

// A refused log-in keeps the window open with the chosen user in place; an accepted one closes
// m_login before done() ends exec().
void TPasswordForm::BtnOKClick()
{
    if (!m_login.accept(UName->currentText(), Password->text())) {
        Password->setFocus();
        return;
    }
    m_login.close();
    done(SaleLoginAccepted);
}

// Replaces QDialog's own reject so that exec() returns SaleLoginCancelled and m_login is closed on
// this way out too.
void TPasswordForm::reject()
{
    m_login.close();
    done(SaleLoginCancelled);
}
