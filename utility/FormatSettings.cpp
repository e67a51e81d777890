// One instance of the format settings for the whole process.
#include "FormatSettings.h"

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}
