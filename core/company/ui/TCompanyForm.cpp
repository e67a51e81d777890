// The company window.
#include "TCompanyForm.h"

#include "CompanyProfile.h"
#include "Dialogs.h"
#include "EnterAsTab.h"
#include "FormUtils.h"
#include "MainFormModules.h"
#include "PageTabs.h"
#include "ProgramSettings.h"
#include "RecordBinder.h"
#include "SaveQuestion.h"
#include "Schema.h"
#include "StoreList.h"
#include "TDBNavigator.h"
#include "TData.h"
#include "TDataStyle.h"
#include "TEZLabel.h"
#include "TMaskEdit.h"
#include "TableCursorSource.h"
#include "TdcxGrid.h"
#include "WindowMessages.h"
#include "dUtils06.h"
#include "GuardedHandler.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// In edit mask notation 9 is an optional digit and 0 a required one, so the store mask wants the
// last seven digits and the company mask none. The middle part, 0, leaves the punctuation out of
// the value: (514) 555-0123 becomes 5145550123.
const QString CompanyTelephoneMask = QStringLiteral("!\\(999\\) 999-9999;0; ");
const QString StoreTelephoneMask = QStringLiteral("!\\(999\\) 000-0000;0; ");

QString field(const char* name)
{
    return QString::fromLatin1(name);
}

// The button is made without a caption, which retranslateUi sets. With autoDefault off, Enter does
// not press a focused button when the window sits in a dialog.
QPushButton* button(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setAutoDefault(false);
    return b;
}

// A store number box: at most two digits, 0 to 99.
QLineEdit* storeNumberBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    // The validator alone would take a longer text with leading zeros, such as 007, since its
    // value is in range. An empty box is still possible here; for a store, StoreList refuses it at
    // the save.
    box->setMaxLength(2);
    box->setValidator(new QIntValidator(0, 99, box));
    return box;
}

} // namespace

