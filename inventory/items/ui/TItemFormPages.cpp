// The item window's tabs: General, Information, Descriptions, and in the other programs Purchases,
// Statistics, Monthly Sales and the three lists of the item's lines.
#include "TItemForm.h"

#include "DateText.h"
#include "Dialogs.h"
#include "FormUtils.h"
#include "DateTime.h"
#include "ItemPictureActions.h"
#include "ItemRules.h"
#include "RecordBinder.h"
#include "Schema.h"
#include "TMaskEdit.h"
#include "TPictureBox.h"
#include "TableCursorSource.h"
#include "TdcxGrid.h"
#include "Translation.h"
#include "dUtils06.h"
#include "SubCategoryList.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The KvelItm, KvelCat and KvelSup constants passed here are plain C strings while the binder and
// the tables are given QString names. The bytes are taken as Latin-1, so a constant has to stay
// within that set.
QString f(const char* name)
{
    // The characters are copied into the returned string, which therefore does not depend on the
    // pointer afterwards.
    return QLatin1String(name);
}

// Shown forms of the editors' values.
QString money(const QVariant& v)
{
    // Only an invalid variant gives an empty text; an amount of zero is still shown as zero with
    // two decimals, so an empty editor and a zero price remain distinct.
    return v.isValid() ? v.value<Currency>().toString(2) : QString();
}

// Fixed notation with the given number of decimals: 2.5 with decimals 2 becomes "2.50", and 12
// with decimals 0 becomes "12". An invalid variant gives an empty text.
QString number(const QVariant& v, int decimals)
{
    return v.isValid() ? QString::number(v.toDouble(), 'f', decimals) : QString();
}

// Shows a quantity without padding: 3.0 becomes "3" and 2.50 becomes "2.5". Fifteen significant
// digits are few enough to hide binary rounding, so the sum of 0.1 and 0.2 reads "0.3" and not
// 0.30000000000000004.
QString quantity(const QVariant& v)
{
    return v.isValid() ? QString::number(v.toDouble(), 'g', 15) : QString();
}

// A value that does not convert to a real date, an invalid variant included, is shown as an empty
// text. The short date format is looked up on every call, so a changed setting takes effect the
// next time a value is formatted.
QString date(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? DateText::format(FormatSettings().shortDateFormat, DateTimeConv::fromDate(d)) : QString();
}

// Makes an editor owned by its parent. The name becomes the object name, which for most editors
// built from a table is the field name itself. A maxLength of 0 means no limit of our own and
// leaves Qt's default in place.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// Typed letters become capitals, where the field keeps codes.
void upperCase(QLineEdit* edit)
{
    // textEdited comes from typing and pasting, not from setText, so values the program puts into
    // the editor are left as they are.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        // This test also ends the recursion: the signal sent again below arrives here with
        // capitals and returns at once.
        if (text == text.toUpper())
            return;
        // setText moves the cursor to the end, so the position is kept and put back. Typing b
        // between A and C gives "AbC" with the cursor at 2; without this it would jump to 3 and
        // the next letter would land after the C.
        const int at = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(at);
        // setText does not send textEdited, so it is sent by hand; otherwise listeners to that
        // signal would have heard only of the text before it was changed to capitals.
        Q_EMIT edit->textEdited(edit->text());
    });
}

// Makes the sunken box for values that are shown but cannot be typed into. It is aligned for
// numbers; a caller showing text, such as the barcode, sets its own alignment afterwards.
QLabel* valueLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(70);
    return l;
}

} // namespace

