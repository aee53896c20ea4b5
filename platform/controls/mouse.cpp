#include "platform/controls/mouse.h"

#include "platform/controls/system_metrics.h"
#include "platform/controls/win_const.h"

namespace {
TMouse the_mouse;
}  // namespace

TMouse* const Mouse = &the_mouse;

TPoint TMouse::CursorPos() const {
  TPoint p;
  GetCursorPos(&p);
  return p;
}

void TMouse::SetCursorPos(TPoint p) {
  ::SetCursorPos(p.x, p.y);
}

int TMouse::WheelScrollLines() const {
  uint32_t lines = 0;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  return static_cast<int>(lines);
}

int TMouse::DragThreshold() const {
  return GetSystemMetrics(SM_CXDRAG);
}
