/*
 * Answers the styling interfaces from a view fact, its linked cube fact and a datapoint. Without a
 * fact or link the answers are neutral: fam_NONE, -1 or a NaN.
 */
#include "components/views/view_styling.h"

#include <limits>

#include "components/cube/cube_fact.h"
#include "components/cube/zerva_cube.h"
#include "components/views/view_facts.h"

bool TViewFactStyling::has_cube_fact() const { return fact_ && fact_->get_parent_item() != nullptr; }

TFactAggrModifier TViewFactStyling::cube_fact_modifier() const {
  TCubeFact* cube_fact = fact_ ? fact_->get_parent_item() : nullptr;
  return cube_fact ? cube_fact->get_modifier() : fam_NONE;
}

int TViewFactStyling::engine_fact() const { return fact_ ? fact_->no() : -1; }

double TDatapointStyling::get_value(const TStyledFact* fact) const {
  auto* view_fact = dynamic_cast<const TViewFactStyling*>(fact);
  // The cast also gives null for a null fact, so that case ends as a NaN too.
  if (!view_fact || !view_fact->fact()) return std::numeric_limits<double>::quiet_NaN();
  return point_.get_value(view_fact->fact()).value;
}