// Builds the tab in two columns: the left panel with the record's editors in one grid, and the
// picture with its file row at the right. m_pages and m_logic must already be set, because the tab
// is created inside the first and the code mask comes from the second. Values reach the controls
// through the binder, and most texts are left to m_captions, so a new control normally needs an
// entry in both.
QWidget* TItemForm::buildGeneralTab()
{
    RecordBinder& b = binder();
    auto* tab = new QWidget(m_pages);
    tab->setObjectName(QStringLiteral("TabGeneral"));
    auto* outer = new QHBoxLayout(tab);
    auto* left = new QWidget(tab);
    // The position in m_panels matters: the left panel and then the price group are added here,
    // and the Information and Descriptions tabs add themselves when built. To keep the order given
    // at the declaration, this tab is built before those two.
    m_panels << left;
    auto* grid = new QGridLayout(left);
    grid->setContentsMargins(0, 0, 0, 0);
    // Row counter of the left grid: code 0, descriptions 1 and 2, categories 3, barcode 4, prices
    // 5, cost and supplier 6, quantities 7, check boxes 8, entered or modified by 9. Column 0
    // holds the captions and columns 1 to 3 the editors; the groups span all four.
    int row = 0;

    m_code = new TMaskEdit(left);
    m_code->setObjectName(QStringLiteral("ItemCode"));
    // The mask is read once, while the tab is built, so a mask that changes later has to be set on
    // the editor again.
    m_code->setEditMask(m_logic->itemCodeEditMask());
    m_code->setUpperCase(true);
    m_next = new QPushButton(left);
    m_next->setObjectName(QStringLiteral("BtnNext"));
    // The code editor's own button: Tab goes from the code on to the next editor, and a key typed
    // after the code never presses it (which would replace the code typed by a proposal).
    m_next->setFocusPolicy(Qt::NoFocus);
    // QT_TRANSLATE_NOOP only marks the text for the translation tools and yields the English
    // literal. m_captions stores that bare pointer, so what is appended must be a literal or
    // something else that outlives the window.
    m_captions.append({ m_next, QT_TRANSLATE_NOOP("Kvel", "Next") });
    m_type = new QComboBox(left);
    m_type->setObjectName(QStringLiteral("ItemType"));
    // The two entries fix the number of choices and their indexes before the combo is bound; their
    // texts stay blank here.
    m_type->addItems({ QString(), QString() });
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(m_next);
    codeRow->addSpacing(12);
    codeRow->addWidget(label(left, QT_TRANSLATE_NOOP("Kvel", "Item Type:")));
    codeRow->addWidget(m_type);
    m_storeGroup = new QGroupBox(left);
    m_captions.append({ m_storeGroup, QT_TRANSLATE_NOOP("Kvel", "Store No.") });
    auto* storeLayout = new QHBoxLayout(m_storeGroup);
    m_storeNo = valueLabel(m_storeGroup);
    storeLayout->addWidget(m_storeNo);
    codeRow->addWidget(m_storeGroup);
    // The caption takes row as it stands and the call for the editors beside it advances it.
    // Swapping the two calls would put the caption one row too low; the same pattern is used for
    // the rows below.
    grid->addWidget(label(left, QT_TRANSLATE_NOOP("Kvel", "Item Code:")), row, 0);
    grid->addLayout(codeRow, row++, 1, 1, 3);
    b.bind(m_code, f(KvelItm::Code));
    b.bind(m_type, f(KvelItm::Type));
    b.bindDisplay(m_storeNo, f(KvelItm::StoreNo));
    // editingFinished also comes when Enter is pressed with nothing typed. The "changed" property
    // left on the editor is what lets a handler tell a changed code from an untouched one; nothing
    // in this function clears it.
    connect(m_code, &TMaskEdit::valueChanged, this, [this] { m_code->setProperty("changed", true); });
    connect(m_code, &QLineEdit::editingFinished, this, &TItemForm::ItemCodeExit);
    connect(m_next, &QPushButton::clicked, this, &TItemForm::ItemCodeButtonClick);

    m_description1 = lineEdit(left, "Description1", 40);
    m_description2 = lineEdit(left, "Description2", 40);
    grid->addWidget(label(left, QT_TRANSLATE_NOOP("Kvel", "Description:")), row, 0);
    grid->addWidget(m_description1, row++, 1, 1, 3);
    grid->addWidget(m_description2, row++, 1, 1, 3);
    b.bind(m_description1, f(KvelItm::Description1));
    b.bind(m_description2, f(KvelItm::Description2));

    m_category1 = new QComboBox(left);
    m_category1->setObjectName(QStringLiteral("Category1"));
    m_category2 = new QComboBox(left);
    m_category2->setObjectName(QStringLiteral("Category2"));
    m_updateDescriptions = new QPushButton(left);
    m_updateDescriptions->setObjectName(QStringLiteral("BtnUpdateDescriptions"));
    m_captions.append({ m_updateDescriptions, QT_TRANSLATE_NOOP("Kvel", "Update &Descriptions") });
    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(m_category1, 1);
    categoryRow->addWidget(label(left, QT_TRANSLATE_NOOP("Kvel", "Sub-Category")));
    categoryRow->addWidget(m_category2, 1);
    categoryRow->addWidget(m_updateDescriptions);
    grid->addWidget(label(left, QT_TRANSLATE_NOOP("Kvel", "Category")), row, 0);
    grid->addLayout(categoryRow, row++, 1, 1, 3);
    // Runs before the two combos are bound, so emptying and filling the list here happens with no
    // binding on them. It fills Category1 alone; the entries of Category2 depend on the record's
    // category and come from fillSubCategories.
    fillCategories();
    b.bind(m_category1, f(KvelItm::Category1), true);
    b.bind(m_category2, f(KvelItm::Category2), true);
    connect(m_updateDescriptions, &QPushButton::clicked, this, &TItemForm::UpdateDescription);

    m_barcode = valueLabel(left);
    m_barcode->setObjectName(QStringLiteral("Barcode"));
    m_barcode->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_remote = new QPushButton(left);
    m_remote->setObjectName(QStringLiteral("BtnRemote"));
    m_captions.append({ m_remote, QT_TRANSLATE_NOOP("Kvel", "Remote") });
    auto* barcodeRow = new QHBoxLayout;
    barcodeRow->addWidget(m_barcode, 1);
    barcodeRow->addWidget(m_remote);
    grid->addWidget(label(left, QT_TRANSLATE_NOOP("Kvel", "Item Barcode:")), row, 0);
    grid->addLayout(barcodeRow, row++, 1, 1, 3);
    b.bindDisplay(m_barcode, f(KvelItm::Barcode));
    connect(m_remote, &QPushButton::clicked, this, &TItemForm::BtnRemoteClick);

    // Retail prices: the three levels, the retail price in red, the sale and the quantity prices.
    m_pricesGroup = new QGroupBox(left);
    m_pricesGroup->setObjectName(QStringLiteral("RetailPrices"));
    m_captions.append({ m_pricesGroup, QT_TRANSLATE_NOOP("Kvel", "Retail Prices") });
    // The group is a panel of its own and also a child of the left panel. Disabling the left panel
    // disables the prices with it, while the group can be disabled without touching the other
    // editors.
    m_panels << m_pricesGroup;
    auto* prices = new QGridLayout(m_pricesGroup);
    const char* priceFields[] = { KvelItm::RegularPrice, KvelItm::MSRPrice, KvelItm::WholesalePrice };
    prices->setColumnStretch(1, 1);
    prices->setColumnStretch(3, 2);
    // The index is the price level, 0 regular, 1 MSRP and 2 wholesale, and serves as the grid row
    // and as the place in m_priceLabels. The captions get no text here and are not in m_captions,
    // so whoever sets them has to go by that index.
    for (int i = 0; i < 3; ++i) {
        auto* caption = new QLabel(m_pricesGroup);
        m_priceLabels << caption;
        QLineEdit* edit = lineEdit(m_pricesGroup, priceFields[i]);
        edit->setMinimumWidth(int(ScaleToScreen(80)));
        edit->setAlignment(Qt::AlignRight);
        prices->addWidget(caption, i, 0);
        prices->addWidget(edit, i, 1);
        b.bind(edit, f(priceFields[i]), money);
    }
    m_retailPrice = new QLabel(m_pricesGroup);
    m_retailPrice->setObjectName(QStringLiteral("RetailPrice"));
    m_retailPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The :disabled rule replaces only the text colour. A disabled price therefore stays bold on
    // red, but in yellow instead of white.
    m_retailPrice->setStyleSheet(QStringLiteral("QLabel { background: red; color: white; font-weight: bold; padding: 2px; }"
                                                "QLabel:disabled { color: yellow; }"));
    prices->addWidget(label(m_pricesGroup, QT_TRANSLATE_NOOP("Kvel", "Retail Price:")), 3, 0);
    prices->addWidget(m_retailPrice, 3, 1);
    QLineEdit* salePrice = lineEdit(m_pricesGroup, "SalePrice");
    QLineEdit* saleStart = lineEdit(m_pricesGroup, "SaleStart");
    QLineEdit* saleEnd = lineEdit(m_pricesGroup, "SaleEnd");
    prices->addWidget(label(m_pricesGroup, QT_TRANSLATE_NOOP("Kvel", "Sale Price:")), 0, 2);
    prices->addWidget(salePrice, 0, 3);
    prices->addWidget(label(m_pricesGroup, QT_TRANSLATE_NOOP("Kvel", "Sale Starts")), 1, 2);
    prices->addWidget(saleStart, 1, 3);
    prices->addWidget(label(m_pricesGroup, QT_TRANSLATE_NOOP("Kvel", "and Ends")), 2, 2);
    prices->addWidget(saleEnd, 2, 3);
    b.bind(salePrice, f(KvelItm::SalePrice), money);
    b.bind(saleStart, f(KvelItm::SaleStart), date);
    b.bind(saleEnd, f(KvelItm::SaleEnd), date);
    prices->addWidget(label(m_pricesGroup, QT_TRANSLATE_NOOP("Kvel", "Quantity Pricing: (Quantiy/Price)")), 3, 2);
    auto* pairs = new QHBoxLayout;
    const char* pairFields[] = { KvelItm::Quantity1, KvelItm::QtyPrice1, KvelItm::Quantity2, KvelItm::QtyPrice2 };
    // Quantities and prices alternate, so the parity of the index picks the format: index 2 is
    // Quantity2 and is shown as a quantity, index 3 is QtyPrice2 and is shown with two decimals. A
    // field added to the list has to keep that alternation.
    for (int i = 0; i < 4; ++i) {
        QLineEdit* edit = lineEdit(m_pricesGroup, pairFields[i]);
        pairs->addWidget(edit);
        if (i % 2 == 0)
            b.bind(edit, f(pairFields[i]), quantity);
        else
            b.bind(edit, f(pairFields[i]), money);
    }
    prices->addLayout(pairs, 3, 3);
    grid->addWidget(m_pricesGroup, row++, 0, 1, 4);

    // Variant 4: the recent cost and the supplier.
    m_costAndSupplier = new QWidget(left);
    auto* costRow = new QHBoxLayout(m_costAndSupplier);
    costRow->setContentsMargins(0, 0, 0, 0);
    QLineEdit* recentCost = lineEdit(m_costAndSupplier, "RecentCost");
    m_supplier = new QComboBox(m_costAndSupplier);
    m_supplier->setObjectName(QStringLiteral("Supplier"));
    m_supplier->view()->setMinimumWidth(int(ScaleToScreen(400)));
    m_supplierName = new QLabel(m_costAndSupplier);
    costRow->addWidget(label(m_costAndSupplier, QT_TRANSLATE_NOOP("Kvel", "Recent Cost:")));
    costRow->addWidget(recentCost);
    costRow->addWidget(label(m_costAndSupplier, QT_TRANSLATE_NOOP("Kvel", "Supplier:")));
    costRow->addWidget(m_supplier, 1);
    costRow->addWidget(m_supplierName, 2);
    grid->addWidget(m_costAndSupplier, row++, 0, 1, 4);
    // The list is filled before the binding and the connection below exist. The blank first entry
    // thus becomes current without any handler running, and the name label starts out empty, which
    // agrees with it.
    fillSuppliers();
    b.bind(recentCost, f(KvelItm::RecentCost), money);
    b.bind(m_supplier, f(KvelItm::Supplier), true);
    // Each entry carries the supplier's name as its item data, put there by fillSuppliers, so no
    // table is read when the choice changes. With no entry current the index is -1, the data is
    // invalid and the name is cleared.
    connect(m_supplier, &QComboBox::currentIndexChanged, this,
        [this](int i) { m_supplierName->setText(m_supplier->itemData(i).toString()); });

    // Other variants, product items: the quantities.
    m_quantityGroup = new QGroupBox(left);
    m_captions.append({ m_quantityGroup, QT_TRANSLATE_NOOP("Kvel", "Quantity") });
    auto* quantities = new QHBoxLayout(m_quantityGroup);
    const struct {
        const char* caption;
        const char* field;
    } stock[] = { { QT_TRANSLATE_NOOP("Kvel", "On Hand:"), KvelItm::QtyOnHand },
        { QT_TRANSLATE_NOOP("Kvel", "Reserved:"), KvelItm::QtyLayAway },
        { QT_TRANSLATE_NOOP("Kvel", "Ordered:"), KvelItm::QtyOrdered } };
    for (const auto& s : stock) {
        quantities->addWidget(label(m_quantityGroup, s.caption));
        QLabel* v = valueLabel(m_quantityGroup);
        quantities->addWidget(v);
        b.bindDisplay(v, f(s.field), quantity);
    }
    // This group and the cost row above are both created and bound whatever the variant, in rows
    // of their own. The grid gives no height to a hidden widget, so hiding one of them leaves no
    // gap.
    grid->addWidget(m_quantityGroup, row++, 0, 1, 4);

    // Three to a row, so that the longer French captions are not cut.
    auto* checks = new QGridLayout;
    const struct {
        const char* caption;
        const char* field;
    } flags[] = { { QT_TRANSLATE_NOOP("Kvel", "Active"), KvelItm::Active },
        { QT_TRANSLATE_NOOP("Kvel", "GST/HST Taxable"), KvelItm::GSTTaxable },
        { QT_TRANSLATE_NOOP("Kvel", "PST Taxable"), KvelItm::PSTTaxable },
        { QT_TRANSLATE_NOOP("Kvel", "Commission"), KvelItm::Commission },
        { QT_TRANSLATE_NOOP("Kvel", "Allow Oversell"), KvelItm::Oversell },
        { QT_TRANSLATE_NOOP("Kvel", "Print Labels"), KvelItm::PrintLabels } };
    int flagNo = 0;
    for (const auto& flag : flags) {
        auto* box = new QCheckBox(left);
        box->setObjectName(QLatin1String(flag.field));
        m_captions.append({ box, flag.caption });
        // Rows fill from left to right: number 4, "Allow Oversell", goes to row 1, column 1.
        checks->addWidget(box, flagNo / 3, flagNo % 3);
        ++flagNo;
        b.bind(box, f(flag.field));
    }
    grid->addLayout(checks, row++, 0, 1, 4);
    m_modifiedBy = new QLabel(left);
    grid->addWidget(label(left, QT_TRANSLATE_NOOP("Kvel", "Entered/Modified by:")), row, 0);
    grid->addWidget(m_modifiedBy, row++, 1, 1, 3);
    // After the last increment row names the empty row below everything. Giving it the stretch
    // makes it take the spare height, so the editors stay together at the top.
    grid->setRowStretch(row, 1);
    outer->addWidget(left, 3);

    // The picture, its file name, the browse and camera buttons.
    auto* right = new QVBoxLayout;
    // The picture and its file row are children of the tab and not of the left panel, so enabling
    // or disabling that panel does not reach them.
    m_picture = new TPictureBox(tab);
    m_picture->setObjectName(QStringLiteral("ItemPicture"));
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setMinimumSize(160, 160);
    m_picture->setContextMenuPolicy(Qt::CustomContextMenu);
    buildPictureMenu();
    // The signal gives the point in the box's own coordinates while exec expects screen
    // coordinates, hence the mapping.
    connect(m_picture, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { m_pictureMenu->exec(m_picture->mapToGlobal(at)); });
    right->addWidget(m_picture, 1);
    right->addWidget(label(tab, QT_TRANSLATE_NOOP("Kvel", "Picture File Name:")));
    auto* fileRow = new QHBoxLayout;
    m_pictureFile = lineEdit(tab, "PicFileName", 250);
    m_browsePicture = new QToolButton(tab);
    m_browsePicture->setObjectName(QStringLiteral("BtnBrowsePicture"));
    m_browsePicture->setText(QStringLiteral("..."));
    m_camera = new QToolButton(tab);
    m_camera->setObjectName(QStringLiteral("BtnCapture"));
    m_camera->setIcon(CameraIcon(m_camera->palette().color(QPalette::ButtonText)));
    fileRow->addWidget(m_pictureFile, 1);
    fileRow->addWidget(m_browsePicture);
    fileRow->addWidget(m_camera);
    right->addLayout(fileRow);
    outer->addLayout(right, 1);
    b.bind(m_pictureFile, f(KvelItm::PicFileName));
    connect(m_pictureFile, &QLineEdit::editingFinished, this, [this] {
        // Qt sets the modified flag when the user edits and clears it in setText. A file name put
        // in by the program, as on a move to another record, therefore does not load the picture
        // from here; only a typed one does.
        if (m_pictureFile->isModified()) {
            // Cleared before the picture is shown, so that another editingFinished, such as the
            // loss of focus after Enter, does not load the same file a second time.
            m_pictureFile->setModified(false);
            ShowItemPicture();
        }
    });
    connect(m_browsePicture, &QToolButton::clicked, this, &TItemForm::BrowsePictureClick);
    connect(m_camera, &QToolButton::clicked, this, &TItemForm::CameraClick);
    return tab;
}

