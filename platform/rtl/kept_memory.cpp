// The memory of objects destroyed while something still watched them: kept
// until the last watcher lets go, poisoned but for the watched states in the
// sanitizer build.
#include "platform/rtl/call_out.h"

#include <cxxabi.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// The sanitizer runtime's; g++ ships no header for it.
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace {

struct kept_block {
  void* block;
  const char* class_name;  // of the object the block holds
  size_t states;           // watched states in it not yet let go
};

// Plain pointers, so that every free reads them without a thread-local
// constructor's guard; the tables are made when first needed.
struct kept_things {
  // Each watched state in a kept block, to its block.
  std::unordered_map<const TObjectState*, kept_block*>* blocks;
  // Watched states of objects that ended in place (held inside another
  // object, or on the stack), whose memory is not known yet.
  std::vector<TObjectState*>* held;
  size_t block_count;
};

thread_local kept_things kept;

size_t allocated_size(void* block) {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_allocated_size(block);
#else
  return malloc_usable_size(block);
#endif
}

void poison(void* block, const std::vector<TObjectState*>& states) {
#if defined(__SANITIZE_ADDRESS__)
  __asan_poison_memory_region(block, __sanitizer_get_allocated_size(block));
  // Each state begins an 8-byte granule: its own bytes alone stay readable
  // (those after its flags hold fields of the object's class).
  constexpr size_t state_bytes = offsetof(TObjectState, flags) + sizeof(TObjectState::flags);
  for (const TObjectState* state : states) __asan_unpoison_memory_region(state, state_bytes);
#else
  (void)block;
  (void)states;
#endif
}

void unpoison(void* block) {
#if defined(__SANITIZE_ADDRESS__)
  __asan_unpoison_memory_region(block, __sanitizer_get_allocated_size(block));
#else
  (void)block;
#endif
}

// Gives back what the thread still keeps when it ends.
struct kept_at_exit {
  kept_at_exit() = default;
  kept_at_exit(const kept_at_exit&) = delete;
  kept_at_exit& operator=(const kept_at_exit&) = delete;
  ~kept_at_exit() {
    if (kept.blocks) {
      std::unordered_set<kept_block*> blocks;
      for (auto& [state, b] : *kept.blocks) blocks.insert(b);
      for (kept_block* b : blocks) {
        unpoison(b->block);
        ::operator delete(b->block);
        delete b;
      }
    }
    delete kept.blocks;
    kept.blocks = nullptr;
    delete kept.held;
    kept.held = nullptr;
    g_call_outs.held_watched = 0;
  }
};

void make_tables() {
  if (kept.blocks) return;
  static thread_local kept_at_exit at_exit;
  kept.blocks = new std::unordered_map<const TObjectState*, kept_block*>();
  kept.held = new std::vector<TObjectState*>();
}

// Takes the held states that lie in block out of the list, into states.
void take_held(void* block, std::vector<TObjectState*>& states) {
  const auto* begin = static_cast<const char*>(block);
  const auto* end = begin + allocated_size(block);
  auto& held = *kept.held;
  const auto inside = [&](const TObjectState* s) {
    const auto* at = reinterpret_cast<const char*>(s);
    return at >= begin && at < end;
  };
  for (TObjectState* s : held)
    if (inside(s)) states.push_back(s);
  held.erase(std::remove_if(held.begin(), held.end(), inside), held.end());
  g_call_outs.held_watched = held.size();
}

}  // namespace

void NoteHeldWatched(TObjectState* state) {
  make_tables();
  kept.held->push_back(state);
  g_call_outs.held_watched = kept.held->size();
}

bool KeepIfWatched(void* block, TObjectState* state, const char* class_name) {
  std::vector<TObjectState*> states;
  if (state && state->watchers != 0) states.push_back(state);
  if (g_call_outs.held_watched != 0) take_held(block, states);
  if (states.empty()) return false;
  make_tables();
  auto* b = new kept_block{block, class_name, states.size()};
  for (TObjectState* s : states) kept.blocks->emplace(s, b);
  ++kept.block_count;
  poison(block, states);
  return true;
}

void ReleaseKept(TObjectState* state) {
  if (!kept.blocks) return;
  const auto it = kept.blocks->find(state);
  if (it == kept.blocks->end()) {
    // Ended in place, and its memory went on without it (the stack).
    auto& held = *kept.held;
    held.erase(std::remove(held.begin(), held.end(), state), held.end());
    g_call_outs.held_watched = held.size();
    return;
  }
  kept_block* const b = it->second;
  kept.blocks->erase(it);
  if (--b->states != 0) return;
  unpoison(b->block);
  ::operator delete(b->block);
  delete b;
  --kept.block_count;
}

std::string KeptClassName(const TObjectState* state) {
  if (!kept.blocks) return "";
  const auto it = kept.blocks->find(state);
  if (it == kept.blocks->end()) return "";
  const char* const class_name = it->second->class_name;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(class_name, nullptr, nullptr, &status),
                                               std::free);
  std::string full = status == 0 && name ? std::string(name.get()) : std::string(class_name);
  // The class as its source names it, without its namespaces.
  const size_t scope = full.find('<') == std::string::npos ? full.rfind("::") : std::string::npos;
  return scope == std::string::npos ? full : full.substr(scope + 2);
}

std::vector<std::string> KeptClassNames() {
  std::vector<std::string> names;
  if (!kept.blocks) return names;
  std::unordered_set<const kept_block*> blocks;
  for (const auto& [state, b] : *kept.blocks)
    if (blocks.insert(b).second) names.push_back(KeptClassName(state));
  return names;
}

size_t KeptObjectCount() { return kept.block_count + (kept.held ? kept.held->size() : 0); }
