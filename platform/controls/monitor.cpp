#include "platform/controls/monitor.h"

#include <cstdlib>
#include <memory>

#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

namespace {

std::vector<std::unique_ptr<TMonitor>>& monitors() {
  static auto* list = [] {
    auto* l = new std::vector<std::unique_ptr<TMonitor>>;
    l->push_back(
        std::make_unique<TMonitor>(0, Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 984), true));
    return l;
  }();
  return *list;
}

// Distance from p to the rectangle, 0 inside (Manhattan: enough to rank).
int64_t distance(const TRect& r, TPoint p) {
  int64_t dx = p.x < r.Left ? r.Left - p.x : p.x >= r.Right ? p.x - r.Right + 1 : 0;
  int64_t dy = p.y < r.Top ? r.Top - p.y : p.y >= r.Bottom ? p.y - r.Bottom + 1 : 0;
  return dx + dy;
}

}  // namespace

int MonitorCount() {
  return static_cast<int>(monitors().size());
}

TMonitor* MonitorByIndex(int index) {
  if (index < 0 || index >= MonitorCount()) throw EListError(SListIndexError, {index});
  return monitors()[static_cast<size_t>(index)].get();
}

TMonitor* MonitorFromPoint(TPoint p, TMonitorDefaultTo default_to) {
  TMonitor* nearest = nullptr;
  int64_t best = 0;
  for (const auto& m : monitors()) {
    int64_t d = distance(m->BoundsRect(), p);
    if (d == 0) return m.get();
    if (!nearest || d < best) {
      nearest = m.get();
      best = d;
    }
  }
  if (default_to == mdNull) return nullptr;
  if (default_to == mdPrimary) return monitors().front().get();
  return nearest;
}

TMonitor* MonitorFromRect(const TRect& r, TMonitorDefaultTo default_to) {
  TMonitor* best = nullptr;
  int64_t best_area = 0;
  for (const auto& m : monitors()) {
    TRect common = IntersectRect(m->BoundsRect(), r);
    int64_t area = int64_t{common.Width()} * common.Height();
    if (area > best_area) {
      best = m.get();
      best_area = area;
    }
  }
  if (best) return best;
  return MonitorFromPoint({r.Left + r.Width() / 2, r.Top + r.Height() / 2}, default_to);
}

TRect PrimaryMonitorBounds() {
  return monitors().front()->BoundsRect();
}
TRect PrimaryMonitorWorkArea() {
  return monitors().front()->WorkareaRect();
}

TRect VirtualScreenBounds() {
  TRect box;
  for (const auto& m : monitors()) box = UnionRect(box, m->BoundsRect());
  return box;
}

namespace headless {

void set_monitors(const std::vector<TMonitorLayout>& layout) {
  auto& list = monitors();
  list.clear();
  if (layout.empty()) {
    list.push_back(
        std::make_unique<TMonitor>(0, Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 984), true));
    return;
  }
  for (size_t i = 0; i < layout.size(); ++i)
    list.push_back(std::make_unique<TMonitor>(static_cast<int>(i), layout[i].Bounds,
                                              layout[i].WorkArea, i == 0));
}

}  // namespace headless
