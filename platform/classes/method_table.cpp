/*
 * Keeps a process-wide table from class to named handlers and searches it in both directions.
 * RegisterMethods fills it; MethodAddress and MethodName take a snapshot of the class chain and
 * bind entries to the instance at hand.
 */
#include "platform/classes/method_table.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

struct MethodTable {
  std::mutex mutex;
  std::map<const TMetaClass*, std::vector<TMethodEntry>> classes;
};

MethodTable& table() {
  static MethodTable* instance = new MethodTable;  // lives until exit; handlers may be looked up late
  return *instance;
}

// The entries of cls's chain, own class first.
std::vector<TMethodEntry> chain(const TMetaClass* cls) {
  MethodTable& t = table();
  // The entries are copied out under the lock, so the callers run Bind after it is released.
  std::lock_guard lock(t.mutex);
  std::vector<TMethodEntry> out;
  for (; cls; cls = cls->ClassParent()) {
    auto it = t.classes.find(cls);
    if (it != t.classes.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  }
  return out;
}

}  // namespace

void RegisterMethods(TMetaClass* cls, std::initializer_list<TMethodEntry> methods) {
  MethodTable& t = table();
  std::lock_guard lock(t.mutex);
  auto& entries = t.classes[cls];
  for (const TMethodEntry& m : methods) {
    bool replaced = false;
    // Names match without regard to case: registering "click" after "Click" overwrites that entry
    // in its place.
    for (TMethodEntry& e : entries)
      if (SameText(e.Name, m.Name)) {
        e = m;
        replaced = true;
      }
    if (!replaced) entries.push_back(m);
  }
}

TMethod MethodAddress(TObject* instance, const AnsiString& name) {
  if (!instance) return {};
  // The first match wins, so a derived class's handler hides its parent's of the same name.
  for (const TMethodEntry& e : chain(instance->ClassType()))
    if (SameText(e.Name, name)) return e.Bind(instance);
  return {};
}

AnsiString MethodName(TObject* instance, const TMethod& method) {
  if (!instance || !method) return {};
  for (const TMethodEntry& e : chain(instance->ClassType()))
    if (e.Bind(instance) == method) return e.Name;
  return {};
}
