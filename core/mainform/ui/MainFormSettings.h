// The few settings the main window reads. They come from the program's settings through a unit of their
// own, so that the window's code needs nothing else of them.
#pragma once

#include <functional>

struct ProgramSettings;

struct MainFormSettings {
    bool windowsColours = true; // "Windows Colours": keep the desktop's colours
    int background = -1; // "Background"
    int text = -1; // "Text"
    int language = 0; // "Language"
};

// The values in force now; the defaults above when settings is null.
MainFormSettings ReadMainFormSettings(const ProgramSettings* settings);
// Reads them from `settings` each time it is called, so that edits by the preferences window count.
std::function<MainFormSettings()> SettingsOf(const ProgramSettings* settings);
