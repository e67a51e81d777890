// The language of the user interface: one catalogue translator installed at a time, swapped when the
// language changes while the program runs (Qt then tells every window with a LanguageChange event).
#pragma once

#include <QString>

// "fr" when the "Language" setting is 2, else "en".
QString LanguageForSetting(int languageSetting);

// The folder holding <language>/LC_MESSAGES/Kvel.mo: the program folder's "locale" when it has the
// catalogues, else the "locale" folder beside the executable.
QString CatalogueFolder(const QString& programFolder);

// Installs the catalogue of language from folder in place of the one installed before. False when the
// catalogue cannot be read; the texts are then English.
bool SetupTranslation(const QString& language, const QString& folder);

// The language installed last ("en" before any).
QString CurrentLanguage();