// Builds the window around two record editors, one for the company and one for the current store.
// The binders join the boxes to the editors, CompanyProfile and StoreList check and save, and
// their signals come back here to move the focus, the heading and the logo. The order matters:
// models first, then binders, then the pages that bind to them, then the first load, and last the
// captions and colours, which need every widget in place.
TCompanyForm::TCompanyForm(TData& data, QWidget* parent)
    : QWidget(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("TCompanyForm"));
    Table& cmpFile = *data.CmpFile;
    // The cursor is shared with the rest of the program and may already be open, so it is opened
    // only when needed. The company is read from the first record of its table.
    if (!cmpFile.active())
        cmpFile.open();
    cmpFile.first();
    m_company = std::make_unique<CompanyProfile>(cmpFile);
    m_stores = std::make_unique<StoreList>(*data.dbKvel);
    // The binders must exist before the pages are built, because buildCompanyPage and
    // buildStoresPage bind their boxes as they make them.
    m_companyBinder = std::make_unique<RecordBinder>(m_company->editor());
    m_storeBinder = std::make_unique<RecordBinder>(m_stores->editor());
    // Each save runs this check first and stops when it returns false, so a value still being
    // typed in a box is settled before the record is checked and written.
    m_company->setInputCheck([this] { return m_companyBinder->commitPending(); });
    m_stores->setInputCheck([this] { return m_storeBinder->commitPending(); });
    m_stores->setRefreshNotifier(BroadcastRefresh);
    // The active user is the current record of the users table.
    if (Table* users = data.UsrFile; users && users->active() && !users->isEmpty())
        m_stores->setDeleteRight(users->value(QString::fromLatin1(KvelUsr::SetCompany)).toBool());

    auto* layout = new QVBoxLayout(this);
    m_cmpName = new TEZLabel(this);
    m_cmpName->setObjectName(QStringLiteral("CmpName"));
    QFont headingFont(QStringLiteral("Arial"));
    headingFont.setBold(true);
    m_cmpName->setFont(headingFont);
    m_cmpName->setAStyle3D(T3DEffect::Raised3d);
    m_cmpName->setAShadeRightBottom(Qt::black);
    m_cmpName->setAHShadeOffSet(3);
    m_cmpName->setAVShadeOffSet(1);
    m_cmpName->setAFitType(TFitType::BestFitBoth);
    m_cmpName->setTransparent(false);
    // The label has to paint its own background: applyColours gives it the highlight colour, and
    // without the fill the white name would stand on the form's colour.
    m_cmpName->setAutoFillBackground(true);
    m_cmpName->setAlignment(Qt::AlignCenter);
    m_cmpName->setFixedHeight(int(ScaleToScreen(44)));
    layout->addWidget(m_cmpName);

    m_pages = new QTabWidget(this);
    // The tabs start without captions. retranslateUi names them by position, 0 for the company and
    // 1 for the stores, so a change of order here must be made there too.
    m_pages->addTab(buildCompanyPage(), QString());
    m_pages->addTab(buildStoresPage(), QString());
    layout->addWidget(m_pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = button(this);
    m_apply = button(this);
    m_cancel = button(this);
    m_help = button(this);
    for (QPushButton* b : {m_ok, m_apply, m_cancel, m_help})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TCompanyForm::BtnOkClick);
    connect(m_apply, &QPushButton::clicked, this, &TCompanyForm::BtnApplyClick);
    connect(m_cancel, &QPushButton::clicked, this, &TCompanyForm::BtnCancelClick);
    connect(m_help, &QPushButton::clicked, this, [] { ShowHelpContext(7000); });

    // A refused save names the field at fault; the binder finds its box and focusEditor brings up
    // the page it is on. The stores page is wired the same way below.
    connect(m_company.get(), &CompanyProfile::focusRequested, this,
            [this](const QString& f) { focusEditor(companyEditor(f)); });
    connect(m_stores.get(), &StoreList::focusRequested, this, [this](const QString& f) { focusEditor(storeEditor(f)); });
    connect(m_company.get(), &CompanyProfile::saved, this, [this] {
        showHeading();
        // The main window's status bar shows the company name too.
        if (QWidget* main = MainForm())
            PostWindowMessage(main, WM_RETRANSLATE);
    });
    // The logo has no bound box, so the binder does not show it. It is redrawn when the editor's
    // values change as a whole and, with the handler below, when the logo field alone changes.
    connect(&m_company->editor(), &RecordEditor::valuesChanged, this, &TCompanyForm::showLogo);
    connect(&m_company->editor(), &RecordEditor::valueChanged, this, [this](const QString& f) {
        if (f.compare(field(KvelCmp::CompanyLogo), Qt::CaseInsensitive) == 0)
            showLogo();
    });

    // Loading comes after both pages are built, since only boxes that are already bound can
    // receive values.
    m_companyBinder->load();
    m_storeBinder->load();
    m_pages->setCurrentIndex(0);
    InstallEnterAsTab(this, {m_storesGrid});
    retranslateUi();
    applyColours();
    showLogo();
    resize(int(ScaleToScreen(780)), int(ScaleToScreen(580)));
}

TCompanyForm::~TCompanyForm() = default;

