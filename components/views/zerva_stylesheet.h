// Stylesheets: how the cells of a view look.
//
// A stylesheet holds an ordered list of rules (a condition and a style
// each), its status texts, a weak link to its style holder and a base
// stylesheet whose rules apply after its own; every chain ends in the
// built-in stylesheet. Fill walks the rules from the last to the first,
// this stylesheet before its base, and takes each property from the first
// matching rule that enables it. The stylesheet is a node component (its
// parent node is its base) and owns its rules and, as its components, their
// conditions; styles are never owned (rules hold them weakly). Bases are not
// owned either: a stylesheet that dies re-bases its children on its own base.
// Streams carry the rules as "Rules" (each with its style's qualified name)
// and the conditions as the component collection "Conditions"; both are
// tied together again when loading ends (TLoadingStylesheetData).
#pragma once

#include <memory>
#include <vector>

#include "components/foundation/node_component.h"
#include "components/foundation/notify_chain.h"
#include "components/foundation/zerva_base_collection.h"
#include "components/views/status_texts.h"
#include "components/views/style_cell.h"
#include "components/views/style_holder.h"
#include "components/views/zerva_condition.h"
#include "components/views/zerva_style.h"

class TZervaStylesheet;
class TStyleRulesCollection;
class TLoadingStylesheetData;

// A rule: a condition (owned by the stylesheet as a component, pointing back
// to the rule) and a weakly held style. Streamed as an item of "Rules" with
// its style's qualified name as "StyleName"; its condition travels in the
// stylesheet's "Conditions".
class TStyleRule : public TWRefCollectionItem {
  ZERVA_CLASS(TStyleRule, TWRefCollectionItem)

  explicit TStyleRule(TCollection* collection);
  // Leaves its collection and destroys its condition, reporting nothing more.
  ~TStyleRule() override;

  // The condition; a rule without one gets the default condition (false;
  // a formula at design time; none while the stylesheet loads). Null too
  // when code told of the default condition's making freed the rule.
  TZervaCondition* get_condition();
  TZervaCondition* peek_condition() const { return condition_; }
  // Takes c; a condition of another rule is cloned (it stays there).
  void set_condition(std::unique_ptr<TZervaCondition> c);
  // c joins the stylesheet's components unless it belongs to another rule
  // or another owner: then a clone does.
  void set_condition(TZervaCondition* c);
  TZervaStyle* get_style() const { return style_.peek(); }
  void set_style(TZervaStyle* style);
  // From a rule: a clone of its condition and the same style.
  void Assign(TPersistent* source) override;
  // "<style name>: <condition text>", "<NULL>" for a dead style.
  AnsiString GetDisplayName() override;
  void SetIndex(int value) override;
  // "StyleName": the qualified name of the style while the stylesheet is
  // written; read into the stylesheet's loading data.
  void DefineProperties(TFiler* filer) override;
  int index() const { return Index(); }
  TStyleRulesCollection* collection() const;
  TZervaStylesheet* stylesheet() const;
  // The collection's listener, or null outside a collection.
  notify_client_t* listener() const;

  void changed();
  // A condition that is being destroyed leaves its rule.
  void condition_destroyed(TZervaCondition* c);

 private:
  void drop_condition();
  void set_cond(TZervaCondition* c);
  TZervaCondition* create_condition();

  // Held: the stylesheet owns it, and may free it while the rule itself
  // goes, when the condition no longer tells the rule.
  THeld<TZervaCondition> condition_;
  WRefPassive::TWeakRefBase<TZervaStyle> style_;
};

class TStyleRulesCollection : public TZervaBaseCollection {
  ZERVA_CLASS(TStyleRulesCollection, TZervaBaseCollection)

  explicit TStyleRulesCollection(TZervaStylesheet* owner);
  ~TStyleRulesCollection() override;

  // Range error 1304 outside 0 .. Count()-1.
  TStyleRule* get_item(int index) const;
  void set_item(int index, TStyleRule* rule) { get_item(index)->Assign(rule); }
  // Null style: EOLAPValueError 21. The condition is taken (cloned when it
  // belongs to another rule). Null when code told of the new rule freed it.
  TStyleRule* Add(TZervaStyle* style, std::unique_ptr<TZervaCondition> condition);
  TStyleRule* Insert(int index, TZervaStyle* style, std::unique_ptr<TZervaCondition> condition);
  void Move(int from, int to) { get_item(from)->SetIndex(to); }
  int IndexOf(const TStyleRule* rule) const;
  // Whether any rule uses the style.
  bool uses(const TZervaStyle* style) const;
  // Copies of the source's rules (conditions cloned).
  void Assign(const TStyleRulesCollection& source) { TZervaBaseCollection::Assign(const_cast<TStyleRulesCollection*>(&source)); }
  using TZervaBaseCollection::Assign;
  TZervaStylesheet* stylesheet() const { return owner_; }

  // Listens on the styles the rules use.
  notify_client_t& listener() { return listener_; }
  // The stylesheet's change unless it is inside an update.
  void on_changed(unsigned bits = 0) override;

 protected:
  void Notify(TCollectionItem* item, TCollectionNotification action) override;