// The picture box's popup: it works on the box and the clipboard; the item's picture file is only read
// (Save writes a copy of it), and "Zoom" shows that file.
void TItemForm::buildPictureMenu()
{
    m_pictureMenu = new QMenu(this);
    m_pictureMenu->setObjectName(QStringLiteral("PictureMenu"));
    // Creates an entry with its object name and its place in m_captions, so that it gets its text
    // together with the other controls. The action is returned because some entries are switched
    // on and off when the menu opens.
    const auto add = [this](const char* name, const char* caption, auto action) {
        QAction* a = m_pictureMenu->addAction(QString(), this, action);
        a->setObjectName(QLatin1String(name));
        m_captions.append({ a, caption });
        return a;
    };
    QAction* cut = add("PictureCut", QT_TRANSLATE_NOOP("Kvel", "Cut"), [this] { m_picture->cutPicture(); });
    QAction* copy = add("PictureCopy", QT_TRANSLATE_NOOP("Kvel", "Copy"), [this] { m_picture->copyPicture(); });
    QAction* paste = add("PicturePaste", QT_TRANSLATE_NOOP("Kvel", "Paste"), [this] { m_picture->pastePicture(); });
    QAction* erase = add("PictureDelete", QT_TRANSLATE_NOOP("Kvel", "Delete"), [this] { m_picture->clear(); });
    // Changes what the box shows and nothing else: the file name editor and the record keep their
    // values. A cancelled dialog gives an empty name and leaves the box alone.
    add("PictureLoad", QT_TRANSLATE_NOOP("Kvel", "Load..."), [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QString(), nullptr,
            QFileDialog::DontUseNativeDialog);
        if (!file.isEmpty())
            ShowPictureInBox(m_picture, file);
    });
    // The dialog starts from the name of the file the box holds. The result of SavePictureAs is
    // not needed here, since it tells the user of a failure itself.
    QAction* save = add("PictureSave", QT_TRANSLATE_NOOP("Kvel", "Save..."), [this] {
        const QString file = QFileDialog::getSaveFileName(this, QString(), m_picture->fileName(), QString(), nullptr,
            QFileDialog::DontUseNativeDialog);
        if (!file.isEmpty())
            SavePictureAs(file);
    });
    m_pictureMenu->addSeparator();
    // The file is asked for when the entry is chosen, so it is that of the current record. After a
    // Paste or Load, Zoom still shows the record's file and not the picture in the box, which is
    // also why it does not depend on the box having one.
    add("PictureZoom", QT_TRANSLATE_NOOP("Kvel", "Zoom"), [this] { ZoomItemPicture(m_logic->pictureFile(), this); });
    // The states are worked out each time the menu is about to open, because the clipboard can be
    // changed by other programs in between. The local action pointers are captured by value, as
    // the lambda outlives this function.
    connect(m_pictureMenu, &QMenu::aboutToShow, this, [=, this] {
        const bool shown = m_picture->hasPicture();
        for (QAction* a : { cut, copy, erase, save })
            a->setEnabled(shown);
        // A clipboard without a picture, such as one holding text, gives a null image, and Paste
        // is then disabled.
        paste->setEnabled(!QApplication::clipboard()->image().isNull());
    });
}

