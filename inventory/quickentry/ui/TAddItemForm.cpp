// "Enter New Item" (what it shows in the header; the rules in QuickItemEntry).
#include "TAddItemForm.h"

#include "EnterAsTab.h"
#include "ProgramSettings.h"
#include "WindowMessages.h"
#include "dUtils06.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Shown with two decimals; moneyValue is the way back from the editor to a Currency.
QString moneyText(Currency value)
{
    return value.toString(2);
}

// Dollar signs, commas and spaces are dropped before parsing, so "$1,234.50" is read as 1234.50.
// Text that still does not parse, an empty editor included, gives a default Currency instead of an
// error.
Currency moneyValue(const QString& text)
{
    QString plain = text;
    plain.remove(QLatin1Char('$')).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    return Currency::parse(plain).value_or(Currency());
}

}  // namespace

// The entry is made first because build's handlers and retranslate call it. FormCreate sets the
// values that showValues displays, and the lists are filled before showValues because filling an
// empty combo box selects its first item; the entry's own category text must be written after
// that.
TAddItemForm::TAddItemForm(TData& data, QuickEntryContext context, QWidget* owner)
    : QDialog(owner), m_entry(std::make_unique<QuickItemEntry>(data, std::move(context)))
{
    setObjectName(QStringLiteral("AddItemForm"));
    setModal(true);
    build();
    retranslate();
    m_entry->FormCreate();
    fillLists();
    showValues();
    const int level = m_entry->retailLevel();
    // Marks the price the shop sells at. m_prices keeps the order of retailLevel: 0 regular, 1
    // MSRP, 2 wholesale, so level 1 colours the MSRP editor.
    m_prices.at(size_t(level))->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: red; }"));
    InstallEnterAsTab(this);
    if (!Settings().windowsColours)
        applyColours();
}

TAddItemForm::~TAddItemForm() = default;

