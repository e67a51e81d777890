// What the client window asks of the main window: a report request and its help page. Kept apart from
// the window, whose till links and the main menus share a name.
#pragma once

void RequestClientReport(int reportCode);
void ShowClientHelp();
