// Monitors of the headless display: their bounds and work areas (the bounds
// less the task bar), which decide where popups and drop-downs may open.
// Out of the box there is one 1280x1024 monitor at (0, 0) whose work area
// leaves 40 pixels at the bottom; tests may lay out others. Main thread only.
#pragma once

#include <vector>

#include "platform/classes/tobject.h"
#include "platform/graphics/geometry.h"

ZERVA_ENUM(TMonitorDefaultTo, uint8_t, mdNearest, mdNull, mdPrimary);

class TMonitor : public TObject {
 public:
  TMonitor(int number, const TRect& bounds, const TRect& work_area, bool primary)
      : number_(number), bounds_(bounds), work_area_(work_area), primary_(primary) {}

  int MonitorNum() const { return number_; }
  TRect BoundsRect() const { return bounds_; }
  TRect WorkareaRect() const { return work_area_; }
  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }
  bool Primary() const { return primary_; }

 private:
  int number_;
  TRect bounds_;
  TRect work_area_;
  bool primary_;
};

int MonitorCount();
// EListError outside 0..MonitorCount()-1.
TMonitor* MonitorByIndex(int index);
// The monitor holding p; else by default_to: the nearest one, null, or the
// primary one.
TMonitor* MonitorFromPoint(TPoint p, TMonitorDefaultTo default_to = mdNearest);
// The monitor the rectangle overlaps most; else as MonitorFromPoint.
TMonitor* MonitorFromRect(const TRect& r, TMonitorDefaultTo default_to = mdNearest);
TRect PrimaryMonitorBounds();
TRect PrimaryMonitorWorkArea();
// The box around every monitor.
TRect VirtualScreenBounds();

namespace headless {

struct TMonitorLayout {
  TRect Bounds;
  TRect WorkArea;
};
// Replaces the monitors; the first is the primary one. An empty list
// restores the default monitor.
void set_monitors(const std::vector<TMonitorLayout>& monitors);

}  // namespace headless