// Makes the tax, logo and information boxes, then binds each input to its company field. Labels
// and group titles stay blank here, because retranslateUi owns every text and can run again when
// the language changes.
QWidget* TCompanyForm::buildCompanyPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    layout->addLayout(left, 2);

    m_taxBox = new QGroupBox(page);
    auto* tax = new QFormLayout(m_taxBox);
    m_fedRateLabel = new QLabel(m_taxBox);
    m_provRateLabel = new QLabel(m_taxBox);
    m_gstNumberLabel = new QLabel(m_taxBox);
    m_pstNumberLabel = new QLabel(m_taxBox);
    m_fedRate = new QLineEdit(m_taxBox);
    m_provRate = new QLineEdit(m_taxBox);
    m_gstNumber = new QLineEdit(m_taxBox);
    m_pstNumber = new QLineEdit(m_taxBox);
    m_gstPstTaxable = new QCheckBox(m_taxBox);
    // Rates and tax numbers are short: the address column gets the room.
    for (QLineEdit* box : {m_fedRate, m_provRate})
        box->setMaximumWidth(int(ScaleToScreen(70)));
    for (QLineEdit* box : {m_gstNumber, m_pstNumber})
        box->setMaximumWidth(int(ScaleToScreen(130)));
    tax->addRow(m_fedRateLabel, m_fedRate);
    tax->addRow(m_provRateLabel, m_provRate);
    tax->addRow(m_gstNumberLabel, m_gstNumber);
    tax->addRow(m_pstNumberLabel, m_pstNumber);
    tax->addRow(m_gstPstTaxable); // across the box: the French caption is long
    left->addWidget(m_taxBox);

    m_logoBox = new QGroupBox(page);
    auto* logo = new QVBoxLayout(m_logoBox);
    m_logo = new QLabel(m_logoBox);
    m_logo->setObjectName(QStringLiteral("CompanyLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setMinimumSize(int(ScaleToScreen(160)), int(ScaleToScreen(100)));
    m_logo->setFrameShape(QFrame::StyledPanel);
    logo->addWidget(m_logo, 1);
    auto* logoButtons = new QHBoxLayout;
    m_loadLogo = button(m_logoBox);
    m_pasteLogo = button(m_logoBox);
    m_clearLogo = button(m_logoBox);
    for (QPushButton* b : {m_loadLogo, m_pasteLogo, m_clearLogo})
        logoButtons->addWidget(b);
    logo->addLayout(logoButtons);
    connect(m_loadLogo, &QPushButton::clicked, this, &TCompanyForm::LoadLogoClick);
    connect(m_pasteLogo, &QPushButton::clicked, this, &TCompanyForm::PasteLogoClick);
    connect(m_clearLogo, &QPushButton::clicked, this, &TCompanyForm::ClearLogoClick);
    left->addWidget(m_logoBox, 1);

    m_infoBox = new QGroupBox(page);
    auto* info = new QFormLayout(m_infoBox);
    m_nameLabel = new QLabel(m_infoBox);
    m_locationLabel = new QLabel(m_infoBox);
    m_addressLabel = new QLabel(m_infoBox);
    m_cityLabel = new QLabel(m_infoBox);
    m_provinceLabel = new QLabel(m_infoBox);
    m_postCodeLabel = new QLabel(m_infoBox);
    m_emailLabel = new QLabel(m_infoBox);
    m_telephoneLabel = new QLabel(m_infoBox);
    m_faxLabel = new QLabel(m_infoBox);
    m_cellLabel = new QLabel(m_infoBox);
    m_storeNoLabel = new QLabel(m_infoBox);
    m_companyName = new QLineEdit(m_infoBox);
    m_location = new QLineEdit(m_infoBox);
    m_address1 = new QLineEdit(m_infoBox);
    m_address2 = new QLineEdit(m_infoBox);
    m_city = new QLineEdit(m_infoBox);
    m_province = new QLineEdit(m_infoBox);
    m_postCode = new QLineEdit(m_infoBox);
    m_email = new QLineEdit(m_infoBox);
    m_telephone = new TMaskEdit(m_infoBox);
    m_fax = new TMaskEdit(m_infoBox);
    m_cell = new TMaskEdit(m_infoBox);
    for (TMaskEdit* phone : {m_telephone, m_fax, m_cell})
        phone->setEditMask(CompanyTelephoneMask);
    m_storeNo = storeNumberBox(m_infoBox);
    info->addRow(m_nameLabel, m_companyName);
    info->addRow(m_locationLabel, m_location);
    info->addRow(m_addressLabel, m_address1);
    info->addRow(QString(), m_address2);
    info->addRow(m_cityLabel, m_city);
    info->addRow(m_provinceLabel, m_province);
    info->addRow(m_postCodeLabel, m_postCode);
    info->addRow(m_emailLabel, m_email);
    info->addRow(m_telephoneLabel, m_telephone);
    info->addRow(m_faxLabel, m_fax);
    info->addRow(m_cellLabel, m_cell);
    info->addRow(m_storeNoLabel, m_storeNo);
    layout->addWidget(m_infoBox, 3);

    // Every text box takes what its field holds.
    const TableDictionary& dict = m_company->editor().table().dictionary();
    // Pairs each plain text box with its field, so that one loop sets both the length limit and
    // the binding. A new text field needs its box made above, a line in this list and a caption in
    // retranslateUi.
    const QList<std::pair<QLineEdit*, const char*>> texts {{m_gstNumber, KvelCmp::GSTNumber},
        {m_pstNumber, KvelCmp::PSTNumber}, {m_companyName, KvelCmp::CompanyName}, {m_location, KvelCmp::Location},
        {m_address1, KvelCmp::Address1}, {m_address2, KvelCmp::Address2}, {m_city, KvelCmp::City},
        {m_province, KvelCmp::Province}, {m_postCode, KvelCmp::PostCode}, {m_email, KvelCmp::Email}};
    for (const auto& [box, name] : texts) {
        // A field size of 30 stops the typing at 30 characters, before a save could meet a longer
        // text. A field the dictionary does not have leaves the box at its default length.
        if (const FieldDef* def = dict.field(field(name)))
            box->setMaxLength(def->size);
        m_companyBinder->bind(box, field(name));
    }
    // These are bound without a length from the dictionary: the masks shape the three telephone
    // numbers and storeNumberBox has already limited the store number.
    m_companyBinder->bind(m_fedRate, field(KvelCmp::FedTaxRate));
    m_companyBinder->bind(m_provRate, field(KvelCmp::ProvTaxRate));
    m_companyBinder->bind(m_gstPstTaxable, field(KvelCmp::GSTPSTTaxable));
    m_companyBinder->bind(m_telephone, field(KvelCmp::Telephone));
    m_companyBinder->bind(m_fax, field(KvelCmp::FaxNumber));
    m_companyBinder->bind(m_cell, field(KvelCmp::CellNumber));
    m_companyBinder->bind(m_storeNo, field(KvelCmp::StoreNo));
    return page;
}

// The navigator, the grid and the boxes all work on the one cursor in m_stores. Choosing another
// row or pressing a navigator button therefore goes through the same save of the store being
// typed, and the boxes follow the editor through m_storeBinder.
QWidget* TCompanyForm::buildStoresPage()
{
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    m_navigator = new TDBNavigator(page);
    m_navigator->setTarget(m_stores.get());
    layout->addWidget(m_navigator, 0, Qt::AlignLeft);

    auto* row = new QHBoxLayout;
    layout->addLayout(row, 1);
    auto* form = new QFormLayout;
    row->addLayout(form, 3);
    m_strNoLabel = new QLabel(page);
    m_strNameLabel = new QLabel(page);
    m_strIpLabel = new QLabel(page);
    m_strNotesLabel = new QLabel(page);
    m_strPriceLabel = new QLabel(page);
    m_strPasswordLabel = new QLabel(page);
    m_strTelephoneLabel = new QLabel(page);
    m_strNo = storeNumberBox(page);
    m_strName = new QLineEdit(page);
    m_strIp = new QLineEdit(page);
    m_strNotes = new QPlainTextEdit(page);
    // A plain text editor normally takes Tab as a character; without this the keyboard could not
    // leave the notes with it.
    m_strNotes->setTabChangesFocus(true);
    m_strPriceCode = new QComboBox(page);
    // Four blank items hold the places for the price names. retranslateUi only changes the text of
    // existing items, so their number here must match its list.
    m_strPriceCode->addItems({QString(), QString(), QString(), QString()});
    m_strPassword = new QLineEdit(page);
    m_strPassword->setEchoMode(QLineEdit::Password);
    m_strTelephone = new TMaskEdit(page);
    m_strTelephone->setEditMask(StoreTelephoneMask);
    // The lengths are set here and the bindings made at the end of the page. The number box and
    // the telephone box are limited by their own validator and mask.
    const TableDictionary& dict = m_stores->table().dictionary();
    for (const auto& [box, name] : QList<std::pair<QLineEdit*, const char*>> {
             {m_strName, KvelStr::StoreName}, {m_strIp, KvelStr::StoreIP}, {m_strPassword, KvelStr::Password}})
        if (const FieldDef* def = dict.field(field(name)))
            box->setMaxLength(def->size);
    form->addRow(m_strNoLabel, m_strNo);
    form->addRow(m_strNameLabel, m_strName);
    form->addRow(m_strIpLabel, m_strIp);
    form->addRow(m_strTelephoneLabel, m_strTelephone);
    form->addRow(m_strPriceLabel, m_strPriceCode);
    form->addRow(m_strPasswordLabel, m_strPassword);
    form->addRow(m_strNotesLabel, m_strNotes);
    // Enter and Tab go down the boxes as they are shown.
    QWidget* previous = m_strNo;
    // Qt's default order is the order of creation, in which the notes come before the telephone.
    // The chain replaces it pair by pair: number to name, name to IP, IP to telephone, and so on
    // to the notes.
    for (QWidget* next : std::initializer_list<QWidget*> {m_strName, m_strIp, m_strTelephone, m_strPriceCode, m_strPassword, m_strNotes}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }

    m_storesGrid = new TdcxGrid(page);
    m_storesGrid->setObjectName(QStringLiteral("StoresGrid"));
    m_storesSource = new TableCursorSource(&m_stores->table(), this);
    // Column 0 is the number and column 1 the name; retranslateUi sets their captions by these
    // positions.
    m_storesGrid->setSource(m_storesSource,
        {{.field = field(KvelStr::StoreNo), .caption = QString(), .type = FieldType::Int16, .width = 70},
            {.field = field(KvelStr::StoreName), .caption = QString(), .width = 180}});
    row->addWidget(m_storesGrid, 2);

    auto* exchange = new QHBoxLayout;
    m_export = button(page);
    m_import = button(page);
    exchange->addWidget(m_export);
    exchange->addWidget(m_import);
    exchange->addStretch(1);
    layout->addLayout(exchange);
    connect(m_export, &QPushButton::clicked, this, &TCompanyForm::BtnExportClick);
    connect(m_import, &QPushButton::clicked, this, &TCompanyForm::BtnImportClick);

    m_storeBinder->bind(m_strNo, field(KvelStr::StoreNo));
    m_storeBinder->bind(m_strName, field(KvelStr::StoreName));
    m_storeBinder->bind(m_strIp, field(KvelStr::StoreIP));
    m_storeBinder->bind(m_strNotes, field(KvelStr::StoreNotes));
    m_storeBinder->bind(m_strPriceCode, field(KvelStr::PriceCode));
    m_storeBinder->bind(m_strPassword, field(KvelStr::Password));
    m_storeBinder->bind(m_strTelephone, field(KvelStr::Telephone));
    return page;
}

// Sets every caption in the current language. It runs once from the constructor and again on each
// WM_RETRANSLATE, so it must only change texts and never create widgets or touch what was typed.
void TCompanyForm::retranslateUi()
{
    setWindowTitle(tr("Company Profile"));
    m_pages->setTabText(0, tr("Company Profile"));
    m_pages->setTabText(1, tr("Store Locations"));
    m_taxBox->setTitle(tr("Tax Details"));
    m_fedRateLabel->setText(tr("Goods & Services Tax Rate:"));
    m_provRateLabel->setText(tr("Provincial Sales Tax Rate:"));
    m_gstNumberLabel->setText(tr("GST Tax Number:"));
    m_pstNumberLabel->setText(tr("PST Tax Number:"));
    m_gstPstTaxable->setText(tr("GST Amount is PST Taxable"));
    m_infoBox->setTitle(tr("Company Information"));
    m_nameLabel->setText(tr("Company Name:"));
    m_locationLabel->setText(tr("Store Location:"));
    m_addressLabel->setText(tr("Address:"));
    m_cityLabel->setText(tr("City:"));
    m_provinceLabel->setText(tr("Province/State:"));
    m_postCodeLabel->setText(tr("Postal/Zip Code:"));
    m_emailLabel->setText(tr("Email Address:"));
    m_telephoneLabel->setText(tr("Telephone:"));
    m_faxLabel->setText(tr("Fax Number:"));
    m_cellLabel->setText(tr("Cell Number:"));
    m_storeNoLabel->setText(tr("Store No:"));
    m_logoBox->setTitle(tr("Company Logo"));
    m_loadLogo->setText(tr("&Load..."));
    m_pasteLogo->setText(tr("&Paste"));
    m_clearLogo->setText(tr("C&lear"));

    m_strNoLabel->setText(tr("Store No:"));
    m_strNo->setToolTip(tr("Store Number"));
    m_strNameLabel->setText(tr("Store Name:"));
    m_strName->setToolTip(tr("The name of the store."));
    m_strIpLabel->setText(tr("Store IP:"));
    m_strIp->setToolTip(tr("The store's external (connectable) IP address."));
    m_strNotesLabel->setText(tr("Notes:"));
    m_strNotes->setToolTip(tr("Store notes and information."));
    m_strPriceLabel->setText(tr("Price Code:"));
    // The order gives each item its meaning, so a name may be reworded but not moved. Only the
    // texts are replaced, which leaves the chosen item chosen when the language changes.
    const QStringList prices {tr("Regular Price"), tr("Cost Price"), tr("Wholesale Price"), tr("MSR Price")};
    for (int i = 0; i < prices.size(); ++i)
        m_strPriceCode->setItemText(i, prices.at(i));
    m_strPasswordLabel->setText(tr("Password"));
    m_strTelephoneLabel->setText(tr("Telephone:"));
    m_storesGrid->gridModel()->setHeaderData(0, Qt::Horizontal, tr("Store No"));
    m_storesGrid->gridModel()->setHeaderData(1, Qt::Horizontal, tr("Store Name"));
    // The store number's column widens to its caption in a language where the caption is longer.
    if (QHeaderView* header = m_storesGrid->horizontalHeader()) {
        // The column grows but never shrinks here. A caption 80 pixels wide needs 96, so a column
        // of 70 is widened to 96; a caption of 40 needs 56 and the column stays at 70, or at
        // whatever wider size the user gave it.
        const int captionWidth = header->fontMetrics().horizontalAdvance(tr("Store No")) + 16;
        if (header->sectionSize(0) < captionWidth)
            header->resizeSection(0, captionWidth);
    }
    m_export->setText(tr("Export Store Data"));
    m_import->setText(tr("Import Store Data"));
    m_navigator->setDeleteQuestion(tr("Delete record?"));
    m_navigator->retranslate();

    m_ok->setText(tr("&OK"));
    m_apply->setText(tr("&Apply"));
    m_cancel->setText(tr("&Cancel"));
    m_help->setText(tr("&Help"));
    showHeading();
}

// Runs from the constructor and on each WM_RECOLOUR. The program's own form colours are applied
// only when Windows colours are not chosen; the tabs and the heading are set in both cases.
void TCompanyForm::applyColours()
{
    const ProgramSettings& s = Settings();
    if (!s.windowsColours)
        SetupScreenColors(this, s.formBackground, s.formText);
    SetupPageTabs(m_pages);
    // The heading keeps its white name on the menu-highlight colour whatever the scheme.
    QPalette palette = m_cmpName->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Highlight));
    m_cmpName->setPalette(palette);
}