// The box reports a failure as a text and success as an empty one. On failure the user sees the
// file name and, on a second line, that reason, before false is returned.
bool TItemForm::SavePictureAs(const QString& fileName)
{
    const QString failed = m_picture->savePicture(fileName);
    if (failed.isEmpty())
        return true;
    ShowDialog(tr("Error"), QStringLiteral("H"), tr("Unable to write to %1").arg(fileName) + QLatin1Char('\r') + failed,
        tr("&Ok"));
    return false;
}

// The ten short editors come from a table and fill two columns of five; the notes and the remarks
// lie below them across the full width. The tab adds itself to m_panels, so it is built after
// General and before Descriptions.
QWidget* TItemForm::buildInformationTab()
{
    RecordBinder& b = binder();
    auto* tab = new QWidget(m_pages);
    tab->setObjectName(QStringLiteral("TabInformation"));
    m_panels << tab;
    auto* grid = new QGridLayout(tab);
    const struct {
        const char* caption;
        const char* field;
        int maxLength;
        bool upper;
        // An empty format is given for the text fields; the numeric ones name their decimals here,
        // two for weight, discounts and point rate, none for the levels and the minimum quantity.
        RecordBinder::DisplayFormat display;
    } editors[] = {
        { QT_TRANSLATE_NOOP("Kvel", "Unit:"), KvelItm::ItemUnit, 5, false, {} },
        { QT_TRANSLATE_NOOP("Kvel", "Cat.:"), KvelItm::SubCategory, 5, true, {} },
        { QT_TRANSLATE_NOOP("Kvel", "Loc.:"), KvelItm::Location, 5, true, {} },
        { QT_TRANSLATE_NOOP("Kvel", "Item Weight:"), KvelItm::Weight, 0, false,
            [](const QVariant& v) { return number(v, 2); } },
        { QT_TRANSLATE_NOOP("Kvel", "Max. Disc:"), KvelItm::MaxDiscount, 0, false,
            [](const QVariant& v) { return number(v, 2); } },
        { QT_TRANSLATE_NOOP("Kvel", "Min. Disc:"), KvelItm::MinDiscount, 0, false,
            [](const QVariant& v) { return number(v, 2); } },
        { QT_TRANSLATE_NOOP("Kvel", "Max. Level:"), KvelItm::MaximumQty, 0, false,
            [](const QVariant& v) { return number(v, 0); } },
        { QT_TRANSLATE_NOOP("Kvel", "Min. Level:"), KvelItm::MinimumQty, 0, false,
            [](const QVariant& v) { return number(v, 0); } },
        { QT_TRANSLATE_NOOP("Kvel", "Min. Qty:"), KvelItm::QtyMinSell, 0, false,
            [](const QVariant& v) { return number(v, 0); } },
        { QT_TRANSLATE_NOOP("Kvel", "Point Rate"), KvelItm::PointRate, 0, false,
            [](const QVariant& v) { return number(v, 2); } },
    };
    int row = 0;
    for (const auto& e : editors) {
        QLineEdit* edit = lineEdit(tab, e.field, e.maxLength);
        // Connected before the binding, so the change to capitals is the first thing to happen to
        // typed text.
        if (e.upper)
            upperCase(edit);
        // Five editors to a column, each taking a caption and an editor column. Number 6, "Max.
        // Level:", goes to row 1, columns 2 and 3. An eleventh would open columns 4 and 5, beyond
        // the four that the notes and the remarks span.
        grid->addWidget(label(tab, e.caption), row % 5, (row / 5) * 2);
        grid->addWidget(edit, row % 5, (row / 5) * 2 + 1);
        b.bind(edit, f(e.field), e.display);
        ++row;
    }
    auto* notes = new QGroupBox(tab);
    m_captions.append({ notes, QT_TRANSLATE_NOOP("Kvel", "Notes:") });
    auto* notesLayout = new QVBoxLayout(notes);
    auto* memo = new QPlainTextEdit(notes);
    memo->setObjectName(QStringLiteral("Notes"));
    notesLayout->addWidget(memo);
    grid->addWidget(notes, 5, 0, 1, 4);
    b.bind(memo, f(KvelItm::Notes));
    QLineEdit* remarks = lineEdit(tab, "Remarks", 50);
    grid->addWidget(label(tab, QT_TRANSLATE_NOOP("Kvel", "Remarks (Sales and Purchase Order Entry):")), 6, 0, 1, 2);
    grid->addWidget(remarks, 6, 2, 1, 2);
    b.bind(remarks, f(KvelItm::Remarks));
    // The notes take all spare height, so the editor rows keep their size when the window grows.
    grid->setRowStretch(5, 1);
    return tab;
}

