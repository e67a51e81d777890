// An answerer for tests: answers each question with the next answer queued, and keeps every question
// asked, so a test can drive any window that asks the user something and check exactly what it asked.
//
//     ScriptedDialogAnswerer user;          // installed until it goes out of scope
//     user.press('N');                      // the next question is answered with its "&No" button
//     form.BtnSaveClick();
//     QCOMPARE(user.requests().at(0).text, "Do you wish to save?");
#pragma once

#include "DialogSeam.h"

#include <QList>

class ScriptedDialogAnswerer : public DialogAnswerer {
public:
    ScriptedDialogAnswerer();
    ~ScriptedDialogAnswerer() override;

    // Queue an answer: the button whose answer letter is `letter`; the button numbered `number` (1-based);
    // the close box; for an input, OK with `text` typed in the box, or Cancel. OK pressed by letter or
    // number keeps the box's starting text.
    ScriptedDialogAnswerer& press(QChar letter);
    ScriptedDialogAnswerer& pressButton(int number);
    ScriptedDialogAnswerer& closeBox();
    ScriptedDialogAnswerer& enter(const QString& text);
    ScriptedDialogAnswerer& cancel();

    // When set, a message with one button (ShowInfo, ShowError, a "&Ok" message) is acknowledged with that
    // button without taking a queued answer; it is still recorded. Off at first.
    void setAcknowledgeMessages(bool on) { m_acknowledgeMessages = on; }

    const QList<DialogRequest>& requests() const { return m_requests; }
    // Questions asked with no answer queued, or whose queued letter matched no button; each was answered
    // as if closed.
    int unexpected() const { return m_unexpected; }
    int pending() const { return int(m_answers.size()); }

    DialogReply answer(const DialogRequest& request) override;

private:
    struct Answer {
        QChar letter;
        int button = 0;
        QString text;
        bool typed = false; // text replaces the box's starting text
    };
    ScopedDialogAnswerer m_scope;
    QList<Answer> m_answers;
    QList<DialogRequest> m_requests;
    int m_unexpected = 0;
    bool m_acknowledgeMessages = false;
};
