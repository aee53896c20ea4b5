#include "components/cube/zerva_cube.h"
#include "components/views/view_styling.h"

#include <limits>

#include "components/cube/cube_fact.h"
#include "components/views/chain_bracket.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_stylesheet.h"
#include "components/views/zerva_view.h"

bool TViewFactStyling::has_cube_fact() const { return fact_ && fact_->get_parent_item() != nullptr; }

TFactAggrModifier TViewFactStyling::cube_fact_modifier() const {
  TCubeFact* cube_fact = fact_ ? fact_->get_parent_item() : nullptr;
  return cube_fact ? cube_fact->get_modifier() : fam_NONE;
}

int TViewFactStyling::engine_fact() const { return fact_ ? fact_->no() : -1; }

double TDatapointStyling::get_value(const TStyledFact* fact) const {
  auto* view_fact = dynamic_cast<const TViewFactStyling*>(fact);
  if (!view_fact || !view_fact->fact()) return std::numeric_limits<double>::quiet_NaN();
  return point_.get_value(view_fact->fact()).value;
}

// The view's stylesheet is handled here rather than in zerva_view.cpp: the
// stream helper's state names there clash with the control enums the style
// headers bring in.

bool TZervaView::is_stylesheet(const TObject* sender) const { return sender && sender == stylesheet_; }

void TZervaView::leave_stylesheet() {
  if (stylesheet_) stylesheet_->chain().remove(listener_);
  stylesheet_ = nullptr;
}

void TZervaView::set_stylesheet(TZervaStylesheet* sheet) {
  if (sheet == stylesheet_) return;
  leave_stylesheet();
  stylesheet_ = sheet;
  if (sheet) sheet->chain().add(listener_);
  invalidate_stylecaches();
}

void TZervaView::invalidate_stylecaches() {
  {
    ChainBracket bracket(chain());
    TViewFacts* facts = get_facts();
    for (int i = 0; i < facts->Count(); ++i) facts->Items(i)->on_change(this, 0);
  }
  StateChanged(0x100);
}