QWidget* TItemForm::buildDescriptionsTab()
{
    auto* tab = new QWidget(m_pages);
    tab->setObjectName(QStringLiteral("TabDescriptions"));
    m_panels << tab;
    auto* grid = new QGridLayout(tab);
    // The fields are numbered from 1 and laid out six to a block, each block being three grid
    // columns wide for number, caption and editor. Description 8 goes to row 1 and columns 3 to 5.
    // The division has to come before the multiplication, as its remainder must be dropped.
    for (int n = 1; n <= AddDescriptionCount; ++n) {
        const int row = (n - 1) % 6;
        const int column = (n - 1) / 6 * 3;
        auto* caption = new QLabel(tab);
        // Description n has its caption at index n - 1. It is created blank and is not in
        // m_captions, so its text has to be set through this list.
        m_descriptionLabels << caption;
        auto* edit = new QLineEdit(tab);
        edit->setObjectName(KvelItm::AddDescription(n));
        edit->setMaxLength(25);
        grid->addWidget(new QLabel(QStringLiteral("%1.").arg(n), tab), row, column);
        grid->addWidget(caption, row, column + 1);
        grid->addWidget(edit, row, column + 2);
        binder().bind(edit, KvelItm::AddDescription(n));
    }
    grid->setRowStretch(6, 1);
    return tab;
}

