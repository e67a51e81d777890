// The page tabs of the program's windows: the selected tab's caption bold on the "Active Tab" colour,
// the others plain on the "Regular Tab" colour; with "Windows Colours" on, the tabs keep the system's
// colours and only the bold caption marks the selected one. Windows call it when they are created and
// again on WM_RECOLOUR.
#pragma once

class QTabWidget;

void SetupPageTabs(QTabWidget* tabs);
