// Puts the label format editor behind its entry of the main window's menu (item label formats), and
// gives the editor the program's database, settings and settings files.
#pragma once

#include "TLabelFmtForm.h"

#include <functional>

// The editors made from here, and by RunLabelFormatEditor, get their context from `context`.
void RegisterLabelFmtForm(std::function<LabelFmtFormContext()> context = {});
// The program's database, settings and settings files.
LabelFmtFormContext ProgramLabelFmtContext();
// The context registered last (the program's when none was).
LabelFmtFormContext LabelFmtContext();
