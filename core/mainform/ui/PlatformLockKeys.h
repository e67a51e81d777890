// The lock keys' states as the windowing system tells them. On X11 the keyboard's indicators are read;
// elsewhere (Wayland, the offscreen platform) nothing is known and the panel leaves the keys out.
#pragma once

#include "MainFormTexts.h"

LockKeyStates PlatformLockKeys();
