#include "platform/classes/global_loading.h"

#include <algorithm>
#include <memory>

#include "platform/classes/filer_const.h"
#include "platform/rtl/exception.h"

namespace {

// An object that goes takes its references and its place on the list along:
// a fixup without instance and a null component stay as holes until the
// bracket is notified.
struct Bracket {
  std::vector<TComponent*> loaded;
  std::vector<TPropFixup> fixups;
  TFreeWatch watch{[this](const TPersistent* object) {
    for (TPropFixup& fixup : fixups)
      if (fixup.Instance == object || fixup.Holder == object) fixup.Instance = nullptr;
    std::replace_if(loaded.begin(), loaded.end(), [object](const TComponent* c) { return c == object; }, nullptr);
  }};
};

std::vector<std::unique_ptr<Bracket>>& brackets() {
  static auto* stack = new std::vector<std::unique_ptr<Bracket>>;  // lives until exit
  return *stack;
}

TComponent* find_global(const AnsiString& name) {
  for (auto it = brackets().rbegin(); it != brackets().rend(); ++it)
    for (TComponent* c : (*it)->loaded)
      if (c && !c->Owner() && SameText(c->Name(), name)) return c;
  return nullptr;
}

}  // namespace

void BeginGlobalLoading() { brackets().push_back(std::make_unique<Bracket>()); }

void NotifyGlobalLoading() {
  if (brackets().empty()) return;
  Bracket& b = *brackets().back();
  // Setting one property may free the object of another reference, and
  // Loaded may read further forms, which add to the lists: both are walked
  // by index.
  for (size_t i = 0; i < b.fixups.size(); ++i) {
    const TPropFixup fixup = b.fixups[i];
    if (fixup.Instance && global_loading_detail::apply(fixup)) b.fixups[i].Instance = nullptr;
  }
  std::erase_if(b.fixups, [](const TPropFixup& f) { return !f.Instance; });
  for (size_t i = 0; i < b.loaded.size(); ++i) {
    TComponent* c = b.loaded[i];
    if (c && c->ComponentState().Contains(csLoading)) c->Loaded();
  }
}

void EndGlobalLoading() {
  if (!brackets().empty()) brackets().pop_back();
}

TMultiReadExclusiveWriteSynchronizer* GlobalNameSpace() {
  static auto* lock = new TMultiReadExclusiveWriteSynchronizer;  // lives until exit
  return lock;
}

namespace global_loading_detail {

std::vector<TComponent*>* loaded() { return brackets().empty() ? nullptr : &brackets().back()->loaded; }

std::vector<TPropFixup>* fixups() { return brackets().empty() ? nullptr : &brackets().back()->fixups; }

TComponent* resolve(TComponent* root, const AnsiString& name) {
  TComponent* current = nullptr;
  size_t from = 0;
  bool first = true;
  while (from <= name.size()) {
    size_t dot = name.find('.', from);
    if (dot == std::string::npos) dot = name.size();
    const AnsiString part = name.substr(from, dot - from);
    if (part.empty()) return nullptr;
    if (first) {
      if (!root) return nullptr;
      if (SameText(part, "Owner"))
        current = root;
      else if ((current = root->FindComponent(part)) == nullptr) {
        if (SameText(root->Name(), part))
          current = root;
        else
          current = find_global(part);
      }
      first = false;
    } else {
      current = SameText(part, "Owner") ? current->Owner() : current->FindComponent(part);
    }
    if (!current) return nullptr;
    from = dot + 1;
  }
  return current;
}

bool apply(const TPropFixup& fixup) {
  TComponent* target = resolve(fixup.Root, fixup.Name);
  if (!target) return false;
  try {
    SetObjectProp(fixup.Instance, fixup.Prop, target);
  } catch (const EPropertyError& e) {
    throw EReadError(e.Message);
  }
  return true;
}

}  // namespace global_loading_detail