// Shows the saved name, not the text in the name box, so the heading does not change while the
// user types.
void TCompanyForm::showHeading()
{
    m_cmpName->setText(CompanyDisplayName);
}

// Draws the logo from the editor's copy, so a picture just loaded or pasted is seen before it is
// saved, and a cancel brings the stored one back.
void TCompanyForm::showLogo()
{
    const QByteArray bytes = m_company->editor().value(field(KvelCmp::CompanyLogo)).toByteArray();
    // The format is recognised from the bytes themselves. No bytes and unreadable bytes both give
    // a null image, and the label is then emptied rather than left with the previous logo.
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        m_logo->setPixmap(QPixmap());
        return;
    }
    const QSize box = m_logo->contentsRect().size();
    // A picture is only made smaller, never enlarged. In a box of 200 by 150, one of 400 by 200
    // becomes 200 by 100, while one of 120 by 80 is shown as it is.
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_logo->setPixmap(QPixmap::fromImage(image));
}

QWidget* TCompanyForm::companyEditor(const QString& f) const
{
    return m_companyBinder->editorFor(f);
}

QWidget* TCompanyForm::storeEditor(const QString& f) const
{
    return m_storeBinder->editorFor(f);
}

// Accepts a null editor, so a field without a box on the form simply moves no focus.
void TCompanyForm::focusEditor(QWidget* editor)
{
    if (!editor)
        return;
    // The page holding the box is found by ancestry and brought to the front first; a box on a
    // hidden page could not show the focus.
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->widget(i)->isAncestorOf(editor))
            m_pages->setCurrentIndex(i);
    editor->setFocus(Qt::OtherFocusReason);
}

