// Puts the client window behind the "Client" buttons of the till's windows (the sale screen, the
// layaway and repair windows) through their window links.
#pragma once

#include "TCusForm.h"

#include <functional>

// What the window takes from the program: dbKvel, the variant, the active user's rights and name, the
// tracker, and its links (the label queue LblTmp and the label printing).
ClientFileSetup ProgramClientFileSetup();
CusFormLinks ProgramCusFormLinks();

// The client window brought forward, or created (in the main window's document area when there is
// one), and moved to the client of that telephone and store; a telephone not on file leaves it on its
// client. Returns the window (nullptr when it could not be opened).
TCusForm* ShowClientForm(const QString& telephone, int storeNo = 0);

// Registers ShowClientForm as the till's client opener; the window is made from setup and links.
void RegisterClientForm(std::function<ClientFileSetup()> setup = ProgramClientFileSetup,
    std::function<CusFormLinks()> links = ProgramCusFormLinks);
