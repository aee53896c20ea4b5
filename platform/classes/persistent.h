// TPersistent: an object that can copy another's state (Assign), has an
// owner for its name path, and can stream extra data (DefineProperties).
//
// TFreeWatch hears of the destruction of the persistent objects (components
// and collection items included) it watches, whoever destroys them: one who
// keeps pointers into objects it does not own (a reader's pending
// references, what a loading component records of the items it read)
// forgets an object as it goes, before another object can take its address.
// The destruction of a watched object costs one hash lookup, however many
// watches live and whatever they watch; that of another costs nothing.
#pragma once

#include <unordered_set>
#include <utility>

#include "platform/classes/tobject.h"

class TFiler;

class TPersistent : public TObject {
  ZERVA_CLASS(TPersistent, TObject)

  // Tells the watches of this object on this thread, last of all.
  ~TPersistent() override;

  // Copies source into this object; by default asks source->AssignTo(this).
  // EConvertError "Cannot assign a <source> to a <this>" ("nil" for null)
  // when neither side knows how.
  virtual void Assign(TPersistent* source);
  // ClassName, prefixed by the owner's name path and "." when there is one.
  virtual AnsiString GetNamePath();
  virtual TPersistent* GetOwner() { return nullptr; }
  // Hook for a filer to read and write data beyond the published properties.
  virtual void DefineProperties(TFiler*) {}

 protected:
  virtual void AssignTo(TPersistent* dest);
  [[noreturn]] void AssignError(TPersistent* source);
  // Whether a watch has ever watched this object.
  bool EverWatched() const { return ever_watched_; }

 private:
  friend class TFreeWatch;
  // Out of line, so that the destruction of an object never watched saves
  // no registers for it.
  [[gnu::noinline]] void tell_watches();
  // Set once a watch watches this object: the destruction of any other
  // costs nothing.
  mutable bool ever_watched_ = false;
};

// Any number of watches may watch an object; each hears of it once, as its
// destruction ends, and watches it no more. The callback must neither throw
// nor destroy objects or watches. A watch is used on one thread: objects
// destroyed on another are not heard of. Not copyable.
class TFreeWatch {
 public:
  using TGone = TClosure<void(const TPersistent* object)>;
  explicit TFreeWatch(TGone gone) : gone_(std::move(gone)) {}
  ~TFreeWatch() { UnwatchAll(); }
  TFreeWatch(const TFreeWatch&) = delete;
  TFreeWatch& operator=(const TFreeWatch&) = delete;

  // Watches object (again: nothing changes; null: nothing).
  void Watch(const TPersistent* object);
  void Unwatch(const TPersistent* object);
  void UnwatchAll();

 private:
  friend class TPersistent;
  TGone gone_;
  std::unordered_set<const TPersistent*> watched_;
};
