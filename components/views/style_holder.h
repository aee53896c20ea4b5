// Style holders and the registry of every living holder.
//
// A holder is a component that owns its styles, kept in name order. A style
// named like a built-in style becomes its replica (except while the holder
// is muted for loading; Loaded() then fixes them all). The registry turns a
// style into the name a stylesheet stores it under and a stored name back
// into the style:
//   plain            Style
//   holder-qualified Holder.Style
//   owner-qualified  Owner.Holder.Style
#pragma once

#include <memory>
#include <vector>

#include "components/views/zerva_style.h"
#include "platform/classes/component.h"

class TStrings;
class TZervaStylesheet;

class TZervaStyleHolder : public TComponent {
  ZERVA_CLASS(TZervaStyleHolder, TComponent)

  using wref_root = TZervaStyleHolder;

  // Enters the registry.
  explicit TZervaStyleHolder(TComponent* owner);
  ~TZervaStyleHolder() override;

  int count() const { return static_cast<int>(styles_.size()); }
  TZervaStyle* style(int index) const { return styles_.at(index).get(); }
  // A new style of that name (validated, then a replica when built-in).
  TZervaStyle* add(const AnsiString& name);
  // The style of that name (exact), or null.
  TZervaStyle* find(const AnsiString& name) const;
  void remove(TZervaStyle* style);
  // Re-sorts after a style was renamed.
  void sort();
  bool owns(const TZervaStyle* style) const;

  // Mutes the styles while values are read; Loaded() unmutes and fixes
  // replicas from the last style to the first.
  void BeginLoading();
  void Loaded();

  void PopulateWithBuiltinStyles();
  void PopulateWithStandardStyles(bool overwrite);

  WRefPassive::TWeakRefHolder<TZervaStyleHolder> wref_holder{this};

 private:
  std::vector<std::unique_ptr<TZervaStyle>> styles_;
  bool loading_ = false;
};

class TStyleHolders {
 public:
  void enter(TZervaStyleHolder* holder);
  void leave(TZervaStyleHolder* holder);
  const std::vector<TZervaStyleHolder*>& list() const { return holders_; }

  AnsiString GetStyleName(const TZervaStylesheet* stylesheet, const TZervaStyle* style) const;
  // Clears names first; the stylesheet's own holder comes first. Null
  // names: EOLAPValueError 21.
  int EnumStyleNames(const TZervaStylesheet* stylesheet, TStrings* names) const;
  int AppendStyleNames(TZervaStyleHolder* holder, const TZervaStylesheet* stylesheet,
                       TStrings* names) const;
  // The style of a qualified name, or null.
  TZervaStyle* Find(TComponent* context, const AnsiString& name) const;

 private:
  std::vector<TZervaStyleHolder*> holders_;
};
