// The one way window handlers run work that may fail.
#include "GuardedHandler.h"

#include "Dialogs.h"
#include "KvelText.h"
#include "dUtils06.h"

#include <exception>

// Runs a handler's work in one try block, answers whether it ended normally, and hands the text of
// a failure to a teller function, by default an error box.
void ShowHandlerError(const QString& text)
{
    ShowDialog(Kvel::tr("Error"), QStringLiteral("H"), text, Kvel::tr("&Ok"));
}

HandlerFailureTeller HandlerErrorBox(const QString& dlgType, const QString& buttons)
{
    // Both texts are captured by value, because the teller is called after this function has
    // returned.
    return [dlgType, buttons](const QString& text) { ShowDialog(Kvel::tr("Error"), dlgType, text, buttons); };
}

bool Guarded(const std::function<void()>& work, const HandlerFailureTeller& tell)
{
    try {
        work();
        return true;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        tell(e.message());
    } catch (const std::exception& e) {
        tell(QString::fromUtf8(e.what()));
    }
    // Reached after each failure caught above, whether it was told or silent.
    return false;
}