 private:
  // What the listener hears of the styles: the stylesheet's change.
  void on_style_changed(TObject* style, unsigned bits);
  void on_style_destroyed(TObject* style);

  TZervaStylesheet* owner_;
  notify_client_t listener_;
};

class TZervaStylesheet : public TNodeComponent {
  ZERVA_CLASS(TZervaStylesheet, TNodeComponent)

  // Based on the built-in stylesheet; status texts use the parent's.
  explicit TZervaStylesheet(TComponent* owner = nullptr);
  // Based on base (null is reserved for the built-in stylesheet); status
  // texts use the parent's when there is a base; sub makes it a
  // sub-component of its owner (streamed inline with it).
  TZervaStylesheet(TComponent* owner, TZervaStylesheet* base, bool sub);
  // A stylesheet is never the owner of another: say the base and the owner.
  explicit TZervaStylesheet(TZervaStylesheet*) = delete;
  ~TZervaStylesheet() override;
  void BeforeDestruction() override;

  // Fills what needed names into target from the first matching rules;
  // EOLAPValueError 21 for a null target or fact.
  TZervaStyle* Fill(TZervaStyle* target, const TStyledDatapoint& point, const TStyledFact* fact,
                    TStyledProperties needed) const;

  TStyleRulesCollection& get_rules() { return *rules_; }
  TStyleRulesCollection* rules_prop() const { return rules_.get(); }
  void set_rules(TStyleRulesCollection* rules) { rules_->Assign(rules); }
  TZervaStatusTexts& get_status_texts() { return *status_texts_; }
  const TZervaStatusTexts& get_status_texts() const { return *status_texts_; }
  TZervaStatusTexts* status_texts_prop() const { return status_texts_.get(); }
  // Copies texts (null: the parent's texts again) and reports the change.
  void set_status_texts(TZervaStatusTexts* texts);

  // Null for the built-in stylesheet only.
  TZervaStylesheet* get_base_stylesheet() const { return static_cast<TZervaStylesheet*>(parent_node()); }
  // Null means the built-in stylesheet; a cycle raises EOLAPValueError 1306.
  void set_base_stylesheet(TZervaStylesheet* base) { set_parent_node(base); }
  void set_parent_node(TNodeComponent* parent) override;
  bool store_base_stylesheet() const;
  // The stylesheets based on this one.
  std::vector<TZervaStylesheet*> children();

  TZervaStyleHolder* get_styleholder() const;
  void set_styleholder(TZervaStyleHolder* holder);

  // Rules, status texts and holder link of source (null: empty ones).
  void Assign(const TZervaStylesheet* source) { Assign(static_cast<TPersistent*>(const_cast<TZervaStylesheet*>(source))); }
  void Assign(TPersistent* source) override;
  // Copies of the built-in rules whose standard styles the holder has,
  // first in the list; EOLAPValueError 21 for null.
  void PopulateWithStandardRules(TZervaStyleHolder* holder);

  // The component the stylesheet lives in (a view, a form), for the
  // qualified names of styles; may be null.
  TComponent* owner_component() const { return Owner(); }
  // Being written (by a form writer or the metadata writer): stored names
  // are qualified.
  bool is_writing() const;

  void BeginUpdate() { ++update_count_; }
  void EndUpdate();
  int update_count() const { return update_count_; }
  // Children first (last to first), then 0x100 on the chain.
  void changed();

  // Always raises EOLAPValueError 175: a stylesheet is stored with its
  // container.
  void set_microcube_persistable(bool value) override;
  void check_child(const TNodeComponent* child) const override;
  TMetaClass* get_child_class() const override { return StaticClass(); }
  TMetaClass* get_parent_class() const override { return StaticClass(); }

  void InitBeforeReading() override;
  TLoadingData* CreateLoadingData() override;
  // The loading data, made while the stylesheet or its owner loads;
  // EOLAPStateError 170 when none can be had.
  TLoadingStylesheetData* loading_data();
  void DefineProperties(TFiler* filer) override;

  // Puts back exactly one base rule, first in the built-in stylesheet.
  static void restore_base_rules();

 protected:
  void ParentNodeChanged() override { changed(); }
  // A child joining or leaving changes no other stylesheet's styles: this
  // one's own listeners hear of it, its children do not. So N stylesheets
  // join or leave the built-in one in linear time.
  void ChildrenChanged() override;
  const std::type_info* InsertionBlindClass() const override { return &typeid(TZervaStylesheet); }

 private:
  bool rules_differ_from(TFiler* filer) const;
  void write_conditions(TWriter* writer);
  TZervaStyle* fill_style(TZervaStyle* target, TZervaStyle* const* sources,
                          TZervaStyle* font_source) const;
  void tear_down();
  void add_parent(TZervaStylesheet* parent);

  TOwnedPtr<TStyleRulesCollection> rules_;
  TOwnedPtr<TZervaStatusTexts> status_texts_;
  WRefPassive::TWeakRefBase<TZervaStyleHolder> holder_;
  int update_count_ = 0;
  // Raised while the rules are compared with an ancestor's, so that both
  // sides name their styles as a writer would.
  mutable int comparing_ = 0;
  bool torn_down_ = false;
};
