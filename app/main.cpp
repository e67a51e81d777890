// KvelLbl: program entry.
#include "CreateMainForm.h"
#include "FormUtils.h"
#include "MailStaging.h"
#include "Posting.h"
#include "ProgramApplication.h"
#include "ProgramWindows.h"
#include "RunLogin.h"
#include "RunProgram.h"
#include "SalePostingSupport.h"
#include "TData.h"
#include "dUtils06.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    ProgramApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KvelLbl"));

    // Number and date conversions follow the program's own format settings from the start.
    FormatSettings() = TFormatSettings();

    // The windows of the other subsystems behind their menu entries.
    RegisterProgramWindows();
    // The posting engines refresh the open windows once a posting is committed.
    SetPostingRefresh([] { BroadcastRefresh(); });
    SetSalePostingRefresh([] { BroadcastRefresh(); });

    // Mail attachments a run that ended abruptly left behind.
    MailStaging::SweepMailStaging();

    return RunProgram({
        .arguments = QCoreApplication::arguments(),
        .executableFolder = QCoreApplication::applicationDirPath(),
        .logIn = [] { return RunLogin(*Data()); },
        .programVariant = KVEL_PROGRAM_VARIANT,
    },
    {
        .createMainWindow = CreateMainForm,
        .saveSettingsOnClose = false,  // the main window writes them as it closes
    });
}
