// The settings in force and the program-wide values shared by every window.
#include "ProgramSettings.h"

ProgramSettings& Settings()
{
    static ProgramSettings settings;
    return settings;
}

QString ProgramFolder;
int ProgramVariant = 4;
QString ServerAddress;
quint16 ServerPort = 16000;
QString CompanyDisplayName;
QString CurrentUserName;
QString GridSettingsFile;
QString DataFolder;
bool SaveConfirmed = false;
bool AutoPosting = false;
QString ShortStockItems;
int LastIOError = 0;

QString SettingsFolder()
{
    return ProgramFolder;
}
