// Asks an X window to close the way a window manager's close box does.
#pragma once

#include <cstdint>

namespace zanthe::ui::testing {

// Sends WM_DELETE_WINDOW to the window; false when no X display is reachable.
bool SendDeleteWindow(std::uintptr_t window);

}  // namespace zanthe::ui::testing
