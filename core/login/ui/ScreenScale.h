// Designed sizes of the log-in window (pixels at 96 dots per inch) on this screen.
#pragma once

int LoginScaled(int designedPixels);
