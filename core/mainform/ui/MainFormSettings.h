// The few settings the main window reads, taken from the program's settings in a unit of their own.
#pragma once

struct ProgramSettings;

struct MainFormSettings {
    bool windowsColours = true; // "Windows Colours": keep the desktop's colours
    int background = -1; // "Background"
    int text = -1; // "Text"
    int language = 0; // "Language"
};

// The defaults above when settings is null.
MainFormSettings ReadMainFormSettings(const ProgramSettings* settings);
