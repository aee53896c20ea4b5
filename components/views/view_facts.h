// TViewFact and TViewFacts: the facts a view may show, each linked lazily to
// the cube fact of the same name, with its visibility, visible order and
// scale factor.
//
// The collection caches the visible order (visible facts first in collection
// order, then the hidden ones) and the counts of bound and active facts; the
// order is dropped on every visibility, order or membership change and when
// the cube's facts change. A view fact styles its cells through the
// TFactStyler it owns: its Appearance first, then the rules of its effective
// stylesheet (its own, else the view's, else the built-in one), cached for
// the last datapoint asked. Its own stylesheet is referenced, or (with
// OwnsStylesheet) a private one that the view owns and the fact frees.
// The collection owns its items; the view owns the collection.
#pragma once

#include <memory>
#include <vector>

#include "components/cube/cube_field.h"
#include "components/foundation/zerva_enums.h"
#include "components/foundation/notify_chain.h"

class TZervaView;
class TViewFacts;
class TCubeFact;
class TCubeFacts;
class TZervaDatapoint;
class TZervaStyle;
class TZervaStylesheet;
class TFactStyler;

class TViewFact : public TFactField {
  ZERVA_CLASS(TViewFact, TFactField)

  explicit TViewFact(TCollection* collection);
  ~TViewFact() override;

  // The cube fact's engine number (re-linking first when needed); -1 without.
  int no();
  TCubeFact* get_parent_item();
  void set_parent_item(TCubeField* item);
  TCubeFact* do_resync();

  bool get_visible();
  // EOLAPStateError 255 showing a fact without an active cube fact on an
  // active view. Hiding a fact of a view being read records it in the
  // view's loading data.
  void set_visible(bool value);
  // -1 when hidden.
  int get_position();
  // EOLAPOutOfRange 252 outside the visible places.
  void set_position(int index);
  double get_scalefactor() const { return scale_; }
  void set_scalefactor(double value);
  bool store_scalefactor() const { return scale_ != 1.0; }

  double GetValue(int col, int row);
  AnsiString GetDisplayText(int col, int row);
  void SortView(TDimAxis axis, unsigned section);

  // Cancels the view's sorts by the fact first.
  void BeforeDestruction() override;
  void assign(TPersistent* source) override;
  void SetIndex(int value) override;
  // Older streams: "Scale" is read as ScaleFactor, "Format" as the
  // appearance's format.
  void DefineProperties(TFiler* filer) override;

  TZervaStyle* get_appearance();
  // Appearance takes source's properties (nothing for null).
  void set_appearance(const TZervaStyle* source);
  bool store_appearance() const;
  // Null unless the fact has its own stylesheet. With OwnsStylesheet the
  // private stylesheet (owned by the view, based on the effective one) is
  // made on first use.
  TZervaStylesheet* get_stylesheet() const;
  // Owning: copies sheet into the private stylesheet (null frees it).
  // Otherwise references sheet.
  void set_stylesheet(TZervaStylesheet* sheet);
  bool get_owns_stylesheet() const { return owns_; }
  // To true: a private copy of the referenced stylesheet; to false: the
  // private stylesheet goes and Stylesheet becomes null.
  void set_owns_stylesheet(bool owns);
  // Not for an owned stylesheet without rules and own status texts.
  bool store_stylesheet() const;
  // The own stylesheet, else the view's, else the built-in one.
  TZervaStylesheet* get_effective_stylesheet() const;
  // The style of the cell at point: cached until the point, Appearance or
  // the effective stylesheet changes. Lives in the fact.
  const TZervaStyle& get_style(const TZervaDatapoint& point);
  // Drops the cached style and reports 256 to the collection.
  void on_change(TObject* sender, unsigned code);
  // How many times a stylesheet filled a style for this fact.
  int style_fills() const;

 private:
  friend class TViewFacts;
  TViewFacts* facts() const;
  TZervaView* view() const;
  void change_visible(bool value);

  int stamp_ = 0;
  // The parent set_parent_item was given, as a cube fact (null for another
  // field); it names the parent while the parent link holds its address.
  TCubeFact* typed_parent_ = nullptr;
  double scale_ = 1.0;
  bool visible_ = false;
  std::unique_ptr<TFactStyler> styler_;
  notify_client_t sheet_listener_;
  void reference(TZervaStylesheet* sheet);
  TZervaStylesheet* make_private(TZervaStylesheet* base) const;
  void free_private();

  // Cleared by sheet_listener_ when the stylesheet is destroyed.
  mutable TZervaStylesheet* sheet_ = nullptr;
  bool owns_ = false;
};

class TViewFacts : public TOLAPCubeFieldsBase<TViewFact, TZervaView> {
  using Base = TOLAPCubeFieldsBase<TViewFact, TZervaView>;
  ZERVA_CLASS(TViewFacts, Base)

  explicit TViewFacts(TZervaView* view);
  TViewFacts(TZervaView* view, TMetaClass* item_class);

  TZervaView* view() const;
  TViewFact* Add(const AnsiString& name, const AnsiString& caption);
  TViewFact* Add(TCubeFact* fact);
  // The cube's facts (cached while the view is active); null without cube.
  TCubeFacts* get_parent() const;
  void set_parent(TOLAPFields* parent);
  void reset_parent();
  void resync();
  void reset_visibility();
  void sync_counts();
  int visible_count() {
    sync_counts();
    return visible_;
  }
  int bound_count() {
    sync_counts();
    return bound_;
  }
  int active_count() {
    sync_counts();
    return active_;
  }
  // EOLAPOutOfRange 252 / 253 outside the places.
  TViewFact* get_visible_item(int index);
  TViewFact* get_invisible_item(int index);
  void MoveVisible(int from, int to);
  void on_changing(unsigned code) override;

 protected:
  // Drops the visible order on every membership change, announced or not
  // (a form that reads the facts twice replaces them while loading).
  void Notify(TCollectionItem* item, TCollectionNotification action) override;

 private:
  friend class TViewFact;
  int seen_stamp_ = 0;
  TCubeFacts* parent_ = nullptr;
  std::vector<TViewFact*> order_;
  bool ordered_ = false;
  int visible_ = 0;
  int bound_ = -1;
  int active_ = -1;
};

// Fills the view's facts from its cube (flags 2 keeps existing ones);
// whether anything was added. EOLAPValueError 21 for a null view.
bool CreateFactsFromCube(TZervaView* view, unsigned long flags, bool visible);
