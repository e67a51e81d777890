// Puts the category and description windows behind their entries of the main window's File menu.
#pragma once

#include "CategoryFiles.h"

#include <functional>

// What both windows take from the program: dbKvel, the active user's rights and name, the tracker.
CategoryFileSetup ProgramCategoryFileSetup();
// The windows' makers; each window is made with what setup gives when it opens (tests pass their own).
void RegisterCategoryForms(std::function<CategoryFileSetup()> setup = ProgramCategoryFileSetup);