// Creates and places the controls without any captions; retranslate supplies the texts, so a
// change of language needs no rebuilding.
void TAddItemForm::build()
{
    resize(ClientWidth, ClientHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    m_mainPanel = new QWidget(this);
    auto* grid = new QGridLayout(m_mainPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each label made here is also appended to m_labels, and retranslate hands out its texts by
    // that order. A label added or moved in build needs the same change in the text list there.
    auto label = [this](QWidget* parent) {
        auto* l = new QLabel(parent);
        m_labels << l;
        return l;
    };
    m_itemCode = new QLineEdit(m_mainPanel);
    m_itemCode->setMaxLength(15);
    connect(m_itemCode, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            // setText puts the cursor at the end, so its place is kept for typing in the middle of
            // a code. textEdited reports only the user's edits, so this setText does not call the
            // handler again.
            const int at = m_itemCode->cursorPosition();
            m_itemCode->setText(text.toUpper());
            m_itemCode->setCursorPosition(at);
        }
    });
    m_itemCode->installEventFilter(this);
    m_next = new QPushButton(m_mainPanel);
    // Clicking "Next" leaves the focus in the code editor. Otherwise the click would send that
    // editor a FocusOut, and a prefix still being typed could be checked as if it were a finished
    // code.
    m_next->setFocusPolicy(Qt::NoFocus);
    connect(m_next, &QPushButton::clicked, this, &TAddItemForm::BtnNextClick);
    m_category1 = new QComboBox(m_mainPanel);
    m_category1->setEditable(true);
    // The sub-category list depends on the category, so it is refilled at each change of the text,
    // typed or chosen. clear and addItems change the box's own text too, hence the saved text is
    // put back, even when the new list does not contain it.
    connect(m_category1, &QComboBox::currentTextChanged, this, [this](const QString& category) {
        const QString sub = m_category2->currentText();
        m_category2->clear();
        m_category2->addItems(m_entry->subCategoryCodes(category));
        m_category2->setEditText(sub);
    });
    m_category2 = new QComboBox(m_mainPanel);
    m_category2->setEditable(true);
    m_description1 = new QLineEdit(m_mainPanel);
    m_description2 = new QLineEdit(m_mainPanel);
    m_maxLevel = new QLineEdit(m_mainPanel);
    m_minLevel = new QLineEdit(m_mainPanel);
    // These three labels enter m_labels ahead of the others; retranslate picks them out again,
    // since their captions come from the entry.
    for (size_t i = 0; i < m_prices.size(); ++i) {
        m_priceLabels[i] = label(m_mainPanel);
        m_prices[i] = new QLineEdit(m_mainPanel);
        m_prices[i]->setAlignment(Qt::AlignRight);
    }
    m_gst = new QCheckBox(m_mainPanel);
    m_pst = new QCheckBox(m_mainPanel);
    m_commission = new QCheckBox(m_mainPanel);
    m_oversell = new QCheckBox(m_mainPanel);
    m_printLabel = new QCheckBox(m_mainPanel);

    int row = 0;
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(m_itemCode, 1);
    codeRow->addWidget(m_next);
    grid->addWidget(label(m_mainPanel), row, 0);
    grid->addLayout(codeRow, row, 1);
    grid->addWidget(m_priceLabels[0], row, 2);
    grid->addWidget(m_prices[0], row++, 3);
    grid->addWidget(label(m_mainPanel), row, 0);
    grid->addWidget(m_category1, row, 1);
    grid->addWidget(m_priceLabels[1], row, 2);
    grid->addWidget(m_prices[1], row++, 3);
    grid->addWidget(label(m_mainPanel), row, 0);
    grid->addWidget(m_category2, row, 1);
    grid->addWidget(m_priceLabels[2], row, 2);
    grid->addWidget(m_prices[2], row++, 3);
    grid->addWidget(label(m_mainPanel), row, 0);
    grid->addWidget(m_description1, row, 1);
    grid->addWidget(label(m_mainPanel), row, 2);
    grid->addWidget(m_maxLevel, row++, 3);
    grid->addWidget(label(m_mainPanel), row, 0);
    grid->addWidget(m_description2, row, 1);
    grid->addWidget(label(m_mainPanel), row, 2);
    grid->addWidget(m_minLevel, row++, 3);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* box : {m_gst, m_pst, m_commission, m_oversell, m_printLabel})
        checks->addWidget(box);
    grid->addLayout(checks, row++, 0, 1, 4);
    outer->addWidget(m_mainPanel);

    m_descriptionsPanel = new QWidget(this);
    auto* descriptions = new QGridLayout(m_descriptionsPanel);
    descriptions->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < QuickAddDescriptionCount; ++i) {
        m_addLabels[size_t(i)] = new QLabel(m_descriptionsPanel);
        m_addDescriptions[size_t(i)] = new QLineEdit(m_descriptionsPanel);
        // Three label and editor pairs to a row: number 7 goes to row 2, its label in column 2 and
        // its editor in column 3. Twelve descriptions fill four rows.
        descriptions->addWidget(m_addLabels[size_t(i)], i / 3, (i % 3) * 2);
        descriptions->addWidget(m_addDescriptions[size_t(i)], i / 3, (i % 3) * 2 + 1);
    }
    outer->addWidget(m_descriptionsPanel);

    auto* bottom = new QHBoxLayout;
    m_suppLabel = label(this);
    m_suppCode = new QComboBox(this);
    // Only the drop-down list is widened, to give room for code and name together; the closed box
    // keeps its size.
    m_suppCode->view()->setMinimumWidth(400);
    // Made without the label helper, so retranslate never writes a caption over the supplier's
    // name.
    m_suppName = new QLabel(this);
    connect(m_suppCode, &QComboBox::currentIndexChanged, this, [this] {
        // The item's data holds the bare code, while its text is "code - name"; the look-up needs
        // the bare code.
        m_suppName->setText(m_entry->supplierName(m_suppCode->currentData().toString()));
    });
    m_update = new QPushButton(this);
    connect(m_update, &QPushButton::clicked, this, &TAddItemForm::BtnUpdateClick);
    m_ok = new QPushButton(this);
    // Neither OK nor Cancel is an automatic default button, so Enter pressed in an editor does not
    // trigger them.
    m_ok->setDefault(false);
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TAddItemForm::BtnOkClick);
    m_cancel = new QPushButton(this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(m_suppLabel);
    bottom->addWidget(m_suppCode);
    bottom->addWidget(m_suppName, 1);
    bottom->addWidget(m_update);
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    outer->addStretch();
    outer->addLayout(bottom);
}

// Sets every caption again and leaves the editors' contents alone, so it can run while the window
// is open. It also has to run after m_viewOnly changes, because the title depends on it.
void TAddItemForm::retranslate()
{
    setWindowTitle(m_viewOnly ? tr("Item File") : tr("Enter New Item"));
    const QStringList texts {tr("Item Code:"), tr("Category"), tr("Sub-Category"), tr("Description"),
        tr("Max. Level:"), tr("Description 2"), tr("Min. Level:"), tr("Supplier:")};
    // The other labels in the order build() made them, row by row.
    QList<QLabel*> plain;
    for (QLabel* l : m_labels)
        if (std::find(m_priceLabels.begin(), m_priceLabels.end(), l) == m_priceLabels.end())
            plain << l;
    for (int i = 0; i < plain.size() && i < texts.size(); ++i)
        plain.at(i)->setText(texts.at(i));
    const QStringList prices = m_entry->priceCaptions();
    // value() gives an empty string past the end of the list, so a short list of captions leaves
    // labels blank rather than failing.
    for (size_t i = 0; i < m_priceLabels.size(); ++i)
        m_priceLabels[i]->setText(prices.value(int(i)));
    const QStringList descriptions = m_entry->descriptionCaptions();
    for (size_t i = 0; i < m_addLabels.size(); ++i)
        m_addLabels[i]->setText(descriptions.value(int(i)));
    m_next->setText(tr("Next"));
    m_gst->setText(tr("GST/HST Taxable"));
    m_pst->setText(tr("PST Taxable"));
    m_commission->setText(tr("Commission"));
    m_oversell->setText(tr("Allow Oversell"));
    m_printLabel->setText(tr("Print Label"));
    m_ok->setText(tr("OK"));
    m_cancel->setText(tr("&Cancel"));
    m_update->setText(tr("Update &Descriptions"));
}

