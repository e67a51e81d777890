// The folder picker of the exchange-file imports: folders only, opening on the folder given.
#pragma once

#include <QString>

class QWidget;

// True with path set to the folder chosen; false when cancelled, path unchanged.
bool BrowseForFolder(QWidget* owner, QString& path);
