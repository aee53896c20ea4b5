#include "platform/classes/persistent.h"

#include <unordered_map>

#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TPersistent)

namespace {

// The watches of each watched object on this thread. A plain pointer, made
// when something is first watched and freed when nothing is, so that objects
// freed while static objects go may still ask.
using TWatchers = std::unordered_multimap<const TPersistent*, TFreeWatch*>;
thread_local TWatchers* watchers = nullptr;

void free_watchers_if_empty() {
  if (watchers->empty()) {
    delete watchers;
    watchers = nullptr;
  }
}

void remove_watcher(const TPersistent* object, const TFreeWatch* watch) {
  auto [first, last] = watchers->equal_range(object);
  for (auto it = first; it != last; ++it)
    if (it->second == watch) {
      watchers->erase(it);
      break;
    }
  free_watchers_if_empty();
}

}  // namespace

void TFreeWatch::Watch(const TPersistent* object) {
  if (!object || watched_.contains(object)) return;
  if (!watchers) watchers = new TWatchers;
  const auto entry = watchers->emplace(object, this);
  try {
    watched_.insert(object);
  } catch (...) {
    watchers->erase(entry);
    free_watchers_if_empty();
    throw;
  }
  object->ever_watched_ = true;
}

void TFreeWatch::Unwatch(const TPersistent* object) {
  if (watched_.erase(object)) remove_watcher(object, this);
}

void TFreeWatch::UnwatchAll() {
  for (const TPersistent* object : watched_) remove_watcher(object, this);
  watched_.clear();
}

TPersistent::~TPersistent() {
  if (ever_watched_) [[unlikely]]
    tell_watches();
}

// One watch at a time, each taken off before it is told.
void TPersistent::tell_watches() {
  while (watchers) {
    const auto entry = watchers->find(this);
    if (entry == watchers->end()) return;
    TFreeWatch* watch = entry->second;
    watchers->erase(entry);
    free_watchers_if_empty();
    watch->watched_.erase(this);
    watch->gone_(this);
  }
}

void TPersistent::Assign(TPersistent* source) {
  if (!source) AssignError(nullptr);
  source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
  throw EConvertError(SAssignError, {source ? source->ClassName() : AnsiString("nil"), ClassName()});
}

AnsiString TPersistent::GetNamePath() {
  AnsiString result = ClassName();
  if (TPersistent* owner = GetOwner()) {
    const AnsiString s = owner->GetNamePath();
    if (!s.empty()) result = s + "." + result;
  }
  return result;
}
