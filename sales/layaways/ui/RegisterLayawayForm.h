// The layaway window in the program: made on the program's database for the active user, one at a
// time, an MDI child of the main window; registered as the item window's layaway locator and as the
// client window's layaway opener.
#pragma once

#include "LayawayFile.h"
#include "TLayawayForm.h"

class QWidget;

LayawayFileSetup ProgramLayawayFileSetup();
LayawayFormLinks ProgramLayawayFormLinks();
// The layaway window brought forward, or made; then moved to the layaway.
TLayawayForm* ShowLayawayForm(qint64 controlNo, int storeNo, bool clearFilter);
void RegisterLayawayForm();