// The store being typed is saved with its checks, then the company record.
bool TCompanyForm::saveAll()
{
    BounceFocus(this);
    // A refused store stops here and the company is not tried, so the user deals with one message
    // at a time. Both calls return true when nothing is pending, which lets OK close an untouched
    // window.
    return m_stores->save() && m_company->apply();
}

void TCompanyForm::BtnOkClick()
{
    Guarded([this] {
        if (!saveAll())
            return;
        // Set only after both saves succeeded: it tells closeEvent that the edits are settled and
        // the question is not needed. After a refusal the window stays open with what was typed.
        m_closing = true;
        closeWindow();
    });
}

void TCompanyForm::BtnApplyClick()
{
    // The result is not needed: a refusal has already been shown and the window stays open either
    // way.
    Guarded([this] { saveAll(); });
}

void TCompanyForm::BtnCancelClick()
{
    // Both edits are dropped before m_closing is set, because closeEvent then neither asks nor
    // saves.
    m_company->cancel();
    m_stores->cancel();
    m_closing = true;
    closeWindow();
}

// In the main window's document area the frame around the window closes (and asks the window).
void TCompanyForm::closeWindow()
{
    // When the window stands alone its parent is no such frame, the cast gives null and the window
    // closes itself. Either way closeEvent below has the last word.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TCompanyForm::BtnExportClick()
{
    Guarded([this] { m_stores->exportStores(m_data, Settings().exportDir); });
}

void TCompanyForm::BtnImportClick()
{
    Guarded([this] { m_stores->importStores(m_data, Settings().importDir); });
}

void TCompanyForm::LoadLogoClick()
{
    // The filter is built from the formats this Qt installation can read, so the dialog offers no
    // others. With png and jpg it reads "Pictures (*.png *.jpg)".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString name = QFileDialog::getOpenFileName(this, tr("Company Logo"), Settings().pictureDir,
        tr("Pictures") + QStringLiteral(" (") + patterns.join(u' ') + u')');
    // A cancelled dialog returns an empty name, and the logo stays as it was.
    if (name.isEmpty())
        return;
    Guarded([&] { m_company->loadLogoFile(name); });
}