void TAddItemForm::applyColours()
{
    SetupScreenColors(this, TColor(Settings().formBackground), TColor(Settings().formText));
}

void TAddItemForm::fillLists()
{
    {
        // Without the blocker the first category added would become current and run the handler
        // that refills the sub-categories.
        const QSignalBlocker quiet(m_category1);
        m_category1->addItems(m_entry->categoryCodes());
    }
    const QSignalBlocker quiet(m_suppCode);
    // The empty first entry stands for no supplier and carries an empty code. Signals are blocked
    // while filling, so no supplier name is looked up for it.
    m_suppCode->addItem(QString(), QString());
    for (const auto& [code, name] : m_entry->suppliers())
        m_suppCode->addItem(code + QStringLiteral(" - ") + name, code);
    m_suppCode->setCurrentIndex(0);
}

// Copies the entry's values into the editors and overwrites whatever is there; callers that must
// keep typed text run readValues first. The supplier box is not touched, so a chosen supplier
// survives "Next" and "Update Descriptions".
void TAddItemForm::showValues()
{
    const QuickItemValues& v = m_entry->values;
    m_itemCode->setText(v.code);
    m_category1->setEditText(v.category1);
    m_category2->setEditText(v.category2);
    m_description1->setText(v.description1);
    m_description2->setText(v.description2);
    m_prices[0]->setText(moneyText(v.regPrice));
    m_prices[1]->setText(moneyText(v.msrPrice));
    m_prices[2]->setText(moneyText(v.wholesalePrice));
    m_maxLevel->setText(QString::number(v.maxLevel));
    m_minLevel->setText(QString::number(v.minLevel));
    m_gst->setChecked(v.gstTaxable);
    m_pst->setChecked(v.pstTaxable);
    m_commission->setChecked(v.commission);
    m_oversell->setChecked(v.oversell);
    m_printLabel->setChecked(v.printLabel);
    for (size_t i = 0; i < m_addDescriptions.size(); ++i)
        m_addDescriptions[i]->setText(v.addDescriptions[i]);
}

// The opposite of showValues, run before any entry action that works on the typed values. A level
// that is not a number is read as 0.
void TAddItemForm::readValues()
{
    QuickItemValues& v = m_entry->values;
    v.code = m_itemCode->text();
    v.category1 = m_category1->currentText();
    v.category2 = m_category2->currentText();
    v.description1 = m_description1->text();
    v.description2 = m_description2->text();
    v.regPrice = moneyValue(m_prices[0]->text());
    v.msrPrice = moneyValue(m_prices[1]->text());
    v.wholesalePrice = moneyValue(m_prices[2]->text());
    v.maxLevel = m_maxLevel->text().toDouble();
    v.minLevel = m_minLevel->text().toDouble();
    v.gstTaxable = m_gst->isChecked();
    v.pstTaxable = m_pst->isChecked();
    v.commission = m_commission->isChecked();
    v.oversell = m_oversell->isChecked();
    v.printLabel = m_printLabel->isChecked();
    for (size_t i = 0; i < m_addDescriptions.size(); ++i)
        v.addDescriptions[i] = m_addDescriptions[i]->text();
    // isHidden tells whether the box was hidden on purpose, whereas isVisible would also be false
    // while the window itself is not yet shown. Under a grid cell the supplier box is hidden and
    // the code stays empty.
    v.suppCode = !m_suppCode->isHidden() ? m_suppCode->currentData().toString() : QString();
}

void TAddItemForm::setSupplierVisible(bool visible)
{
    m_suppLabel->setVisible(visible);
    m_suppCode->setVisible(visible);
    m_suppName->setVisible(visible);
}