// Row 0 holds the heads, each cost slot uses the row of its own number, and the totals lie in row
// 6. Dates, references and quantities are bound to the record; the totals and the average are
// plain labels kept in members, because they are calculated and have no field bound here.
QWidget* TItemForm::buildPurchasesTab()
{
    RecordBinder& b = binder();
    auto* tab = new QWidget(m_pages);
    tab->setObjectName(QStringLiteral("TabPurchases"));
    auto* grid = new QGridLayout(tab);
    const char* heads[] = { QT_TRANSLATE_NOOP("Kvel", "Date:"), QT_TRANSLATE_NOOP("Kvel", "Reference:"),
        QT_TRANSLATE_NOOP("Kvel", "Supplier"), QT_TRANSLATE_NOOP("Kvel", "Purchased Qty:"),
        QT_TRANSLATE_NOOP("Kvel", "Qty. Left:"), QT_TRANSLATE_NOOP("Kvel", "Cost:"), QT_TRANSLATE_NOOP("Kvel", "Total") };
    for (int c = 0; c < 7; ++c)
        grid->addWidget(label(tab, heads[c]), 0, c);
    // Slots count from 1 and match their grid rows, while m_slotTotals counts from 0, so slot 3
    // has its total at index 2. The totals row is fixed at 6, which leaves room for at most five
    // slots.
    for (int slot = 1; slot <= CostSlots; ++slot) {
        const QString fields[] = { KvelItm::LastDate(slot), KvelItm::LastRefer(slot), KvelItm::LastSupplier(slot),
            KvelItm::LastPurQty(slot), KvelItm::LastQty(slot), KvelItm::LastCost(slot) };
        // The formats pair with the fields above by position, so both lists must change together.
        // Costs are shown with four decimals and not the two of money: a unit cost of 1.2345 would
        // otherwise lose its last digits.
        const RecordBinder::DisplayFormat shown[] = { date, {}, {}, quantity, quantity,
            [](const QVariant& v) { return v.isValid() ? v.value<Currency>().toString(4) : QString(); } };
        for (int c = 0; c < 6; ++c) {
            QLabel* v = valueLabel(tab);
            grid->addWidget(v, slot, c);
            b.bindDisplay(v, fields[c], shown[c]);
        }
        QLabel* total = valueLabel(tab);
        m_slotTotals << total;
        grid->addWidget(total, slot, 6);
    }
    m_totalQuantity = valueLabel(tab);
    m_averageCost = valueLabel(tab);
    m_totalCost = valueLabel(tab);
    // The caption stands in the "Purchased Qty:" column, so the sums begin under "Qty. Left:",
    // followed by the average under "Cost:" and the total cost in the last column.
    grid->addWidget(label(tab, QT_TRANSLATE_NOOP("Kvel", "Total")), 6, 3);
    grid->addWidget(m_totalQuantity, 6, 4);
    grid->addWidget(m_averageCost, 6, 5);
    grid->addWidget(m_totalCost, 6, 6);
    grid->setRowStretch(7, 1);
    return tab;
}

