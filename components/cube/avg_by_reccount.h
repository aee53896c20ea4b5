// AvgByRecCntAlgorithm: the average of a fact per source record, for AVG
// facts counted by $record in a cube with a record-count base fact. Its one
// source fact is the fact to average; the record-count fact it divides by is
// held without a counted reference (the registry owns both).
#pragma once

#include "engine/facts/algorithm.h"

namespace KVOLAP {
class FactDescriptor;
}

class AvgByRecCntAlgorithm : public KVOLAP::Algorithm {
 public:
  explicit AvgByRecCntAlgorithm(KVOLAP::FactDescriptor* reccount) : reccount_(reccount) {}

  // The source's value at the point (its children's sum unless the source
  // is itself a sum) divided by the record count there. Throws 0x40008
  // without a source.
  double calculate(KVOLAP::AlgorithmContext& context) override;

 private:
  KVOLAP::FactDescriptor* reccount_;
};
