// The application's empty handler on every published event of every
// component of a scene, the parts the library builds while a row runs
// included (titles, drop-down lists and their buttons, menus, the forms of
// the preview, the editors, the search and the statistics): each event so
// fires a call out, where a row may free a component.
//
// An event the library already handles keeps its handler. A part is bound
// once it is built and found (on a form, owned by the application or by a
// window on the screen); binding it while its constructors run would write
// members not made yet. A part is known to be built as the TMakingParts it
// was made in closes, as a call out made before it returns, and when the
// window or menu it belongs to is shown modally or pops up. Every run of an
// action binds at the same points, so that counting and freeing runs see
// the same call outs.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/classes/component.h"

namespace served_code {

// Binds the empty handler to each published event of component that has
// none; answers the events whose signature has no handler here.
std::vector<std::string> BindEveryEvent(TComponent* component);

class TEveryPartBound final : public TComponentBuilding {
 public:
  // roots: where the scene's components are found now.
  explicit TEveryPartBound(std::function<std::vector<TComponent*>()> roots);
  ~TEveryPartBound();
  TEveryPartBound(const TEveryPartBound&) = delete;
  TEveryPartBound& operator=(const TEveryPartBound&) = delete;

  // Nothing is being built (the test's own code runs): binds all there is.
  void bind_all();
  // root (a form shown modally, a menu that pops up) is built.
  void bind_tree(TComponent* root);
  // A call out returns: what was made inside it is built.
  void call_out_returned();

  // The events found without a handler for their signature.
  const std::vector<std::string>& unbindable() const { return unbindable_; }

  void made(TComponent* component) override;
  void parts_opened() override;
  void parts_closed() override;

 private:
  // Binds what is built and found, and forgets the rest of what is built.
  void bind_built();
  void bind(TComponent* component);

  struct being_built {
    TComponent* component;  // compared, never read, until found in the scene
    unsigned long serial;   // the call outs' serial as it was made
  };
  std::function<std::vector<TComponent*>()> roots_;
  TComponentBuilding* outer_;
  // Made and not known to be built, in the order made.
  std::vector<being_built> building_;
  // building_'s size as each open TMakingParts opened.
  std::vector<size_t> opened_;
  std::unordered_set<const TComponent*> built_;
  std::unordered_set<const TComponent*> bound_;
  std::vector<std::string> unbindable_;
};

// The components found from roots: each, what it owns and the controls it
// holds, none that is going.
std::vector<TComponent*> TreesOf(const std::vector<TComponent*>& roots);

}  // namespace served_code
