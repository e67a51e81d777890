// The language of the user interface: one catalogue translator installed at a time, swapped when the
// language changes while the program runs (Qt then tells every window with a LanguageChange event).
#pragma once

#include "DateNames.h"

#include <QString>

// "fr" when the "Language" setting is 2, else "en".
QString LanguageForSetting(int languageSetting);

// The folder holding <language>/LC_MESSAGES/Kvel.mo: the program folder's "locale" when it has the
// catalogues, else the "locale" folder beside the executable.
QString CatalogueFolder(const QString& programFolder);

// Installs the catalogue of language from folder in place of the one installed before, and Qt's own
// catalogue of that language (qtbase_<language> from Qt's translations folder) in place of Qt's before.
// False when the program's catalogue cannot be read; the texts are then English.
bool SetupTranslation(const QString& language, const QString& folder);

// The language installed last ("en" before any).
QString CurrentLanguage();

// Where Qt's own catalogues lie (QLibraryInfo's translations path).
QString QtCatalogueFolder();

// The caption shown for a name kept in the data (a price's description, a column's field, an index):
// its translation when the catalogue holds the name, else the name itself. The stored name is never
// changed; only what the window shows.
QString TranslatedCaption(const QString& stored);

// The caption shown for a field of a table: its translation when the catalogue holds the field's name;
// a field of a numbered run ("LastCost3", "MQtySold107") takes its stem's translation and its number
// ("Dernier coût 3"); else the field's name.
QString FieldCaption(const QString& fieldName);

// The names of months and days and the morning and afternoon marks that screens show dates with in the
// language in force: English names with the format settings' marks, or the Canadian French names without
// marks (the 24-hour clock). Stored and printed forms keep DateText::format's English.
DateNames ScreenDateNames();
