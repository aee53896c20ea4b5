// The hypercube built from a column-stored data set.
//
// The constructor does the whole build: every fact becomes a column of
// doubles, every dimension a code column with a table of its distinct values
// (an ArrayDimData). With `release` the source is consumed column by column
// and left empty. build_seconds holds the processor time of the build.
#pragma once

#include <string>

#include "engine/data/dataset.h"
#include "engine/grouping/hyper_cube.h"
#include "support/pvarn/timer.h"

namespace KVOLAP {

class DataCube : public HyperCube {
 public:
  // fact_names: fields of the source's record type, or "$reccount" for the
  // count of source records behind each record; at most 256 read, null for
  // none. dim_names: at most 128 read; null means every field that is not a
  // fact. Both end at their first empty name.
  DataCube(Dataset& source, const std::string* fact_names, const std::string* dim_names,
           bool release);
  ~DataCube() override;

 private:
  PCPUTimer build_timer_;
};

}  // namespace KVOLAP
