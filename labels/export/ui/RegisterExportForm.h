// Puts the export window behind its entry of the main window's menu.
#pragma once

void RegisterExportForm();
