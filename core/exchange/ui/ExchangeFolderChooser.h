// The folder picker of the exchange files' questions, on the screen: the shell folder dialog owned by
// the main window.
#pragma once

// Installs it for every folder question of the exchange files.
void InstallExchangeFolderChooser();
