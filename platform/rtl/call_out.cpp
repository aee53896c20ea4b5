#include "platform/rtl/call_out.h"

#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// The sanitizer runtime's; g++ ships no header for it.
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

void TCallOutCheckpoint::ask_from(const TCallOutCheckpoint* top) {
  if (std::uncaught_exceptions() > 0) return;
  const call_out_state& s = g_call_outs;
  for (const bool last : {false, true})
    for (const TCallOutCheckpoint* c = top; c && c->depth_ == s.depth; c = c->outer_) {
      if (c->asked_last() != last || c->quiet_ != s.quiet || !c->broken()) continue;
      if (s.message_depth == s.depth && c->ends_message()) throw TCallOutEnded{};
      c->raise();
    }
}

void TServedCall::NameAll() {
  TServedCall* call = g_call_outs.unnamed;
  g_call_outs.unnamed = nullptr;
  for (; call; call = call->next_unnamed_) {
    call->unnamed_ = false;
    if (call->sender_) ServeCaller(call->set_, call->sender_);
    if (call->owner_) ServeCaller(call->set_, call->owner_);
  }
}

void TServedSet::add_more(const entry& e) {
  if (!more_) more_ = std::make_unique<std::vector<entry>>();
  more_->push_back(e);
}

const TServedSet::entry* TServedSet::first_broken() const {
  for (size_t i = 0; i < count_; ++i)
    if (gone(entries_[i])) return &entries_[i];
  if (more_)
    for (const entry& e : *more_)
      if (gone(e)) return &e;
  return nullptr;
}

void TServedSet::raise() const {
  const entry* e = first_broken();
  const std::string name = e ? KeptClassName(e->flags) : std::string();
  if (e && e->raise) e->raise(e->err, name.c_str());
  throw EInvalidOperation(SFreedByCalledCode, {AnsiString(name)});
}

void EndOperationFor(const unsigned char* flags) {
  if (g_call_outs.message_depth == g_call_outs.depth) throw TCallOutEnded{};
  throw EInvalidOperation(SFreedByCalledCode, {AnsiString(KeptClassName(flags))});
}

namespace {

struct kept_block {
  void* block;
  const unsigned char* flags;
  const char* class_name;
};

// Plain data, so that every free reads it without a thread-local
// constructor's guard; the lists are made when first needed.
struct kept_things {
  std::vector<kept_block>* blocks;
  std::vector<std::shared_ptr<const void>>* callables;
};

thread_local kept_things kept;

void poison(const kept_block& b) {
#if defined(__SANITIZE_ADDRESS__)
  __asan_poison_memory_region(b.block, __sanitizer_get_allocated_size(b.block));
  // The flag starts its 8-byte granule, so it alone stays readable.
  __asan_unpoison_memory_region(b.flags, 1);
#else
  (void)b;
#endif
}

void unpoison(const kept_block& b) {
#if defined(__SANITIZE_ADDRESS__)
  __asan_unpoison_memory_region(b.block, __sanitizer_get_allocated_size(b.block));
#else
  (void)b;
#endif
}

// Gives back what the thread still keeps when it ends.
struct kept_at_exit {
  kept_at_exit() = default;
  kept_at_exit(const kept_at_exit&) = delete;
  kept_at_exit& operator=(const kept_at_exit&) = delete;
  ~kept_at_exit() {
    ReleaseKeptMemory();
    delete kept.blocks;
    delete kept.callables;
    kept.blocks = nullptr;
    kept.callables = nullptr;
  }
};

void make_lists() {
  if (kept.blocks) return;
  static thread_local kept_at_exit at_exit;
  kept.blocks = new std::vector<kept_block>();
  kept.callables = new std::vector<std::shared_ptr<const void>>();
}

}  // namespace

void KeepMemory(void* block, const unsigned char* flags, const char* class_name) {
  make_lists();
  kept.blocks->push_back({block, flags, class_name});
  poison(kept.blocks->back());
  g_call_outs.kept = true;
}

void KeepShared(std::shared_ptr<const void> callable) {
  make_lists();
  kept.callables->push_back(std::move(callable));
  g_call_outs.kept = true;
}

std::string KeptClassName(const unsigned char* flags) {
  if (kept.blocks)
    for (const kept_block& b : *kept.blocks)
      if (b.flags == flags) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(b.class_name, nullptr, nullptr, &status),
                                                     std::free);
        std::string full = status == 0 && name ? std::string(name.get()) : std::string(b.class_name);
        // The class as its source names it, without its namespaces.
        const size_t scope = full.find('<') == std::string::npos ? full.rfind("::") : std::string::npos;
        return scope == std::string::npos ? full : full.substr(scope + 2);
      }
  return "";
}

size_t KeptCount() { return kept.blocks ? kept.blocks->size() + kept.callables->size() : 0; }

void ReleaseKeptMemory() {
  g_call_outs.kept = false;
  if (!kept.blocks) return;
  // A callable's captures may free objects in turn: those go at once, as
  // nothing is held now, or join the lists afresh.
  std::vector<std::shared_ptr<const void>> callables;
  callables.swap(*kept.callables);
  callables.clear();
  std::vector<kept_block> blocks;
  blocks.swap(*kept.blocks);
  for (const kept_block& b : blocks) {
    unpoison(b);
    ::operator delete(b.block);
  }
}
