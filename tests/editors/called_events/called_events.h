// Every published event of every registered component class, fired headless
// with a handler that frees, deletes or closes the sender, its owner or what
// the sender's code rests on (TObject::RestsOn), or that frees the sender
// from a lambda and reads its captures afterwards. The rows come from the
// class registry; each family of components says how its events are fired
// (a Firer), and an event no firer fires fails the coverage test unless it
// is exempt with its reason. Nothing that went may be read (the sanitizer
// build poisons what is kept), nothing may leak, an operation started by a
// window message lets no error escape, and one the test calls ends, if at
// all, with a library error.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/persistent.h"

namespace called_events {

// The objects of one row, made afresh and freed at the end (whatever the
// handler freed meanwhile is forgotten).
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Makes object one the scene frees at the end, if it is still there.
  template <class T>
  T* root(T* object) {
    watch(object);
    roots_.push_back(object);
    return object;
  }
  void watch(const TPersistent* object);
  bool alive(const TObject* object) const { return watched_.count(object) && !gone_.count(object); }

  // The component whose event the row fires.
  TComponent* sender = nullptr;
  // Checks run after the row (for instance: the grid paints what its view shows).
  std::vector<std::function<void(Scene&)>> checks;

 private:
  void forget(const TPersistent* object) { gone_.insert(object); }

  std::set<const TObject*> watched_;
  std::set<const TObject*> gone_;
  std::vector<TPersistent*> roots_;
  TFreeWatch watch_{TFreeWatch::TGone(this, &Scene::forget)};
};

// How the event of a class (and, for a family, of every class derived from
// it that publishes the event) is fired.
struct Firer {
  TMetaClass* cls;
  const char* event;
  // Makes the scene: a sender of class cls (a registered class derived
  // from the firer's), ready to fire.
  std::function<void(Scene& scene, TMetaClass* cls)> set_up = nullptr;
  // Fires the event once (input, a paint, a call of the component).
  std::function<void(Scene& scene)> fire = nullptr;
  // Fired by a window message (input, paint, timer): no error may escape.
  bool by_message = false;
  // Also for classes derived from cls.
  bool family = false;
  // Installs the handler where the event is no published property (null:
  // the property of that name).
  std::function<void(Scene& scene, std::function<void()> handler)> install = nullptr;
};

// An event that cannot be fired headless, and why.
struct Exemption {
  TMetaClass* cls;
  const char* event;
  const char* reason;
};

// Adds firers or exemptions (at static initialisation, from each family's
// file).
struct Firers {
  explicit Firers(std::vector<Firer> firers);
};
struct Exemptions {
  explicit Exemptions(std::vector<Exemption> exemptions);
};

const std::vector<Firer>& AllFirers();
const std::vector<Exemption>& AllExemptions();

// Registers every class of every layer, as an application that uses them
// all does.
void RegisterEverything();

}  // namespace called_events
