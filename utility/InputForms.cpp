// The two modal input dialogs (a text, an amount or percentage) and the picture viewer.
#include "LibraryText.h"
#include "LibraryWindows.h"
#include "WindowSeam.h"

#include <QDoubleSpinBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// The frame shared by both input dialogs: question icon, prompt, Ok and Cancel; the editor is added by
// the caller at its own place.
struct InputDialog {
    // Parent of the widgets below and of the caller's editor. It is destroyed with the struct and
    // deletes them, so none of the pointers may be used after that.
    QDialog dialog;
    QLabel* icon = nullptr;
    QLabel* prompt = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;

    // r is the rectangle the dialog is centred in.
    InputDialog(const QRect& r, const QString& caption, const QString& promptText)
    {
        dialog.setObjectName(QStringLiteral("InputForm"));
        // Replaces the whole set of flags; with CustomizeWindowHint the title bar has just the
        // title and close button asked for here.
        dialog.setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
        dialog.setWindowTitle(caption);
        dialog.setWindowIcon(QIcon());
        // Set before the editor is added, because the callers take the editor's height from its
        // size hint, which depends on the font.
        dialog.setFont(WindowSeam::libraryFont(10));
        // The size must be fixed before the move, since centring reads it.
        dialog.setFixedSize(300, 160);
        dialog.move(WindowSeam::centredIn(r, dialog.size()));

        icon = new QLabel(&dialog);
        icon->setObjectName(QStringLiteral("Image"));
        icon->setGeometry(15, 15, 40, 54);
        icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));

        prompt = new QLabel(promptText, &dialog);
        prompt->setObjectName(QStringLiteral("Prompt"));
        prompt->setGeometry(55, 10, 240, 40);
        prompt->setWordWrap(true);
        prompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

        ok = new QPushButton(LibraryText::tr("Ok"), &dialog);
        ok->setObjectName(QStringLiteral("BtnOk"));
        ok->setGeometry(70, 95, 75, 25);
        // Enter presses Ok unless another button has the focus.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

        cancel = new QPushButton(LibraryText::tr("Cancel"), &dialog);
        cancel->setObjectName(QStringLiteral("BtnCancel"));
        cancel->setGeometry(155, 95, 75, 25);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    }
};

}  // namespace

// text supplies the first content and receives the result. It is written after Ok alone; on
// Cancel, Escape or the close button it keeps its value and the result is false.
bool DisplayInputTextForm(const QRect& r, QString& text, const QString& caption, const QString& prompt, int maxLen,
                          bool password)
{
    InputDialog d(r, caption, prompt);
    auto* edit = new QLineEdit(text, &d.dialog);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setGeometry(15, 60, 260, edit->sizeHint().height());
    // Zero or less leaves Qt's own limit. A longer initial text is cut at once: "abcdef" with
    // maxLen 4 shows "abcd", and Ok then stores that.
    if (maxLen > 0)
        edit->setMaxLength(maxLen);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    edit->setFocus();
    if (WindowSeam::runModal(d.dialog) != QDialog::Accepted)
        return false;
    text = edit->text();
    return true;
}

// value is the starting amount and, after Ok, the result; otherwise it is left alone and false is
// returned.
bool DisplayInputValueForm(const QRect& r, Currency& value, const QString& caption, const QString& prompt,
                           double maxValue, int kind)
{
    // Limits of the editor: kind 1 a percentage up to 100, kind 0 up to maxValue unless it is 0, any other
    // kind none but the range of money itself.
    constexpr double NoLimit = 900000000000000.0;
    InputDialog d(r, caption, prompt);
    auto* edit = new QDoubleSpinBox(&d.dialog);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setGeometry(80, 60, 140, edit->sizeHint().height());
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Typing does not update the spin box's value key by key, which is why the text is interpreted
    // explicitly after Ok.
    edit->setKeyboardTracking(false);
    double maximum = NoLimit;
    if (kind == 1) {
        // A percentage is held as the number shown: 12.5 means 12.5%, not 0.125.
        edit->setDecimals(2);
        edit->setSuffix(QStringLiteral("%"));
        maximum = 100.0;
    } else {
        edit->setDecimals(4);
        if (kind == 0 && maxValue != 0)
            maximum = maxValue;
    }
    // Decimals and range come before the value, because setValue rounds to the one and clamps to
    // the other: with a maximum of 500, a starting value of 750 shows as 500. Negative amounts are
    // accepted for all kinds.
    edit->setRange(-NoLimit, maximum);
    edit->setValue(value.toDouble());
    edit->setFocus();
    // The first key typed replaces the old amount.
    edit->selectAll();
    if (WindowSeam::runModal(d.dialog) != QDialog::Accepted)
        return false;
    // Brings text still being edited into value(); without it Ok could return the amount from
    // before the typing.
    edit->interpretText();
    value = Currency::fromDouble(edit->value());
    return true;
}

void DisplayFullPicture(const QRect& r, const QString& fileName)
{
    // A null name is quietly ignored; an empty but non-null one goes on to the reader.
    if (fileName.isNull())
        return;
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull()) {
        InfoMessage(LibraryText::fill(LibraryText::tr("%s is not a valid picture file."), {fileName}),
                    reader.errorString());
        // The user has already been told, so the action ends with the exception that carries no
        // further message to show.
        throw EAbort();
    }
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("FullPicture"));
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    dialog.setWindowTitle(fileName);
    dialog.setWindowIcon(QIcon());
    dialog.setFont(WindowSeam::libraryFont(10));
    auto* picture = new QLabel(&dialog);
    picture->setObjectName(QStringLiteral("Image"));
    picture->setPixmap(QPixmap::fromImage(image));
    picture->setGeometry(0, 0, image.width(), image.height());
    // Window and label take the size of the image, without scaling, and centring needs that size
    // first.
    dialog.setFixedSize(image.size());
    dialog.move(WindowSeam::centredIn(r, dialog.size()));
    WindowSeam::runModal(dialog);
}
