// Kept apart from Qt's headers, which Xlib's macros would upset.
#include "x11_close_request.h"

#include <X11/Xlib.h>

namespace zanthe::ui::testing {

// Opens a connection of its own for the one message, so true says that the request went out, not
// that the window has closed.
bool SendDeleteWindow(std::uintptr_t window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, static_cast<Window>(window), False, NoEventMask, &event);
    // Closing the connection also flushes the queued event to the server.
    XCloseDisplay(display);
    return true;
}

}  // namespace zanthe::ui::testing
