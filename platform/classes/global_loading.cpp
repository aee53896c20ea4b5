#include "platform/classes/global_loading.h"

#include <vector>

#include "platform/classes/filer_const.h"
#include "platform/rtl/exception.h"

using global_loading_detail::TGroup;

namespace {

// The open brackets, innermost last. A group's lists keep holes where
// objects went until the bracket is notified.
std::vector<std::shared_ptr<TGroup>>& brackets() {
  static auto* stack = new std::vector<std::shared_ptr<TGroup>>;  // lives until exit
  return *stack;
}

TComponent* find_global(const AnsiString& name) {
  for (auto it = brackets().rbegin(); it != brackets().rend(); ++it)
    if (TComponent* c = (*it)->loaded.FindRoot(name)) return c;
  return nullptr;
}

}  // namespace

void BeginGlobalLoading() { brackets().push_back(std::make_shared<TGroup>()); }

void NotifyGlobalLoading() {
  if (brackets().empty()) return;
  // Kept, should a component's Loaded end the bracket.
  const std::shared_ptr<TGroup> group = brackets().back();
  // Setting one property may free the object of another reference, and
  // Loaded may read further forms, which add to the lists: both are walked
  // by index.
  TFixupList& fixups = group->fixups;
  for (size_t i = 0; i < fixups.size(); ++i) {
    const TPropFixup fixup = fixups[i];
    if (fixup.Instance && global_loading_detail::apply(fixup)) fixups.Drop(i);
  }
  fixups.Compact();
  const TLoadList& loaded = group->loaded;
  for (size_t i = 0; i < loaded.size(); ++i) {
    TComponent* c = loaded[i];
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

std::shared_ptr<TGroup> current() { return brackets().empty() ? nullptr : brackets().back(); }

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
