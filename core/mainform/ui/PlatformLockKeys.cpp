// Lock keys from the X11 keyboard extension, when the program runs on X11.
#include "PlatformLockKeys.h"

#include <QGuiApplication>

#if defined(KVEL_HAVE_XKB)
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>

namespace {

// Asks the X server for the keyboard's named indicators and tells on, off and unknown apart;
// without X11 support or an X11 display the states keep their defaults.
std::optional<bool> indicator(Display* display, const char* name)
{
    // True only looks the name up: one the server has never seen gives None, hence unknown, not
    // off.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return std::nullopt;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on != False;
}

} // namespace
#endif

LockKeyStates PlatformLockKeys()
{
    LockKeyStates keys;
#if defined(KVEL_HAVE_XKB)
    // nativeInterface gives null on other platforms.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (Display* display = x11 ? x11->display() : nullptr) {
        keys.caps = indicator(display, "Caps Lock");
        keys.num = indicator(display, "Num Lock");
        keys.scroll = indicator(display, "Scroll Lock");
    }
#endif
    return keys;
}