void TCompanyForm::PasteLogoClick()
{
    Guarded([this] {
        const QImage image = QGuiApplication::clipboard()->image();
        if (image.isNull())
            throw Exception(tr("The clipboard holds no picture."));
        QByteArray bytes;
        // A picture on the clipboard arrives as an image without file bytes, while setLogo takes
        // the bytes of a picture. It is written to memory as PNG, which loses no detail.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_company->setLogo(bytes);
    });
}

void TCompanyForm::ClearLogoClick()
{
    // Clears the logo in the edit only; the stored one goes with the next OK or Apply, and Cancel
    // keeps it.
    Guarded([this] { m_company->clearLogo(); });
}

// The program's own messages arrive as event types and end here with true. All others must reach
// QWidget::event, which is also what calls showEvent and closeEvent below.
bool TCompanyForm::event(QEvent* event)
{
    if (event->type() == WM_RECOLOUR) {
        applyColours();
        return true;
    }
    if (event->type() == WM_RETRANSLATE) {
        retranslateUi();
        return true;
    }
    if (event->type() == WM_REFRESHDATA) {
        Guarded([this] {
            // Both refreshes keep the fields the user has changed, so a message that arrives in
            // the middle of typing loses nothing.
            m_stores->refreshData();
            m_company->refreshData();
        });
        return true;
    }
    return QWidget::event(event);
}

void TCompanyForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window can be shown again after being hidden. Its place is restored the first time only,
    // so that a later show does not undo where the user has moved it since.
    if (m_placed)
        return;
    m_placed = true;
    RestoreFormState(DataStyle()->FormStore, this, true, true);
    // The constructor drew the logo before the window had its final size. It is scaled again now
    // that the saved size has been restored.
    showLogo();
}

// Every way of closing ends here. OK and Cancel have already settled the edits and set m_closing;
// the close button of the frame has not, so unsaved changes are asked about first.
void TCompanyForm::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        BounceFocus(this);
        if (m_company->isModified() || m_stores->isModified()) {
            if (AskSaveQuestion(tr("Company profile is not saved."))) {
                if (!saveAll()) {
                    // A refused save keeps the window open with the typed values. The return also
                    // skips the saving of the window's place, which is done only once the close is
                    // certain.
                    event->ignore();
                    return;
                }
            } else {
                // Declining the save drops both edits, the store's as well as the company's,
                // before the window goes.
                m_company->cancel();
                m_stores->cancel();
            }
        }
    }
    // A window place that cannot be saved is reported but does not hold the window open: the close
    // goes on after the message.
    try {
        SaveFormState(DataStyle()->FormStore, this, true, true);
    } catch (const Exception& e) {
        ShowDialog(tr("Error"), QStringLiteral("H"), e.message(), tr("&Ok"));
    }
    QWidget::closeEvent(event);
}
