// Global loading: several stored forms read as one unit.
//
// Between BeginGlobalLoading and EndGlobalLoading every reader puts the
// components it reads on one shared list and keeps the component references
// it cannot resolve yet; NotifyGlobalLoading resolves them (a form may name
// a component of a form read later) and calls Loaded on every component that
// is still loading. EndGlobalLoading drops references still unresolved. A
// reference whose object (or the component holding it) goes meanwhile is
// dropped then, and a component that goes leaves the list.
// Brackets nest; a reader reads a root into the innermost bracket open when
// it starts, whenever the reader was made. GlobalNameSpace() is the lock
// held while forms are created and read. Main thread only, but the lock.
#pragma once

#include <memory>
#include <mutex>

#include "platform/classes/component.h"
#include "platform/classes/fixup_list.h"
#include "platform/classes/load_list.h"

void BeginGlobalLoading();
void NotifyGlobalLoading();
void EndGlobalLoading();

// A lock with the reader-writer interface; recursive, and exclusive for
// readers too, which is all that form creation needs.
class TMultiReadExclusiveWriteSynchronizer {
 public:
  void BeginRead() { lock(); }
  void EndRead() { unlock(); }
  bool BeginWrite() {
    lock();
    return true;
  }
  void EndWrite() { unlock(); }
  // How many times the thread that holds it took it (0: free). A process
  // forked while it is held can never take it.
  int Depth() const { return depth_; }

 private:
  void lock() {
    mutex_.lock();
    ++depth_;
  }
  void unlock() {
    --depth_;
    mutex_.unlock();
  }

  std::recursive_mutex mutex_;
  int depth_ = 0;
};

TMultiReadExclusiveWriteSynchronizer* GlobalNameSpace();

namespace global_loading_detail {
// What one bracket's readers share.
struct TGroup {
  TLoadList loaded;
  TFixupList fixups;
};
// The innermost bracket's group, or null outside global loading. A reader
// keeps it while it reads a root, so that a bracket ended meanwhile is
// never freed under it.
std::shared_ptr<TGroup> current();
// The component that name denotes from root ("Comp", "Owner", "Form2.Comp"),
// or null.
TComponent* resolve(TComponent* root, const AnsiString& name);
// Sets the property when its component can be found; EReadError when the
// component is of the wrong class.
bool apply(const TPropFixup& fixup);
}  // namespace global_loading_detail
