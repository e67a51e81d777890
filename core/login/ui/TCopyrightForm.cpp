// The log-in window: verification first, then the version, the notice and (in the variants with
// passwords) the user box.
#include "TCopyrightForm.h"

#include "DatabaseVerifier.h"
#include "Exceptions.h"
#include "Dialogs.h"
#include "LoginUsers.h"
#include "ProgramEditions.h"
#include "ProgramSettings.h"
#include "Schema.h"
#include "TData.h"
#include "WindowMessages.h"
#include "dUtils06.h"

#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Client size of the window as designed, and what it loses without the user box.
constexpr int DesignedWidth = 386;
constexpr int DesignedHeight = 342;
// Taken off the designed height before scaling, so the result shrinks with the screen's scale too.
constexpr int UserBoxHeight = 55;

const char* const NoticeEnglish
    = "This program is protected by copyright law and international treaties. Unauthorised reproduction or "
      "distribution of this program, or of any part of it, may result in severe civil and criminal penalties, "
      "and will be prosecuted to the maximum extent possible under the law.";
const char* const NoticeFrench
    = "Ce programme est protégé par les lois sur le droit d'auteur et par les traités internationaux. Toute "
      "reproduction ou distribution non autorisée de ce programme, ou d'une partie de celui-ci, peut entraîner "
      "de sévères sanctions civiles et pénales et fera l'objet de poursuites dans toute la mesure prévue par la loi.";

// The data module's table cursors by the names the verification knows them by.
TableComponents dataModuleTables(TData& data)
{
    // The array is built anew on every call, so a lookup gives the pointer the data module holds
    // at that moment. The data module is captured by reference and must outlive the returned
    // function.
    return [&data](std::string_view name) -> Table* {
        const struct {
            std::string_view name;
            Table* table;
        } tables[] = {
            { "VYRTrk", data.VYRTrk },
            { "CmpFile", data.CmpFile },
            { "DefFile", data.DefFile },
            { "UsrFile", data.UsrFile },
            { "TimFile", data.TimFile },
            { "StrFile", data.StrFile },
            { "CusFile", data.CusFile },
            { "ClbFile", data.ClbFile },
            { "VenFile", data.VenFile },
            { "SlbFile", data.SlbFile },
            { "ItmFile", data.ItmFile },
            { "IcTrn", data.IcTrn },
            { "IlbFile", data.IlbFile },
            { "CatFile", data.CatFile },
            { "DesFile", data.DesFile },
            { "LayFile", data.LayFile },
            { "LydFile", data.LydFile },
            { "CdtFile", data.CdtFile },
            { "RepFile", data.RepFile },
            { "RlbFile", data.RlbFile },
            { "SalFile", data.SalFile },
            { "SldFile", data.SldFile },
            { "PosFile", data.PosFile },
            { "PodFile", data.PodFile },
            { "InvFile", data.InvFile },
            { "IndFile", data.IndFile },
        };
        for (const auto& t : tables) {
            if (t.name == name)
                return t.table;
        }
        // An unknown name is answered with nullptr, as TableComponents promises for a component
        // the caller does not have.
        return nullptr;
    };
}

} // namespace

bool TCopyrightForm::UserBoxShown(int programVariant)
{
    // Variants 2 and 4 to 7 go without the box. The test names the exceptions, so a number above 7
    // would get the box.
    return programVariant != 2 && !(programVariant >= 4 && programVariant <= 7);
}

QString TCopyrightForm::EditionName(int programVariant)
{
    // A variant without an edition of its own is shown as the retail edition.
    const QString name = ProgramEditionName(programVariant);
    return name.isEmpty() ? ProgramEditionName(0) : name;
}

