// The screen presenter: answers the program's questions with TDialogForm and the error box. It installs
// itself as the presenter when the program links core_dialogs_ui; a test's answerer still comes first.
#pragma once

#include "DialogSeam.h"

class ScreenDialogs : public DialogAnswerer {
public:
    DialogReply answer(const DialogRequest& request) override;
};
