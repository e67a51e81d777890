// The main window as the program makes it after the log-in, with the program's own settings, company
// name, placement store, help folder and language set-up. The start-up's main-window hook calls it.
#pragma once

class QWidget;

// A new TMainForm; it writes "Kvel.ini" itself when it closes.
QWidget* CreateMainForm();
