/*
 * Creates a fixed list of window-manager atom names on the default X display, over one connection
 * held for the whole process.
 */
#include "tests/support/WindowManagerAtoms.h"

#include <X11/Xlib.h>

bool holdWindowManagerAtoms()
{
    // The connection stays open: a server without clients may reset and forget the atoms.
    static Display* const display = XOpenDisplay (nullptr);
    // The display is opened once, on the first call. If that fails it stays null, and every later
    // call returns false without trying again.
    if (display == nullptr)
        return false;

    static const char* const names[] { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                       "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                       "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                                       "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                                       "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_FULLSCREEN",
                                       "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_RESIZE", "_NET_WM_NAME",
                                       "_NET_WM_ICON", "_NET_WM_PID", "UTF8_STRING" };
    // Passing False for only-if-exists makes the server create each atom that is missing.
    for (const auto* name : names)
        XInternAtom (display, name, False);
    // Waits until the server has handled every intern request, so the atoms exist when this
    // returns.
    XSync (display, False);
    return true;
}
