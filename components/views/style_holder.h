// Style holders and the registry of every living holder.
//
// A holder is a component that owns its styles, kept in name order. A style
// named like a built-in style becomes its replica (except while the holder
// is loading; Loaded() then fixes them all). The registry turns a
// style into the name a stylesheet stores it under and a stored name back
// into the style:
//   plain            Style
//   holder-qualified Holder.Style
//   owner-qualified  Owner.Holder.Style
#pragma once

#include <memory>
#include <vector>

#include "components/foundation/zerva_component.h"
#include "components/views/zerva_style.h"

class TStrings;
class TZervaStylesheet;

class TZervaStyleHolder : public TZervaComponent {
  ZERVA_CLASS(TZervaStyleHolder, TZervaComponent)

  // Enters the registry.
  explicit TZervaStyleHolder(TComponent* owner);
  ~TZervaStyleHolder() override;

  TZervaStyles* get_styles() const { return styles_.get(); }
  // Assigns into the owned collection.
  void set_styles(TZervaStyles* styles);

  int count() const { return styles_->Count(); }
  TZervaStyle* style(int index) const { return styles_->Items(index); }
  // A new style of that name (validated, then a replica when built-in).
  TZervaStyle* add(const AnsiString& name);
  // The style of that name (exact), or null.
  TZervaStyle* find(const AnsiString& name) const { return styles_->find(name); }
  void remove(TZervaStyle* style);
  bool owns(const TZervaStyle* style) const { return style && style->Collection() == styles_.get(); }

  // Marks the holder as loading (its styles are muted) until Loaded().
  void BeginLoading() { Loading(); }

  void PopulateWithBuiltinStyles();
  void PopulateWithStandardStyles(bool overwrite);

 protected:
  // Then fixes replicas from the last style to the first.
  void loaded() override;

 private:
  TOwnedPtr<TZervaStyles> styles_;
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
