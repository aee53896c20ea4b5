/*
 * Hands out drawing contexts over one pixel buffer per top-level window, kept in a table keyed by
 * window handle. A request climbs from the control to its topmost parent, takes or resizes that
 * window's buffer, then works out the control's origin and clip region in the buffer's
 * coordinates. Contexts given out as plain HDCs stay owned by the table until ReleaseDC; the
 * others belong to the caller.
 */
#include "platform/controls/window_dc.h"

#include <unordered_map>

#include "platform/controls/win_control.h"

namespace {

struct TDcTable {
  std::unordered_map<HWND, std::shared_ptr<TPixelBuffer>> surfaces;
  std::unordered_map<HDC, std::unique_ptr<TDeviceContext>> given;  // by GetDC
  std::shared_ptr<TPixelBuffer> scratch;
};

TDcTable& table() {
  static TDcTable* t = new TDcTable;
  return *t;
}

const TWinControl* top_level(const TControl* control) {
  const TControl* c = control;
  while (c->Parent()) c = c->Parent();
  return dynamic_cast<const TWinControl*>(c);
}

// The client area of control on its top-level window's surface, clipped to
// every parent's client area; child windows are cut out (they paint
// themselves).
TRegion visible_region(const TControl* control, TPoint origin) {
  TRegion visible(Bounds(origin.x, origin.y, control->ClientWidth(), control->ClientHeight()));
  // client_context gets here only after surface_of has found a top-level window, so the result of
  // top_level is not null.
  TPoint top = top_level(control)->ClientOrigin();
  for (const TWinControl* p = control->Parent(); p; p = p->Parent()) {
    TPoint o = p->ClientOrigin();
    visible.Intersect(Bounds(o.x - top.x, o.y - top.y, p->ClientWidth(), p->ClientHeight()));
  }
  if (auto* w = dynamic_cast<const TWinControl*>(control)) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      auto* child = dynamic_cast<const TWinControl*>(w->Controls(i));
      if (child && child->Showing())
        visible.Subtract(OffsetRect(child->BoundsRect(), origin.x, origin.y));
    }
  }
  return visible;
}

}  // namespace

HDC GetDC(HWND hwnd) {
  TDcTable& t = table();
  std::unique_ptr<TDeviceContext> dc;
  if (!hwnd) {
    if (!t.scratch) t.scratch = std::make_shared<TPixelBuffer>(1, 1);
    dc = std::make_unique<TDeviceContext>(t.scratch);
  } else if (TWinControl* control = FindControl(hwnd)) {
    dc = window_dc::client_context(control, nullptr);
  } else {
    return nullptr;
  }
  // Read before the move below, which leaves dc empty.
  HDC handle = dc.get();
  t.given.emplace(handle, std::move(dc));
  return handle;
}

HDC GetWindowDC(HWND hwnd) {
  return GetDC(hwnd);
}

int ReleaseDC(HWND, HDC dc) {
  return table().given.erase(dc) ? 1 : 0;
}

namespace window_dc {

std::shared_ptr<TPixelBuffer> surface_of(const TControl* control) {
  const TWinControl* top = top_level(control);
  if (!top || !top->HandleAllocated()) return nullptr;
  // HandleAllocated was checked first, so this reads the existing handle and does not make a
  // window.
  HWND hwnd = const_cast<TWinControl*>(top)->Handle();
  auto& surface = table().surfaces[hwnd];
  int w = std::max(top->Width(), 1), h = std::max(top->Height(), 1);
  if (!surface)
    surface = std::make_shared<TPixelBuffer>(w, h);
  else if (surface->Width() != w || surface->Height() != h)
    surface->SetSize(w, h);
  return surface;
}

std::unique_ptr<TDeviceContext> client_context(const TControl* control, const TRect* area) {
  std::shared_ptr<TPixelBuffer> surface = surface_of(control);
  if (!surface) return nullptr;
  TPoint top = top_level(control)->ClientOrigin();
  TPoint o = control->ClientOrigin();
  // With client origins (110, 70) for the control and (100, 50) for the top-level window, the
  // control's (0, 0) lies at (10, 20) on the surface.
  TPoint origin{o.x - top.x, o.y - top.y};
  TRegion visible = visible_region(control, origin);
  if (area) visible.Intersect(OffsetRect(*area, origin.x, origin.y));
  return std::make_unique<TDeviceContext>(surface, origin, visible);
}

std::unique_ptr<TDeviceContext> child_context(HDC dc, const TControl* child) {
  TPoint origin{dc->Origin().x + child->Left(), dc->Origin().y + child->Top()};
  TRegion visible = dc->ClipRegion();
  // ClipRegion is relative to dc's origin, while a new context takes its region in surface
  // coordinates.
  visible.Offset(dc->Origin().x, dc->Origin().y);
  visible.Intersect(Bounds(origin.x, origin.y, child->Width(), child->Height()));
  return std::make_unique<TDeviceContext>(dc->Surface(), origin, visible);
}

void window_destroyed(HWND hwnd) {
  table().surfaces.erase(hwnd);
}

}  // namespace window_dc
