/*
 * Puts empty handlers on the events of a scene's components and keeps up with the components made
 * while a row runs. The binder installs itself as g_component_building, so new components are
 * queued in building_ with the current call out serial. They move to built_ when their group of
 * parts closes or a call out they were made in returns. Binding then waits for a walk from the
 * roots to find them, because a stored pointer may outlive its component.
 */
#include "handlers.h"

#include <algorithm>

#include "platform/controls/win_control.h"
#include "platform/rtl/call_out.h"
#include "tests/editors/called_events/any_handler.h"

namespace served_code {

std::vector<std::string> BindEveryEvent(TComponent* component) {
  std::vector<std::string> unbindable;
  for (const TPropInfo* prop : component->ClassType()->Properties()) {
    if (!prop->Signature || GetMethodProp(component, prop)) continue;
    const TMethod handler = any_handler::make(prop, [] {});
    if (handler)
      SetMethodProp(component, prop, handler);
    else
      unbindable.push_back(std::string(component->ClassName().c_str()) + "." + prop->Name.c_str());
  }
  return unbindable;
}

namespace {

void add_tree(TComponent* component, std::unordered_set<const TComponent*>& seen,
              std::vector<TComponent*>& out) {
  // Skipping a component that is going skips what hangs below it too. The seen set stops a control
  // that is both owned and held from being listed twice.
  if (!component || component->ComponentState().Contains(csDestroying) ||
      !seen.insert(component).second)
    return;
  out.push_back(component);
  for (int i = 0; i < component->ComponentCount(); ++i)
    add_tree(component->Components(i), seen, out);
  if (auto* window = dynamic_cast<TWinControl*>(component))
    for (int i = 0; i < window->ControlCount(); ++i) add_tree(window->Controls(i), seen, out);
}

}  // namespace

std::vector<TComponent*> TreesOf(const std::vector<TComponent*>& roots) {
  std::unordered_set<const TComponent*> seen;
  std::vector<TComponent*> out;
  for (TComponent* root : roots) add_tree(root, seen, out);
  return out;
}

TEveryPartBound::TEveryPartBound(std::function<std::vector<TComponent*>()> roots)
    : roots_(std::move(roots)), outer_(g_component_building) {
  g_component_building = this;
}

TEveryPartBound::~TEveryPartBound() {
  // Puts back the previous binder, so nested ones must end in reverse order.
  g_component_building = outer_;
}

void TEveryPartBound::bind(TComponent* component) {
  if (!bound_.insert(component).second) return;
  for (std::string& event : BindEveryEvent(component)) unbindable_.push_back(std::move(event));
}

void TEveryPartBound::bind_all() {
  building_.clear();
  opened_.clear();
  built_.clear();
  for (TComponent* component : TreesOf(roots_())) bind(component);
}

void TEveryPartBound::bind_tree(TComponent* root) {
  for (TComponent* component : TreesOf({root})) {
    built_.erase(component);
    bind(component);
  }
}

void TEveryPartBound::made(TComponent* component) {
  // A part made where one went before is not bound yet.
  bound_.erase(component);
  building_.push_back({component, g_call_outs.serial});
}

void TEveryPartBound::parts_opened() {
  opened_.push_back(building_.size());
}

void TEveryPartBound::parts_closed() {
  // bind_all empties opened_, so a group opened before it closes here without a mark.
  if (opened_.empty()) return;
  const size_t from = std::min(opened_.back(), building_.size());
  opened_.pop_back();
  for (size_t i = from; i < building_.size(); ++i) built_.insert(building_[i].component);
  building_.resize(from);
  bind_built();
}

void TEveryPartBound::call_out_returned() {
  const call_out_state& s = g_call_outs;
  if (s.depth <= 0 || building_.empty()) return bind_built();
  // Made after the call out started: made inside it, and so built.
  const unsigned long started = s.calls[s.depth - 1].serial;
  // Serials never fall along building_, so the search runs from the end. With started 7 and
  // serials 5, 7, 8, from stops at 1 and the last two are built.
  size_t from = building_.size();
  while (from > 0 && building_[from - 1].serial >= started) --from;
  for (size_t i = from; i < building_.size(); ++i) built_.insert(building_[i].component);
  building_.resize(from);
  // A mark left past the new end would make its closing skip parts added later: with one entry
  // left, a mark of 3 becomes 1.
  for (size_t& open : opened_) open = std::min(open, from);
  bind_built();
}

void TEveryPartBound::bind_built() {
  // Not while destructors run: what they take down is no longer found.
  if (built_.empty() || g_call_outs.destructors > 0) return;
  for (TComponent* component : TreesOf(roots_()))
    if (built_.count(component)) bind(component);
  built_.clear();
}

}  // namespace served_code
