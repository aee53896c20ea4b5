// The built-in styles and the built-in stylesheet: the complete look every
// view gets without configuration.
//
// One process-wide object, made on first use by Self() and destroyed by
// Shutdown() (the library's explicit end), owns six built-in styles, the
// built-in stylesheet whose five rules use them, and the registry of style
// holders. The built-in styles keep their names and their fixed properties
// enabled; their values may change freely, also through replicas.
#pragma once

#include <memory>
#include <vector>

#include "components/views/zerva_style.h"
#include "components/views/zerva_stylesheet.h"

class TStyleHolders;

class TZervaBuiltinStyle : public TZervaStyle {
  ZERVA_CLASS(TZervaBuiltinStyle, TZervaStyle)

  TZervaBuiltinStyle(const AnsiString& name, TStyledProperties fixed);

  // Any name but the fixed one: EOLAPStateError 84.
  void validate_name(const AnsiString& name) const override;
  // A set without the whole fixed set: EOLAPStateError 84.
  void set_enabled_properties(TStyledProperties props) override;
  bool IsBuiltin() const override { return true; }
  TStyledProperties fixed_properties() const { return fixed_; }

 protected:
  void name_changed() override {}

 private:
  AnsiString fixed_name_;
  TStyledProperties fixed_;
};

// "GlobalDefault": the one style that supplies every property.
class TZervaBaseStyle : public TZervaBuiltinStyle {
  ZERVA_CLASS(TZervaBaseStyle, TZervaBuiltinStyle)

  // A second live instance raises EAssertionFailed.
  TZervaBaseStyle();
  ~TZervaBaseStyle() override;
  static TZervaBaseStyle* instance();
};

// Named "BuiltinStylesheet"; it has no base. Destroying it while the
// built-in objects are alive is a broken invariant: the process aborts.
class TZervaBuiltinStylesheet : public TZervaStylesheet {
  ZERVA_CLASS(TZervaBuiltinStylesheet, TZervaStylesheet)

  TZervaBuiltinStylesheet();
  ~TZervaBuiltinStylesheet() override;
  void BeforeDestruction() override;
  // Null: nothing; any base: EOLAPStateError 84.
  void set_parent_node(TNodeComponent* parent) override;
  const AnsiString& name() const { return Name(); }
};

class TZervaBuiltinStyles {
 public:
  static TZervaBuiltinStyles* Self();
  // The object when it exists, else null (never makes it).
  static TZervaBuiltinStyles* Existing();
  // Lowers the guard, then destroys the process-wide object (stylesheet,
  // then styles).
  static void Shutdown();
  // The seven condition classes, then null; the same array on every call.
  static TMetaClass* const* GetConditionClasses();

  int count() const { return static_cast<int>(styles_.size()); }
  // A bad index raises EListError.
  TZervaBuiltinStyle* operator[](int index) const;
  // No such name (exact case): EOLAPFieldError 1301.
  TZervaBuiltinStyle* operator[](const AnsiString& name) const;
  // Null when the name is not built-in.
  TZervaBuiltinStyle* find(const AnsiString& name) const;
  TZervaBuiltinStylesheet* stylesheet() const { return stylesheet_.get(); }
  TStyleHolders& holders() { return *holders_; }
  // A new base style after the listed one was destroyed; kept apart from
  // the list, owned here.
  TZervaBaseStyle* make_base_style();

  ~TZervaBuiltinStyles();

 private:
  TZervaBuiltinStyles();
  void populate();
  void enter(std::unique_ptr<TZervaBuiltinStyle> style, std::unique_ptr<TZervaCondition> rule);

  std::vector<std::unique_ptr<TZervaBuiltinStyle>> styles_;
  TOwnedPtr<TZervaBuiltinStylesheet> stylesheet_;
  std::unique_ptr<TStyleHolders> holders_;
  std::unique_ptr<TZervaBaseStyle> spare_base_;
};
