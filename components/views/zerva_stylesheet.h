// Stylesheets: how the cells of a view look.
//
// A stylesheet holds an ordered list of rules (a condition and a style
// each), its status texts, a weak link to its style holder and a base
// stylesheet whose rules apply after its own; every chain ends in the
// built-in stylesheet. Fill walks the rules from the last to the first,
// this stylesheet before its base, and takes each property from the first
// matching rule that enables it. The stylesheet owns its rules and their
// conditions; styles are never owned (rules hold them weakly). Bases are not
// owned either: a stylesheet that dies re-bases its children on its own base.
#pragma once

#include <memory>
#include <vector>

#include "components/foundation/notify_chain.h"
#include "components/views/status_texts.h"
#include "components/views/style_cell.h"
#include "components/views/style_holder.h"
#include "components/views/zerva_condition.h"
#include "components/views/zerva_style.h"
#include "platform/classes/component.h"

class TZervaStylesheet;

class TStyleRule {
 public:
  explicit TStyleRule(TZervaStylesheet* stylesheet) : stylesheet_(stylesheet) {}
  ~TStyleRule();
  TStyleRule(const TStyleRule&) = delete;
  TStyleRule& operator=(const TStyleRule&) = delete;

  // The condition; a rule without one gets the default (false) condition.
  TZervaCondition* get_condition();
  TZervaCondition* peek_condition() const { return condition_.get(); }
  // Takes c; a condition of another rule is cloned (it stays there).
  void set_condition(std::unique_ptr<TZervaCondition> c);
  void set_condition(TZervaCondition* c);
  TZervaStyle* get_style() const { return style_.peek(); }
  void set_style(TZervaStyle* style);
  // Clone of the source's condition and the same style.
  void Assign(TStyleRule* source);
  // "<style name>: <condition text>", "<NULL>" for a dead style.
  AnsiString GetDisplayName();
  int index() const;
  TZervaStylesheet* stylesheet() const { return stylesheet_; }

  void changed();
  // A condition that is being destroyed leaves its rule.
  void condition_destroyed(TZervaCondition* c);

 private:
  void drop_condition();

  TZervaStylesheet* stylesheet_;
  std::unique_ptr<TZervaCondition> condition_;
  WRefPassive::TWeakRefBase<TZervaStyle> style_;
};

class TStyleRulesCollection {
 public:
  explicit TStyleRulesCollection(TZervaStylesheet* owner);
  ~TStyleRulesCollection();

  int Count() const { return static_cast<int>(items_.size()); }
  TStyleRule* get_item(int index) const;
  // Null style: EOLAPValueError 21. The condition is taken (cloned when it
  // belongs to another rule).
  TStyleRule* Add(TZervaStyle* style, std::unique_ptr<TZervaCondition> condition);
  TStyleRule* Insert(int index, TZervaStyle* style, std::unique_ptr<TZervaCondition> condition);
  void Delete(int index);
  void Move(int from, int to);
  void Clear();
  int IndexOf(const TStyleRule* rule) const;
  // Whether any rule uses the style.
  bool uses(const TZervaStyle* style) const;
  // Copies of the source's rules (conditions cloned).
  void Assign(const TStyleRulesCollection& source);

  // Listens on the styles the rules use.
  notify_client_t& listener() { return listener_; }
  void on_changed();

 private:
  TZervaStylesheet* owner_;
  std::vector<std::unique_ptr<TStyleRule>> items_;
  notify_client_t listener_;
};

class TZervaStylesheet : public TObject {
  ZERVA_CLASS(TZervaStylesheet, TObject)

  using wref_root = TZervaStylesheet;

  // Based on base, or on the built-in stylesheet when base is null; status
  // texts use the parent's.
  explicit TZervaStylesheet(TZervaStylesheet* base = nullptr);
  ~TZervaStylesheet() override;

  // Fills what needed names into target from the first matching rules;
  // EOLAPValueError 21 for a null target or fact.
  TZervaStyle* Fill(TZervaStyle* target, const TStyledDatapoint& point, const TStyledFact* fact,
                    TStyledProperties needed) const;

  TStyleRulesCollection& get_rules() { return *rules_; }
  TZervaStatusTexts& get_status_texts() { return *status_texts_; }
  const TZervaStatusTexts& get_status_texts() const { return *status_texts_; }

  // Null for the built-in stylesheet only.
  TZervaStylesheet* get_base_stylesheet() const { return parent_; }
  // Null means the built-in stylesheet; a cycle raises EOLAPValueError 1306.
  virtual void set_base_stylesheet(TZervaStylesheet* base);
  const std::vector<TZervaStylesheet*>& children() const { return children_; }

  TZervaStyleHolder* get_styleholder() const;
  void set_styleholder(TZervaStyleHolder* holder);

  // Rules, status texts and holder link of source (null: empty ones).
  void Assign(const TZervaStylesheet* source);
  // Copies of the built-in rules whose standard styles the holder has,
  // first in the list; EOLAPValueError 21 for null.
  void PopulateWithStandardRules(TZervaStyleHolder* holder);

  // The component the stylesheet lives in (a view, a form), for the
  // qualified names of styles; may be null.
  TComponent* owner_component() const { return owner_component_; }
  void set_owner_component(TComponent* owner) { owner_component_ = owner; }
  // Set while the stylesheet is being written: stored names are qualified.
  bool is_writing() const { return writing_; }
  void set_writing(bool writing) { writing_ = writing; }

  void BeginUpdate() { ++update_count_; }
  void EndUpdate();
  // Children first (last to first), then 0x100 on the chain.
  void changed();
  notify_chain_t& chain() { return chain_; }

  // Puts back exactly one base rule, first in the built-in stylesheet.
  static void restore_base_rules();

  WRefPassive::TWeakRefHolder<TZervaStylesheet> wref_holder{this};

 protected:
  struct BuiltinTag {};
  explicit TZervaStylesheet(BuiltinTag);

 private:
  void check_child(const TZervaStylesheet* child) const;
  void link_parent(TZervaStylesheet* parent);
  TZervaStyle* fill_style(TZervaStyle* target, TZervaStyle* const* sources,
                          TZervaStyle* font_source) const;

  TZervaStylesheet* parent_ = nullptr;
  std::vector<TZervaStylesheet*> children_;
  std::unique_ptr<TStyleRulesCollection> rules_;
  std::unique_ptr<TZervaStatusTexts> status_texts_;
  WRefPassive::TWeakRefBase<TZervaStyleHolder> holder_;
  notify_chain_t chain_{this};
  int update_count_ = 0;
  TComponent* owner_component_ = nullptr;
  bool writing_ = false;
};
