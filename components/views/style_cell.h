// What styling needs to know about a cell and the fact drawn in it.
//
// The view layer's datapoints and view facts answer these two small
// interfaces; stylesheets, rules and conditions see cells only through them,
// so styling works (and is tested) without a whole view. Neither interface
// owns anything.
#pragma once

#include "components/foundation/zerva_enums.h"

class TZervaCube;
namespace KVOLAP {
class DPoint;
}

class TStyledFact {
 public:
  virtual ~TStyledFact() = default;
  // Whether the view fact has a cube fact behind it.
  virtual bool has_cube_fact() const = 0;
  // The cube fact's modifier; only asked when has_cube_fact() is true.
  virtual TFactAggrModifier cube_fact_modifier() const = 0;
  // The cube of the slice of the fact's view, or null when the view has no
  // slice or the slice no cube.
  virtual TZervaCube* styled_cube() const { return nullptr; }
  // The fact's number in the engine view, -1 when unknown.
  virtual int engine_fact() const { return -1; }
};

class TStyledDatapoint {
 public:
  virtual ~TStyledDatapoint() = default;
  // True for a datapoint without a group.
  virtual bool IsNone() const = 0;
  // The cell's category (a TDatapointCategory ordinal; other values are
  // possible and match no category).
  virtual int get_category() const = 0;
  // The cell's value for fact, scaled; a NaN carries a calculation status.
  virtual double get_value(const TStyledFact* fact) const = 0;
  // The engine's point of the cell, or null when there is none.
  virtual const KVOLAP::DPoint* engine_point() const { return nullptr; }
};
