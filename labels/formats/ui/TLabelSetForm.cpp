// The label set-up window.
#include "TLabelSetForm.h"

#include "Dialogs.h"
#include "WindowMessages.h"
#include "dUtils06.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QCompleter>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds the modal set-up dialog and carries one choice through it. Execute resets m_setup, shows
// its values in the controls and enters the modal loop; accept copies the controls back into
// m_setup and lets the dialog close only when m_setup takes them, after which Execute hands the
// result to its caller. Button ids are cast to and from the choice enums, so the order of the
// captions must stay in step with LabelRowsChoice and LabelIncludeChoice.
constexpr const char* RowsCaptions[] = {
    QT_TRANSLATE_NOOP("Kvel", "Two Row"),
    QT_TRANSLATE_NOOP("Kvel", "Three Row"),
    QT_TRANSLATE_NOOP("Kvel", "Four Row"),
};
constexpr const char* IncludeCaptions[] = {
    QT_TRANSLATE_NOOP("Kvel", "None"),
    QT_TRANSLATE_NOOP("Kvel", "Barcode"),
    QT_TRANSLATE_NOOP("Kvel", "Image"),
};

// A group of three radio buttons side by side, numbered 0 to 2.
QGroupBox* radioGroup(const QString& title, const char* const (&captions)[3], QButtonGroup* group, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(box);
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(QCoreApplication::translate("Kvel", captions[i]), box);
        // The explicit id is the caption's index, so "Four Row" is 2. Without it Qt would hand out
        // negative ids and the casts in Execute and accept would no longer fit.
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return box;
}

// A script-style face for the explanation; italic when the system has none.
QFont explanationFont(const QFont& base)
{
    QFont script = base;
    script.setFamilies({QStringLiteral("cursive")});
    script.setStyleHint(QFont::Cursive);
    // QFontInfo reports the face really matched, not the one asked for; the same family as the
    // base means that the request found no script face.
    if (QFontInfo(script).family() != QFontInfo(base).family())
        return script;
    QFont italic = base;
    italic.setItalic(true);
    return italic;
}

} // namespace

TLabelSetForm::TLabelSetForm(const LabelSetFormSettings& settings, QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("LabelSetForm"));
    setWindowTitle(tr("Label Setup Form"));

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QVBoxLayout(frame);
    m_explanation = new QLabel(
        tr("To prepare the label specifications, select the label type, the number of rows and if it is required "
           "include barcode or image, then press the Enter key on your keyboard or click the OK Button."),
        frame);
    m_explanation->setWordWrap(true);
    m_explanation->setFont(explanationFont(font()));
    frameLayout->addWidget(m_explanation);

    m_stockBox = new QComboBox(this);
    // This has to come before the completer calls below, because a combo box has a completer only
    // while it is editable.
    m_stockBox->setEditable(true);
    // Typed text stays in the edit line and is not added to the list when Enter is pressed.
    m_stockBox->setInsertPolicy(QComboBox::NoInsert);
    m_stockBox->setMaxVisibleItems(20);
    m_stockBox->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    m_stockBox->completer()->setCompletionMode(QCompleter::InlineCompletion);

    m_rows = new QButtonGroup(this);
    m_include = new QButtonGroup(this);
    QGroupBox* rowsBox = radioGroup(tr("Number of rows"), RowsCaptions, m_rows, this);
    QGroupBox* includeBox = radioGroup(tr("Include"), IncludeCaptions, m_include, this);

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(m_stockBox);
    layout->addWidget(rowsBox);
    layout->addWidget(includeBox);
    layout->addStretch();
    layout->addLayout(buttons);

    // Designed at 282 x 246; a wider system font takes the room its captions need, never less.
    const int width = std::max(int(ScaleToScreen(282)), layout->minimumSize().width());
    // The explanation wraps, so its height depends on the width; the width is settled first and
    // the height is worked out from it.
    const int height = std::max(int(ScaleToScreen(246)), layout->totalHeightForWidth(width));
    setFixedSize(width, height);
    if (!settings.windowsColours)
        SetupScreenColors(this, settings.formBackground, settings.formText);

    // accept is virtual, so the OK button runs the override with its stock check before anything
    // closes.
    connect(m_ok, &QPushButton::clicked, this, &TLabelSetForm::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TLabelSetForm::reject);
}

TLabelSetForm::~TLabelSetForm() = default;

QRadioButton* TLabelSetForm::rowsButton(LabelRowsChoice rows) const
{
    return qobject_cast<QRadioButton*>(m_rows->button(int(rows)));
}

QRadioButton* TLabelSetForm::includeButton(LabelIncludeChoice include) const
{
    return qobject_cast<QRadioButton*>(m_include->button(int(include)));
}

int TLabelSetForm::Execute(LabelRowsChoice& rows, LabelIncludeChoice& include, LabelStock& stock)
{
    // This must precede the two lines below, which read the starting rows and include values from
    // m_setup.
    m_setup.begin();
    m_rows->button(int(m_setup.rows))->setChecked(true);
    m_include->button(int(m_setup.include))->setChecked(true);
    // Emptying the box first keeps a second Execute on the same window from listing the stocks
    // twice.
    m_stockBox->clear();
    m_stockBox->addItems(LabelSetup::stockNames());
    m_stockBox->setCurrentIndex(0);
    m_stockBox->setFocus();

    if (exec() != QDialog::Accepted)
        return ModalCancel;
    // The caller's variables are written only past this point, once accept has validated m_setup.
    rows = m_setup.rows;
    include = m_setup.include;
    stock = m_setup.stock();
    return ModalOk;
}

void TLabelSetForm::accept()
{
    // checkedId would be -1 with no button checked; Execute checks one in each group beforehand,
    // and an exclusive group does not let the user clear it.
    m_setup.rows = LabelRowsChoice(m_rows->checkedId());
    m_setup.include = LabelIncludeChoice(m_include->checkedId());
    m_setup.stockText = m_stockBox->currentText();
    QString refusal;
    // A refusal returns without calling QDialog::accept, so the modal loop goes on. The whole text
    // is left selected, and the next key typed replaces the refused name.
    if (!m_setup.accept(&refusal)) {
        ShowDialog(tr("Error"), QStringLiteral("H"), refusal, QString());
        m_stockBox->setFocus();
        m_stockBox->lineEdit()->selectAll();
        return;
    }
    QDialog::accept();
}
