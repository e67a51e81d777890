// Puts the two item-file utilities behind their entries of the main window's utilities menu.
#pragma once

#include "TModifyItmCodeForm.h"

#include <functional>

// The windows made from here get their context from `context` (the program's when none is given).
void RegisterItemUtilities(std::function<ItemUtilityContext()> context = {});
