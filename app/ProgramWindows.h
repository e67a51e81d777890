// Every window and report of the program registered behind the main window's menus, in one list that
// the program and the checks of its screens share.
#pragma once

// Registers the makers and runners of the other subsystems (MainFormModules), the exchange-folder
// chooser and the backup routine. Called once, before the main window is made.
void RegisterProgramWindows();
