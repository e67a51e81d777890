// Reading and writing "Kvel.ini", the folder the program keeps its files in, and the look-up of an item's
// picture file. The keys, their sections, order and defaults are the table in SettingsFile.cpp.
#pragma once

#include "ProgramSettings.h"

class IniFile;

// The settings of a file: every key read, missing keys and keys that are no number where a number is
// expected giving their defaults. Folder defaults are the user's home folder.
ProgramSettings readSettings(const IniFile& ini);
// Writes every key but "Color Search Text" into ini, in the order of the table; other keys stay.
void writeSettings(const ProgramSettings& settings, IniFile& ini);

// Reads SettingsFolder() + "Kvel.ini" into Settings(), sets GridSettingsFile and the placement store's
// file, applies the edit style and selects the grid style sheets (when the style module exists).
void LoadSettings();
// Takes the edit style back from the style module and writes every setting into "Kvel.ini". Raises
// Exception "Unable to write to <file>" when the file cannot be written.
void SaveSettings();

// The program folder, ending in '/': $KVEL_HOME when set; else executableFolder when it can be written;
// else $XDG_DATA_HOME/KvelLbl. The folder is created when missing.
QString ResolveProgramFolder(const QString& executableFolder);

// The picture file of an item, or "" when it has none: empty when the code holds '*', '/', '?' or '\';
// otherwise the first existing file of PicFileName, the "Picture Dir" folder + PicFileName, that folder
// + code + ".JPG", that folder + code + ".BMP". Both values are trimmed of blanks first.
QString ItemPictureFileFor(const QString& code, const QString& picFileName);
