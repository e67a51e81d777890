// Kept in a file of its own: the window-message header and the settings header both name the
// program's percentage constant.
#include "ScreenScale.h"

#include "WindowMessages.h"

int LoginScaled(int designedPixels)
{
    return int(ScaleToScreen(designedPixels));
}