// The right is checked before anything changes, so a refusal leaves the window as it was. The
// other editors already show the defaults from the constructor; only the code is set here.
bool TAddItemForm::prepareAt(const QString& code, int left, int cellHeight, int cellTop)
{
    if (!m_entry->mayAdd())
        return false;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("TAddItemForm { border: 1px solid black; }"));
    m_entry->values.code = code;
    m_itemCode->setText(code);
    setSupplierVisible(false);
    // The screen is the one holding the cell's corner, with the primary one for a point outside
    // every screen. Its top is passed on as well as its height, because a second monitor need not
    // start at 0.
    QScreen* screen = QGuiApplication::screenAt(QPoint(left, cellTop));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    resize(ClientWidth, ClientHeight);
    move(left, QuickEntryTop(cellTop, cellHeight, area.top(), area.height()));
    return true;
}

bool TAddItemForm::ShowAt(QString& code, int left, int cellHeight, int cellTop)
{
    if (!prepareAt(code, left, cellHeight, cellTop)) {
        code.clear();
        return false;
    }
    if (exec() != QDialog::Accepted) {
        code.clear();
        return false;
    }
    // Taken from the editor, as the user or "Next" may have replaced the code passed in.
    code = m_itemCode->text();
    return true;
}

bool TAddItemForm::prepareForCode(const QString& code)
{
    m_entry->values.code = code;
    // Decided before the right is asked for: an existing item is only displayed, so it opens even
    // for a user who may not add items.
    m_viewOnly = m_entry->itemExists(code);
    if (!m_viewOnly && !m_entry->mayAdd())
        return false;
    setWindowFlags(Qt::Dialog);
    if (m_viewOnly) {
        m_entry->loadItem(code);
        showValues();
        // Disabling a panel disables everything in it, "Next" included. Cancel lies outside both
        // panels and remains the button that closes the view.
        m_mainPanel->setEnabled(false);
        m_descriptionsPanel->setEnabled(false);
        m_ok->setEnabled(false);
        m_update->setEnabled(false);
    } else {
        m_itemCode->setText(code);
    }
    setSupplierVisible(true);
    retranslate();
    resize(ClientWidth, FramedHeight);
    const QRect around = parentWidget() ? parentWidget()->window()->frameGeometry()
                                        : QGuiApplication::primaryScreen()->availableGeometry();
    // Half the window's size is taken off the centre point: at 689 by 355 that is 344 and 177
    // pixels.
    move(around.center() - QPoint(width() / 2, height() / 2));
    return true;
}

bool TAddItemForm::ShowForCode(QString& code)
{
    if (!prepareForCode(code))
        return false;
    const bool accepted = exec() == QDialog::Accepted;
    code = m_itemCode->text();
    return accepted;
}

// Closes the window as cancelled when the entry finds the code taken. ShowAt then empties the
// caller's code, while ShowForCode still returns the text of the editor.
void TAddItemForm::ItemCodeExit()
{
    if (m_viewOnly)
        return;
    m_entry->values.code = m_itemCode->text();
    if (m_entry->ItemCodeExit())
        reject();
}

// The entry works on its values, not on the editors, so they are read first; otherwise showValues
// would put old values over everything typed since.
void TAddItemForm::BtnUpdateClick()
{
    readValues();
    m_entry->BtnUpdateClick();
    showValues();
}

void TAddItemForm::BtnNextClick()
{
    readValues();
    // When no code is proposed the editors are left exactly as typed.
    if (m_entry->nextCode())
        showValues();
}

void TAddItemForm::BtnOkClick()
{
    // The code is OK's now: the editor losing the focus as the window closes checks nothing.
    m_itemCode->setModified(false);
    readValues();
    // On failure showValues is not called, so the editors keep their text, and the focus returns
    // to the code for another try.
    if (m_entry->BtnOkClick())
        accept();
    else
        m_itemCode->setFocus();
}

bool TAddItemForm::eventFilter(QObject* watched, QEvent* e)
{
    // setText clears the modified flag, so a code put there by the program is not checked on
    // leaving. The flag is cleared before the check because closing the window can take the focus
    // away again. The event itself is passed on, as the editor needs it too.
    if (watched == m_itemCode && e->type() == QEvent::FocusOut && m_itemCode->isModified() && isVisible()) {
        m_itemCode->setModified(false);
        ItemCodeExit();
    }
    return QDialog::eventFilter(watched, e);
}

bool TAddItemForm::event(QEvent* e)
{
    if (e->type() == WM_RETRANSLATE) {
        retranslate();
        return true;
    }
    // Activation only refreshes the colours and must still reach QDialog, while the program's own
    // recolour message ends here.
    if (e->type() == WM_RECOLOUR || e->type() == QEvent::WindowActivate) {
        if (!Settings().windowsColours)
            applyColours();
        if (e->type() == WM_RECOLOUR)
            return true;
    }
    return QDialog::event(e);
}
