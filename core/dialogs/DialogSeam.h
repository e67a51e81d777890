// The one way every message, question and text input of the program reaches the user. ShowDialog,
// ShowInfo, InputDialog and ShowError describe what they ask in a DialogRequest and hand it to the
// installed answerer; a test installs its own answerer so that any window runs headless, and without one
// the screen dialogs answer (they install themselves when the program links core_dialogs_ui).
#pragma once

#include <QString>
#include <QStringList>

enum class DialogKind {
    Message, // ShowDialog and ShowInfo: a text and a row of buttons
    Input, // InputDialog: a prompt, a text box, OK and Cancel
    Error, // ShowError: the library's error box, one OK button
};

struct DialogRequest {
    DialogKind kind = DialogKind::Message;
    QString caption; // the window caption; empty: a window without a title bar
    QString dlgType; // '?', 'A', 'H', 'I', '!' (either case), anything else: no icon
    QString text; // the prepared text: ";" separates the lines
    QStringList buttons; // captions as shown, hot keys marked by "&" ("&Yes", "&No")
    QString value; // Input: the text box's starting text, trimmed of blanks
    int valueWidthChars = 0; // Input: the text box is this many "W" wide (the untrimmed value's length)
    bool sound = false; // the type's sound goes with the dialog

    QStringList lines() const { return text.split(u';'); }
    // The 1-based number of the button whose answer letter is `letter`, or 0.
    int buttonFor(QChar letter) const;
};

// The answer: which button closed the dialog, numbered 1, 2, ... from the left, and for an input the
// text box's text. The close box (and Escape) counts as number 2.
struct DialogReply {
    static constexpr int CloseBox = 2;

    int button = CloseBox;
    QString value;

    static DialogReply pressed(int button, QString value = {}) { return { button, std::move(value) }; }
    static DialogReply closed() { return { CloseBox, {} }; }
};

class DialogAnswerer {
public:
    virtual ~DialogAnswerer();
    virtual DialogReply answer(const DialogRequest& request) = 0;
};

// The test's answerer, which takes precedence over the screen; nullptr removes it.
void SetDialogAnswerer(DialogAnswerer* answerer);
DialogAnswerer* InstalledDialogAnswerer();
// The screen dialogs; set by core_dialogs_ui when it is linked.
void SetDialogPresenter(DialogAnswerer* presenter);

// Hands a request to the answerer, else to the screen. With neither, the question is logged and answered
// as if the dialog had been closed.
DialogReply AskUser(const DialogRequest& request);

// Installs an answerer for the life of a scope and puts the previous one back.
class ScopedDialogAnswerer {
public:
    explicit ScopedDialogAnswerer(DialogAnswerer* answerer);
    ~ScopedDialogAnswerer();
    ScopedDialogAnswerer(const ScopedDialogAnswerer&) = delete;
    ScopedDialogAnswerer& operator=(const ScopedDialogAnswerer&) = delete;

private:
    DialogAnswerer* m_previous;
};