// The bound values run down the first two columns. The two averages are calculated, so they are
// left unbound and kept in members.
QWidget* TItemForm::buildStatisticsTab()
{
    RecordBinder& b = binder();
    auto* tab = new QWidget(m_pages);
    tab->setObjectName(QStringLiteral("TabStatistics"));
    auto* grid = new QGridLayout(tab);
    const struct {
        const char* caption;
        const char* field;
        RecordBinder::DisplayFormat display;
    } rows[] = {
        { QT_TRANSLATE_NOOP("Kvel", "Total Qty Sold:"), KvelItm::TotalQtySold, quantity },
        { QT_TRANSLATE_NOOP("Kvel", "Total Sales:"), KvelItm::TotalAvgPrice, money },
        { QT_TRANSLATE_NOOP("Kvel", "Total Cost:"), KvelItm::TotalAvgCost, money },
        { QT_TRANSLATE_NOOP("Kvel", "Last Year Qty:"), KvelItm::LastYearQty, quantity },
        { QT_TRANSLATE_NOOP("Kvel", "Last Date Sold:"), KvelItm::LastDateSold, date },
        { QT_TRANSLATE_NOOP("Kvel", "Total Qty Bought:"), KvelItm::TotalQtyBought, quantity },
        { QT_TRANSLATE_NOOP("Kvel", "Last Date Bought:"), KvelItm::LastDateBought, date },
    };
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(label(tab, r.caption), row, 0);
        QLabel* v = valueLabel(tab);
        grid->addWidget(v, row++, 1);
        b.bindDisplay(v, f(r.field), r.display);
    }
    m_averagePrice = valueLabel(tab);
    m_averageSaleCost = valueLabel(tab);
    // The averages sit beside the totals they belong to, "Total Sales:" in row 1 and "Total Cost:"
    // in row 2. These rows are fixed numbers, so a line inserted near the top of the table above
    // means moving them too.
    grid->addWidget(label(tab, QT_TRANSLATE_NOOP("Kvel", "Average Price:")), 1, 2);
    grid->addWidget(m_averagePrice, 1, 3);
    grid->addWidget(label(tab, QT_TRANSLATE_NOOP("Kvel", "Average Cost:")), 2, 2);
    grid->addWidget(m_averageSaleCost, 2, 3);
    grid->setRowStretch(row, 1);
    return tab;
}

