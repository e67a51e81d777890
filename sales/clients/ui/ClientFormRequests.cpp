/*
 * Hands each request straight on: the report code unchanged, help as context 2000.
 */
#include "ClientFormRequests.h"

#include "MainFormModules.h"

void RequestClientReport(int reportCode)
{
    RequestReport(reportCode);
}

void ShowClientHelp()
{
    ShowHelpContext(2000);
}
