// The program's editions by program variant, shown by the log-in window and the about box, and the
// version the about box shows.
#pragma once

#include <QString>

// The edition of a variant (0 to 7), translated; "" for a variant without one.
QString ProgramEditionName(int programVariant);

// The about box names the editions of variants 0 to 6.
bool AboutBoxShowsEdition(int programVariant);

// "Version 4.15" and the build ".02".
QString AboutVersionText();
QString AboutBuildText();
