// Puts the category and description windows behind their entries of the main window's File menu.
#pragma once

#include "CategoryFiles.h"

// What both windows take from the program: dbKvel, the active user's rights and name, the tracker.
CategoryFileSetup ProgramCategoryFileSetup();
void RegisterCategoryForms();