// Column 0 holds the month names, followed by a sold and a bought column for this year and the
// same pair for last year. Rows 0 and 1 are the heads, so month m lies in row m + 1. The group's
// title and the two sold captions are left blank here and reached through members.
QWidget* TItemForm::buildMonthlyTab()
{
    RecordBinder& b = binder();
    auto* tab = new QWidget(m_pages);
    tab->setObjectName(QStringLiteral("TabMonthly"));
    auto* outer = new QVBoxLayout(tab);
    m_monthlyGroup = new QGroupBox(tab);
    auto* grid = new QGridLayout(m_monthlyGroup);
    // This year's and last year's sold (shipped) and bought quantities, month by month.
    const char* heads[] = { QT_TRANSLATE_NOOP("Kvel", "This Year"), QT_TRANSLATE_NOOP("Kvel", "Last Year") };
    for (int year = 0; year < 2; ++year) {
        // A year's head spans its two columns: this year starts at column 1, last year at column
        // 3.
        grid->addWidget(label(m_monthlyGroup, heads[year]), 0, 1 + year * 2, 1, 2);
        auto* sold = new QLabel(m_monthlyGroup);
        m_soldLabels << sold;
        grid->addWidget(sold, 1, 1 + year * 2);
        grid->addWidget(label(m_monthlyGroup, QT_TRANSLATE_NOOP("Kvel", "Bought:")), 1, 2 + year * 2);
    }
    for (int month = 1; month <= 12; ++month) {
        // Months count from 1 but the names from 0: December is month 12, name 11, row 13.
        grid->addWidget(new QLabel(ScreenDateNames().shortMonths[size_t(month - 1)], m_monthlyGroup), month + 1, 0);
        // The order must follow the columns: sold and bought this year, then sold and bought last
        // year. MQtyBought2(3), last year's March, is therefore shown in row 4, column 4.
        const QString fields[] = { KvelItm::MQtySold1(month), KvelItm::MQtyBought1(month), KvelItm::MQtySold2(month),
            KvelItm::MQtyBought2(month) };
        for (int c = 0; c < 4; ++c) {
            QLabel* v = valueLabel(m_monthlyGroup);
            grid->addWidget(v, month + 1, c + 1);
            b.bindDisplay(v, fields[c], quantity);
        }
    }
    outer->addWidget(m_monthlyGroup);
    return tab;
}

// Shared by the tabs that list an item's lines. The grid and the source are returned through the
// reference parameters, so the caller's members are set on return. The table is passed on by
// address and has to stay in place for as long as the source uses it.
QWidget* TItemForm::buildLinesTab(TdcxGrid*& grid, TableCursorSource*& source, Table& table,
    const QList<GridColumn>& columns, void (TItemForm::*open)())
{
    auto* tab = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(tab);
    grid = new TdcxGrid(tab);
    source = new TableCursorSource(&table, this);
    grid->setSource(source, columns);
    layout->addWidget(grid);
    // The handler takes no arguments, so the clicked index is dropped and the handler has to find
    // the current line itself.
    connect(grid, &QAbstractItemView::doubleClicked, this, open);
    return tab;
}

void TItemForm::fillCategories()
{
    // The codes are all read before the combo is touched, so a read that throws leaves the old
    // entries in place. With the table not active the list holds just the blank entry.
    guarded([this] {
        Table& categories = m_logic->catLook();
        QStringList codes { QString() };
        if (categories.active())
            for (const QVariantList& row : categories.readRows(0, int(categories.recordCount()), { f(KvelCat::Code) }))
                codes << row.value(0).toString();
        m_category1->clear();
        m_category1->addItems(codes);
    });
}

// Refills the second combo with the sub-categories of the record's category and selects the
// record's own again. Both values come from m_logic and not from the combos, so the list follows
// the record shown.
void TItemForm::fillSubCategories()
{
    guarded([this] {
        const QString category = m_logic->value(f(KvelItm::Category1)).toString();
        const QStringList codes = QStringList { QString() } + SubCategoryCodes(m_logic->desLook(), category);
        const QString current = m_logic->value(f(KvelItm::Category2)).toString();
        // Emptying and refilling moves the current index. With the signals blocked, listeners do
        // not take these passing states for a choice by the user.
        QSignalBlocker block(m_category2);
        m_category2->clear();
        m_category2->addItems(codes);
        // The fixed string match ignores case, so a record holding "ab" finds the entry "AB". A
        // value that is not in the list gives -1, which leaves nothing selected instead of a wrong
        // entry.
        m_category2->setCurrentIndex(m_category2->findText(current, Qt::MatchFixedString));
    });
}

void TItemForm::fillSuppliers()
{
    // Here the combo is emptied first, so if the table is not active or the read throws, the blank
    // entry is what remains.
    guarded([this] {
        Table& suppliers = m_logic->venLook();
        m_supplier->clear();
        m_supplier->addItem(QString());
        if (!suppliers.active())
            return;
        for (const QVariantList& row :
            suppliers.readRows(0, int(suppliers.recordCount()), { f(KvelSup::Code), f(KvelSup::Name) })) {
            // The values come in the order the fields were requested: the code is the visible
            // text, and the name goes into the item data, from which the label beside the combo is
            // filled.
            m_supplier->addItem(row.value(0).toString(), row.value(1).toString());
        }
    });
}
