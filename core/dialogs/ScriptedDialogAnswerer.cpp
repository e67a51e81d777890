// The test answerer: queued answers in, recorded questions out.
#include "ScriptedDialogAnswerer.h"

#include <QDebug>

// Hands out queued answers first in, first out, so a test must queue them before running the code
// that asks. Each question is recorded before an answer is looked for, and one that finds no
// usable answer is closed and adds to m_unexpected.
ScriptedDialogAnswerer::ScriptedDialogAnswerer()
    : m_scope(this)
{
}

ScriptedDialogAnswerer::~ScriptedDialogAnswerer() = default;

ScriptedDialogAnswerer& ScriptedDialogAnswerer::press(QChar letter)
{
    m_answers.append({ letter.toUpper(), 0, {} });
    return *this;
}

ScriptedDialogAnswerer& ScriptedDialogAnswerer::pressButton(int number)
{
    m_answers.append({ QChar(), number, {} });
    return *this;
}

ScriptedDialogAnswerer& ScriptedDialogAnswerer::closeBox()
{
    return pressButton(DialogReply::CloseBox);
}

ScriptedDialogAnswerer& ScriptedDialogAnswerer::enter(const QString& text)
{
    m_answers.append({ QChar(), 1, text, true });
    return *this;
}

ScriptedDialogAnswerer& ScriptedDialogAnswerer::cancel()
{
    return pressButton(2);
}

DialogReply ScriptedDialogAnswerer::answer(const DialogRequest& request)
{
    m_requests.append(request);
    if (m_acknowledgeMessages && request.kind != DialogKind::Input && request.buttons.size() == 1)
        return DialogReply::pressed(1);
    if (m_answers.isEmpty()) {
        ++m_unexpected;
        qWarning() << "unexpected question:" << request.caption << request.text;
        return DialogReply::closed();
    }
    // The answer is used up even when its letter then matches no button, so the next question
    // takes the one after it.
    const Answer a = m_answers.takeFirst();
    int button = a.button;
    if (!a.letter.isNull()) {
        button = request.buttonFor(a.letter);
        if (button == 0) {
            ++m_unexpected;
            qWarning() << "no button answers" << a.letter << "in" << request.buttons;
            return DialogReply::closed();
        }
    }
    // An answer without typed text gives back the request's own value, as an input box left
    // untouched would.
    return DialogReply::pressed(button, a.typed ? a.text : request.value);
}
