// The selected text of the focused control. Another program's controls are out of reach here, so these
// work on this program's focused editor; with no focused control of ours the primary selection (the
// text selected last in any program) stands in for reading.
#include "LibraryWindows.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

QLineEdit* lineEditOf(QWidget* w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->lineEdit();
    if (qobject_cast<QAbstractSpinBox*>(w))
        return w->findChild<QLineEdit*>();
    return nullptr;
}

QString fromDocument(QString text)
{
    return text.replace(QChar(0x2029), QLatin1Char('\n'));
}

}  // namespace

QString CurrentSelectedText()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard && clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString();
    }
    if (QLineEdit* edit = lineEditOf(focus))
        return edit->selectedText();
    if (auto* edit = qobject_cast<QTextEdit*>(focus))
        return fromDocument(edit->textCursor().selectedText());
    if (auto* edit = qobject_cast<QPlainTextEdit*>(focus))
        return fromDocument(edit->textCursor().selectedText());
    return QString();
}

void ReplaceSelectedText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    // What pasting the clipboard does, without depending on the clipboard being readable back.
    if (QLineEdit* edit = lineEditOf(focus)) {
        if (!edit->isReadOnly())
            edit->insert(text);
    } else if (auto* edit = qobject_cast<QTextEdit*>(focus)) {
        if (!edit->isReadOnly())
            edit->insertPlainText(text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(focus)) {
        if (!edit->isReadOnly())
            edit->insertPlainText(text);
    }
}
