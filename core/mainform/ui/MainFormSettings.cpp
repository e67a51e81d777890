// Reads the main window's settings.
#include "MainFormSettings.h"

#include "ProgramSettings.h"

// Copies the fields the main window uses, either once or anew on each call.
MainFormSettings ReadMainFormSettings(const ProgramSettings* settings)
{
    if (!settings)
        return {};
    return { .windowsColours = settings->windowsColours,
        .background = settings->formBackground,
        .text = settings->formText,
        .language = settings->language };
}

std::function<MainFormSettings()> SettingsOf(const ProgramSettings* settings)
{
    // Only the pointer is captured, so the settings object must outlive the returned function.
    return [settings] { return ReadMainFormSettings(settings); };
}
