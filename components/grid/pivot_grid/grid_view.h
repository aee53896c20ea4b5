// The view model of the pivot grid: TGridView, the view the grid owns and
// shows, whose fact and dimension collections hold grid items. A TGridFact
// adds its column width and the rules of its automatic width; a TGridDim
// owns the title item through which the user filters, sorts and drags it.
//
// The grid owns its view (a sub-component, streamed inside the grid); the
// view owns its collections, the collections their items, a TGridDim its
// title item. A view destroyed clears its grid's pointer. Main thread only.
#pragma once

#include <memory>

#include "components/views/zerva_view.h"

class TZervaGrid;
class TDimFilterItem;
class TGridFacts;
class TGridDims;

class TGridView : public TZervaView {
  ZERVA_CLASS(TGridView, TZervaView)
  explicit TGridView(TZervaGrid* grid);
  ~TGridView() override;

  TZervaGrid* grid() const { return grid_; }
  TGridDims* get_dims() const;
  void set_dims(TGridDims* dims);
  TGridFacts* get_facts() const;
  void set_facts(TGridFacts* facts);
  TComponent* get_client() override;
  // Comes back active also with every fact hidden, as hiding left it.
  void reactivate() override;

 protected:
  TViewFacts* CreateFacts() override;
  TViewDims* CreateDims() override;
  // EOLAPStateError 265, the view inactive, when it has no visible fact.
  void activate() override;
  // Also tells the grid directly: a listener of the view's chain, or of the
  // grid's, that deactivates the view does so while the chain delivers, and
  // its news reaches nobody.
  void deactivate() override;

 private:
  TZervaGrid* grid_;
};

class TGridFact : public TViewFact {
  ZERVA_CLASS(TGridFact, TViewFact)
  explicit TGridFact(TCollection* collection);

  // True also while MinWidth is 0.
  bool get_auto_width() const { return auto_width_ || min_width_ == 0; }
  // Stores the flag; the width stays and nothing is reported.
  void set_auto_width(bool value);
  int get_min_width() const { return min_width_; }
  // Nothing for m < 1 while MinWidth is 1; EOLAPOutOfRange 266 outside
  // 1 .. 0x7FFFFFF7; widens the column to the new minimum.
  void set_min_width(int m);
  int get_width() const { return width_; }
  // Raised to MinWidth; EOLAPOutOfRange 266 outside 1 .. 0x7FFFFFF7;
  // reports 0x100 when it changes.
  void set_width(int w);
  // 0: not estimated.
  int get_estimated_width() const { return estimated_width_; }
  void set_estimated_width(int value) { estimated_width_ = value; }
  // The width of the widest number the cube's data may give, measured in
  // the built-in style the fact's kind uses; nothing when already estimated,
  // without a cube fact or without the grid's window.
  void InitEstimatedWidth();

  void assign(TPersistent* source) override;

 private:
  TGridView* grid_view() const;

  int min_width_ = 1;
  int width_ = 0;
  int estimated_width_ = 0;
  bool auto_width_ = true;
};

class TGridFacts : public TViewFacts {
  ZERVA_CLASS(TGridFacts, TViewFacts)
  explicit TGridFacts(TGridView* view);

  TGridFact* Items(int index) const;
  // Every item, last to first.
  void InitEstimatedWidth();
  void ResetEstimatedWidth(int value);
};

class TGridDim : public TViewDim {
  ZERVA_CLASS(TGridDim, TViewDim)
  explicit TGridDim(TCollection* collection);
  ~TGridDim() override;

  // The title item, made on first use.
  TDimFilterItem* get_control();
  TDimFilterItem* control_if_any() const { return control_; }
  // The title going (freed by the application, or by the dimension).
  void forget_control(const TDimFilterItem* control) {
    if (control_ == control) control_ = nullptr;
  }

 private:
  TDimFilterItem* control_ = nullptr;  // owned (freed by the destructor)
};

class TGridDims : public TViewDims {
  ZERVA_CLASS(TGridDims, TViewDims)
  explicit TGridDims(TGridView* view);

  TGridDim* Items(int index) const;
  // With the grid's child alignment disabled around it.
  void assign(TPersistent* source) override;
};
