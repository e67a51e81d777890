// The modal label format editor.
#include "RunLabelFormatEditor.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "RegisterLabelFmtForm.h"
#include "TLabelFmtForm.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QEventLoop>

// Turns the label kind into a format kind and runs the editor as a local window with its own event
// loop, so the call returns only once that window is hidden.
bool RunLabelFormatEditor(int labelKind, QWidget* owner)
{
    const std::optional<LabelFormatKind> kind = FormatKindForLabelKind(labelKind);
    if (!kind) {
        ShowMessage(QCoreApplication::translate("Kvel", "Label Type not defined"));
        return false;
    }
    try {
        TLabelFmtForm form(LabelFmtContext(), owner);
        form.setWindowFlag(Qt::Window);
        form.setWindowModality(Qt::ApplicationModal);
        form.SetupLabelFormats(*kind);
        form.show();
        QEventLoop loop;
        // WaitForMoreEvents sleeps between events, and visibility is tested again after each
        // batch.
        while (form.isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    } catch (const Exception& e) {
        ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"), e.message(), QString());
    }
    return true;
}
