// ShowDialog, ShowInfo, ShowMessage, InputDialog and ShowError: each builds its request and asks through the seam.
#include "Dialogs.h"

#include "DialogSeam.h"
#include "DialogText.h"

#include <QGuiApplication>

namespace {

// Leading blanks and control characters go.
QString trimLeft(const QString& s)
{
    // Stops at the end of the string, so a caption of blanks only becomes empty.
    qsizetype i = 0;
    while (i < s.size() && s.at(i) <= u' ')
        ++i;
    return s.mid(i);
}

} // namespace

QChar ShowDialog(const QString& caption, const QString& dlgType, const QString& msg, const QString& buttons)
{
    DialogRequest request;
    request.kind = DialogKind::Message;
    request.caption = trimLeft(caption);
    request.dlgType = dlgType.left(1);
    request.text = PrepareDialogText(msg);
    // The cut list is kept in the request and also decodes the reply below, so a button number
    // means the same word on both sides.
    request.buttons = DialogButtons(buttons).mid(0, MaxDialogButtons);
    request.sound = true;
    const DialogReply reply = AskUser(request);
    // A closed dialog replies 2: with "&Yes &No" that gives 'N', with a single button a blank.
    return DialogAnswer(request.buttons, reply.button);
}

void ShowInfo(const QString& msg)
{
    // The answer is dropped, as one button leaves nothing to choose.
    ShowDialog(QGuiApplication::applicationDisplayName(), QStringLiteral("I"), msg, QStringLiteral("Ok"));
}

void ShowMessage(const QString& text)
{
    DialogRequest request;
    request.caption = QGuiApplication::applicationDisplayName();
    // Line breaks (CR, LF or both) start new lines, as in the other boxes.
    request.text = PrepareDialogText(text);
    // Kind, type and sound keep their defaults, which makes this a silent message without an icon.
    request.buttons = QStringList {QStringLiteral("OK")};
    AskUser(request);
}

bool InputDialog(const QString& caption, const QString& dlgType, const QString& prompt, QString& value)
{
    DialogRequest request;
    request.kind = DialogKind::Input;
    request.caption = trimLeft(caption);
    request.dlgType = dlgType.left(1);
    request.text = PrepareDialogText(prompt);
    // The joined string is split at the blank, which makes OK button 1 and Cancel button 2.
    request.buttons = DialogButtons(QStringLiteral("&OK ") + QCoreApplication::translate("Kvel", "&Cancel"));
    request.value = value.trimmed();
    // Counted before trimming: "ab" followed by three blanks starts as "ab" in a box five
    // characters wide.
    request.valueWidthChars = int(value.size());
    const DialogReply reply = AskUser(request);
    // Closing the box replies 2, the same as Cancel, so value is written only after OK.
    if (reply.button != 1)
        return false;
    value = reply.value;
    return true;
}

void ShowError(const QString& msg, const QString& caption)
{
    DialogRequest request;
    request.kind = DialogKind::Error;
    // Tests for null, not empty: an empty caption is passed on as it is.
    request.caption = caption.isNull() ? QCoreApplication::translate("Kvel", "Error.") : caption.left(255);
    request.dlgType = QStringLiteral("H");
    request.text = msg;
    request.buttons = QStringList { QStringLiteral("OK") };
    AskUser(request);
}
