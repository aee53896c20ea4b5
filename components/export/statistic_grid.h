// What the diagnostic information window needs of the pivot grid that opens
// it. The grid implements this (its ShowStatistic passes itself to
// ShowGridStatistic); tests implement it over an engine view and a cube.
// Nothing here is owned by the window: the grid keeps its view, slice and
// cube alive while the window is open.
#pragma once

#include "platform/controls/window_system.h"

class TComponent;
class TZervaCube;

namespace KVOLAP {
class View;
}

class statistic_grid_t {
 public:
  virtual ~statistic_grid_t() = default;

  // The grid as a component: owner of the window.
  virtual TComponent* statistic_owner() = 0;
  // The grid's window, parent window of the diagnostic window (may be null).
  virtual HWND statistic_parent_wnd() = 0;
  // The engine view behind the grid's view component; null while the view
  // is not active. The grid creates its view component on first use.
  virtual KVOLAP::View* statistic_view() = 0;
  // The cube component of the view's slice; null when the grid has no view,
  // the view no slice or the slice no cube.
  virtual TZervaCube* statistic_cube() = 0;
};
