// Where every question goes: the installed answerer, else the screen.
#include "DialogSeam.h"

#include "DialogText.h"

#include <QLoggingCategory>

// Routes a request to one of two installed objects: AskUser tries the answerer first, then the
// presenter, and otherwise logs a warning and replies as closed. ScopedDialogAnswerer swaps the
// same answerer pointer that SetDialogAnswerer sets.
Q_LOGGING_CATEGORY(lcDialogs, "kvel.dialogs")

namespace {
// Not owned: an installed object must outlive its installation. Constant initialisation keeps a
// pointer set during static start-up from being overwritten later.
constinit DialogAnswerer* g_answerer = nullptr;
constinit DialogAnswerer* g_presenter = nullptr;
} // namespace

DialogAnswerer::~DialogAnswerer() = default;

int DialogRequest::buttonFor(QChar letter) const
{
    for (int i = 0; i < buttons.size(); ++i)
        if (ButtonAnswer(buttons.at(i)) == letter.toUpper())
            return i + 1;
    return 0;
}

void SetDialogAnswerer(DialogAnswerer* answerer)
{
    g_answerer = answerer;
}

DialogAnswerer* InstalledDialogAnswerer()
{
    return g_answerer;
}

void SetDialogPresenter(DialogAnswerer* presenter)
{
    g_presenter = presenter;
}

DialogReply AskUser(const DialogRequest& request)
{
    if (g_answerer)
        return g_answerer->answer(request);
    if (g_presenter)
        return g_presenter->answer(request);
    qCWarning(lcDialogs) << "no one to answer" << request.caption << request.text << "- taken as closed";
    return DialogReply::closed();
}

ScopedDialogAnswerer::ScopedDialogAnswerer(DialogAnswerer* answerer)
    : m_previous(g_answerer)
{
    g_answerer = answerer;
}

ScopedDialogAnswerer::~ScopedDialogAnswerer()
{
    // Nested scopes must end in reverse order, or an older answerer comes back.
    g_answerer = m_previous;
}
