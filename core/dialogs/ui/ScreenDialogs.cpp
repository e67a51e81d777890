// The dialogs on screen: the arrow cursor and the warning sound while a question waits for its answer.
#include "ScreenDialogs.h"

#include "FormUtils.h"
#include "TDialogForm.h"

#include <QApplication>
#include <QMessageBox>

// Named by the link options of core_dialogs_ui, so that this file, and the registration below, are always
// part of a program that links it.
extern "C" {
int kvelScreenDialogsAnchor = 0;
}

namespace {

ScreenDialogs g_screenDialogs;
const bool g_registered = (SetDialogPresenter(&g_screenDialogs), true);

DialogReply showErrorBox(const DialogRequest& request)
{
    QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("Kvel", "Error"),
        request.caption + u'\n' + request.text, QMessageBox::Ok, MainForm());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    return DialogReply::pressed(1);
}

} // namespace

DialogReply ScreenDialogs::answer(const DialogRequest& request)
{
    Q_UNUSED(g_registered);
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    DialogReply reply;
    if (request.kind == DialogKind::Error) {
        reply = showErrorBox(request);
    } else {
        TDialogForm form(request, MainForm());
        if (request.sound)
            QApplication::beep();
        const int number = form.exec();
        reply = DialogReply::pressed(number, form.value());
    }
    QGuiApplication::restoreOverrideCursor();
    return reply;
}
