// The exchange files' folder picker on the screen.
#include "ExchangeFolderChooser.h"

#include "BrowseForFolder.h"
#include "ExchangeFiles.h"
#include "FormUtils.h"

void InstallExchangeFolderChooser()
{
    Exchange::SetFolderChooser([](QString& folder) { return BrowseForFolder(MainForm(), folder); });
}
