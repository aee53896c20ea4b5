// TPersistent: an object that can copy another's state (Assign), has an
// owner for its name path, and can stream extra data (DefineProperties).
//
// TFreeWatch hears of every persistent object (components and collection
// items included) destroyed on its thread while the watch lives, whoever
// destroyed it: one who keeps pointers into objects it does not own (a
// reader's pending references, what a loading component records of the
// items it read) forgets an object as it goes, before another object can
// take its address.
#pragma once

#include "platform/classes/tobject.h"

class TFiler;

class TPersistent : public TObject {
  ZERVA_CLASS(TPersistent, TObject)

  // Tells the live watches of this thread, last of all.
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
};

// Any number of watches may live at once; each hears of what goes in its
// lifetime, as the object's destruction ends. The callback must neither
// throw nor destroy objects. Not copyable.
class TFreeWatch {
 public:
  using TGone = TClosure<void(const TPersistent* object)>;
  explicit TFreeWatch(TGone gone);
  ~TFreeWatch();
  TFreeWatch(const TFreeWatch&) = delete;
  TFreeWatch& operator=(const TFreeWatch&) = delete;

 private:
  friend class TPersistent;
  TGone gone_;
  // The watches alive on this thread, in a list through the watches.
  TFreeWatch* prev_ = nullptr;
  TFreeWatch* next_ = nullptr;
};