// Builds every widget but reads no user names: the users table may not exist until Execute has
// verified the database. The box decision is taken once here and steers the height, the focus and
// the check behind OK.
TCopyrightForm::TCopyrightForm(TData& data, int programVariant, QWidget* parent)
    : QDialog(parent)
    , m_data(data)
    , m_variant(programVariant)
    , m_userBox(UserBoxShown(programVariant))
{
    setObjectName(QStringLiteral("CopyrightForm"));
    setWindowTitle(tr("Login"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    auto* logo = new QLabel(QStringLiteral("KVEL"), this);
    logo->setObjectName(QStringLiteral("KVELLogo"));
    QFont logoFont = logo->font();
    logoFont.setPointSize(28);
    logoFont.setBold(true);
    logo->setFont(logoFont);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ImageIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    head->addWidget(icon);
    head->addWidget(logo);
    head->addStretch();

    auto* versionBox = new QVBoxLayout;
    auto* versionLine = new QHBoxLayout;
    VersionLabel = new QLabel(tr("Version 4.15"), this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    QFont versionFont = VersionLabel->font();
    versionFont.setBold(true);
    VersionLabel->setFont(versionFont);
    VersionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VersionLabel->setStyleSheet(QStringLiteral("color: white;"));
    // With a blur radius of 0 the shadow is a hard black copy of the text, 1.5 pixels right and
    // down, which keeps the white letters readable on a light background.
    auto* extrusion = new QGraphicsDropShadowEffect(VersionLabel);
    extrusion->setOffset(1.5, 1.5);
    extrusion->setBlurRadius(0);
    extrusion->setColor(Qt::black);
    VersionLabel->setGraphicsEffect(extrusion);
    lbBuild = new QLabel(QStringLiteral(".02"), this);
    lbBuild->setObjectName(QStringLiteral("lbBuild"));
    versionLine->addStretch();
    versionLine->addWidget(VersionLabel);
    versionLine->addWidget(lbBuild);
    ProgramType = new QLabel(EditionName(programVariant), this);
    ProgramType->setObjectName(QStringLiteral("ProgramType"));
    ProgramType->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    versionBox->addLayout(versionLine);
    versionBox->addWidget(ProgramType);
    head->addLayout(versionBox);
    layout->addLayout(head);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Language 2 gets the French notice, every other value the English one. The French literal has
    // accented letters, hence the decoding from UTF-8.
    Memo1->setPlainText(QString::fromUtf8(Settings().language == 2 ? NoticeFrench : NoticeEnglish));
    Memo1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // The only stretch in the main layout: the notice takes the height the other rows leave.
    layout->addWidget(Memo1, 1);

    cxGroupBox1 = new QGroupBox(this);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    auto* userBox = new QVBoxLayout(cxGroupBox1);
    auto* userLine = new QHBoxLayout;
    auto* userLabel = new QLabel(tr("User name:"), cxGroupBox1);
    UName = new QComboBox(cxGroupBox1);
    UName->setObjectName(QStringLiteral("UName"));
    // Only listed names can be chosen, so an empty current text means that nothing is selected.
    UName->setEditable(false);
    userLabel->setBuddy(UName);
    userLine->addWidget(userLabel);
    userLine->addWidget(UName, 1);
    auto* passwordLine = new QHBoxLayout;
    auto* passwordLabel = new QLabel(tr("Password:"), cxGroupBox1);
    Password = new QLineEdit(cxGroupBox1);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    // Character 42 is the asterisk, shown for each typed character.
    Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    Password->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    passwordLabel->setBuddy(Password);
    passwordLine->addWidget(passwordLabel);
    passwordLine->addWidget(Password, 1);
    userBox->addLayout(userLine);
    userBox->addLayout(passwordLine);
    layout->addWidget(cxGroupBox1);
    // The box is hidden rather than left out, so UName and Password are valid pointers in every
    // variant; Execute uses UName without a test.
    cxGroupBox1->setVisible(m_userBox);

    auto* buttons = new QHBoxLayout;
    BtnOk = new QPushButton(tr("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(tr("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    connect(BtnOk, &QPushButton::clicked, this, &TCopyrightForm::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TCopyrightForm::reject);

    SetupScreenColors(this, TColor(Settings().formBackground), TColor(-1));
    // Without the user box the height is 342 - 55 = 287 designed pixels, with it 342; the scaling
    // comes after the subtraction.
    setFixedSize(int(ScaleToScreen(DesignedWidth)), int(ScaleToScreen(DesignedHeight - (m_userBox ? 0 : UserBoxHeight))));
}

// Verifies first and shows the window only after success, because the user list is read from a
// table the verification may have to create. An exception of the verification or the list passes
// through to the caller.
int TCopyrightForm::Execute()
{
    DatabaseVerifier verifier(*m_data.dbKvel, dataModuleTables(m_data), m_variant);
    // Both callbacks must be set before Verify, which runs them while it opens the tables; set
    // later they would miss the moment.
    verifier.usersOpened = [](Table& usrFile) {
        usrFile.setGetTextHandler(QString::fromLatin1(KvelUsr::Password), &TData::UsrFilePasswordGetText);
        usrFile.setSetTextHandler(QString::fromLatin1(KvelUsr::Password), &TData::UsrFilePasswordSetText);
    };
    verifier.itemTransactionsOpened
        = [](Table& icTrn) { icTrn.setGetTextHandler(QString::fromLatin1(KvelItr::Code), &TData::NullAsEmptyGetText); };
    const bool verified = verifier.Verify();
    // Taken over before the result is looked at, so the company name is known even when the
    // verification read it and then refused to go on.
    if (verifier.companyNameRead())
        CompanyDisplayName = verifier.companyName();
    if (!verified)
        return ResultCancel;

    if (m_userBox) {
        // Emptied first so that a second Execute on the same window does not list the names twice.
        UName->clear();
        UName->addItems(LoginUserNames(*m_data.dbKvel));
    }
    // The last user is preselected regardless of case. A name that is not found gives index -1,
    // which leaves nothing selected, and OK then asks for a valid user.
    UName->setCurrentIndex(UName->findText(Settings().userName, Qt::MatchFixedString));
    return exec();
}

// The window is centred after the base class has handled the event, using the frame with its title
// bar and the screen area left free by task bars. The password gets the focus because the user is
// normally preselected.
void TCopyrightForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    if (m_userBox)
        Password->setFocus();
}

void TCopyrightForm::BtnOkClick()
{
    // The user list and the password live in the database: a failure there is shown, and the window
    // stays for another try or Cancel.
    try {
        // Exceptions must not escape from a slot into Qt's event loop, so they end here. EAbort
        // ends the attempt without a message; its handler has to stay ahead of the general one,
        // since handlers are tried in order.
        logIn();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
    }
}

void TCopyrightForm::logIn()
{
    if (m_userBox) {
        const QString userName = UName->currentText();
        // Without a selected name the database is not asked at all; LoginRefusal reports the empty
        // name before it looks at the password.
        const std::optional<QString> stored
            = userName.isEmpty() ? std::nullopt : StoredPassword(*m_data.dbKvel, userName);
        const QString refusal = LoginRefusal(userName, Password->text(), stored);
        // An empty text means accepted. On a refusal the function returns without calling done, so
        // the window stays open and the remembered user is unchanged.
        if (!refusal.isEmpty()) {
            ShowDialog(tr("Login"), QStringLiteral("H"), refusal, tr("&Ok"));
            if (userName.isEmpty()) {
                UName->setFocus();
            } else {
                Password->setFocus();
                // The rejected password is selected so that the next typing replaces it.
                Password->selectAll();
            }
            return;
        }
        // Stored only after the password was accepted; Execute preselects this name the next time.
        Settings().userName = userName;
    }
    // In variants without the box nothing was chosen, so the name already in the settings becomes
    // the current user.
    CurrentUserName = Settings().userName;
    // Puts the data module's users cursor on the current user. A missing or closed cursor is
    // skipped, and a name that is not found does not stop the log-in, as the result of locate is
    // not looked at.
    if (Table* usrFile = m_data.UsrFile; usrFile && usrFile->active())
        usrFile->locate(QString::fromLatin1(KvelUsr::UserName), { CurrentUserName }, { .caseInsensitive = true });
    done(ResultOk);
}

// Cancel, Escape and the close button all arrive here. The base class would end with
// QDialog::Rejected, which is 0 and neither of this window's results.
void TCopyrightForm::reject()
{
    done(ResultCancel);
}
