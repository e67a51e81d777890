// Puts the "Remote" window behind the item window's "Remote" button.
#pragma once

#include "TRemItemForm.h"

// The windows made from here get their context from `context` (the program's when none is given).
void RegisterRemoteItemForm(std::function<RemItemFormContext()> context = {});
