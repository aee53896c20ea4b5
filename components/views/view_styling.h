// The view's side of styling: a view fact and a datapoint seen through the
// interfaces stylesheets and conditions ask (style_cell.h). Both adapters
// wrap objects they do not own and live no longer than one styling call.
#pragma once

#include "components/views/style_cell.h"
#include "components/views/zerva_datapoint.h"

class TViewFact;

class TViewFactStyling : public TStyledFact {
 public:
  // cube: the cube of the fact's slice, for formula conditions (may be null).
  explicit TViewFactStyling(TViewFact* fact, TZervaCube* cube = nullptr) : fact_(fact), cube_(cube) {}
  bool has_cube_fact() const override;
  TFactAggrModifier cube_fact_modifier() const override;
  TZervaCube* styled_cube() const override { return cube_; }
  int engine_fact() const override;
  TViewFact* fact() const { return fact_; }

 private:
  TViewFact* fact_;
  TZervaCube* cube_;
};

class TDatapointStyling : public TStyledDatapoint {
 public:
  explicit TDatapointStyling(const TZervaDatapoint& point) : point_(point) {}
  bool IsNone() const override { return point_.IsNone(); }
  int get_category() const override { return point_.get_category(); }
  // The scaled value of the wrapped view fact (a NaN for any other fact).
  double get_value(const TStyledFact* fact) const override;
  const KVOLAP::DPoint* engine_point() const override { return &point_.data()->point; }

 private:
  const TZervaDatapoint& point_;
};
