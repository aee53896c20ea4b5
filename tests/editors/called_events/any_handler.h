// A handler for a published event of any signature the components use,
// made from a body that ignores the event's arguments. Header-only, for the
// tests that set handlers on every event of a class.
#pragma once

#include <functional>
#include <map>
#include <typeindex>

#include "components/cube/cube_site.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/action_working.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "platform/chart/chart_series.h"
#include "platform/classes/prop_info.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/controls/list_box.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/win_control.h"

namespace any_handler {

using TMaker = TMethod (*)(std::function<void()> body);

template <class Closure>
struct maker;
template <class... A>
struct maker<TClosure<void(A...)>> {
  static TMethod make(std::function<void()> body) {
    return TClosure<void(A...)>([body = std::move(body)](A...) { body(); }).Method();
  }
};

template <class... Closures>
std::map<std::type_index, TMaker> makers_of() {
  return {{std::type_index(typeid(typename Closures::Signature)), &maker<Closures>::make}...};
}

// The events' closures, by signature.
inline const std::map<std::type_index, TMaker>& makers() {
  static const auto makers = makers_of<
      TNotifyEvent, TMouseEvent, TMouseMoveEvent, TKeyEvent, TKeyPressEvent, TDragOverEvent, TDragDropEvent,
      TStartDragEvent, TEndDragEvent, TCloseEvent, TCloseQueryEvent, TScrollEvent, TUDClickEvent,
      TUDChangingEvent, TDrawItemEvent, TLBGetDataEvent, TSeriesOnGetMarkText, TActionWaitEvent,
      TErrorLoadingCubeEvent, TDimMappingEvent, TFactCellEvent, TMoveDimensionEvent, TDimTitleEvent,
      TDimValueEvent, TFactHeadingEvent, TBeforeOpenFilterEvent, TBeforeOpenFactsEvent>();
  return makers;
}

// The handler of prop's signature running body; empty when no closure
// above has that signature.
inline TMethod make(const TPropInfo* prop, std::function<void()> body) {
  const auto it = makers().find(std::type_index(*prop->Signature));
  return it == makers().end() ? TMethod{} : it->second(std::move(body));
}

}  // namespace any_handler
