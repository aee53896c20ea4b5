// Device contexts of windows: every top-level window has a pixel surface of
// its size, and its child windows and their non-windowed children draw into
// it at their place, clipped to their visible area (the parents' client
// areas, less the child windows above). The paint pass (win_control.h) and
// GetDC hand out contexts over these surfaces.
#pragma once

#include <memory>

#include "platform/controls/window_system.h"
#include "platform/graphics/device_context.h"

// A context over the window's client area (hwnd 0: a measuring context over
// a scratch surface); the caller gives it back with ReleaseDC. Null for a
// handle that names no window.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

namespace window_dc {

// The pixels of control's top-level window, sized to it; made on first use.
std::shared_ptr<TPixelBuffer> surface_of(const TControl* control);
// A context over control's client area on its window's surface, limited to
// area (client coordinates; null: all of it) and to what is visible.
std::unique_ptr<TDeviceContext> client_context(const TControl* control, const TRect* area);
// A context for a non-windowed child painted through the parent's context
// dc: dc's reach narrowed to the child's bounds, the child's (0, 0) at its
// top-left.
std::unique_ptr<TDeviceContext> child_context(HDC dc, const TControl* child);
// Forgets the surface of a top-level window that goes.
void window_destroyed(HWND hwnd);

}  // namespace window_dc
