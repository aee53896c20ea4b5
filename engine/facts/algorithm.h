// Fact algorithms: how a calculated fact computes its value at a point.
//
// An Algorithm is a counted, stateless object shared through
// PTDirectSmartPtr<Algorithm>. hash and equals identify it in the keys under
// which calculated facts share cached lines: by default every instance of
// one class is equal to every other. The AlgorithmContext is what an
// algorithm sees of the point it computes; its owner (a calculated fact or a
// formula calculator) initialises it once and positions it before each call.
#pragma once

#include <vector>

#include "engine/grouping/group.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class AlgorithmContext;

class Algorithm : public PTRefCountImp<PInterlockedCounter> {
 public:
  // The ELF hash of the dynamic type's name.
  virtual int hash() const;
  // True when `other` has the same dynamic type.
  virtual bool equals(const Algorithm& other) const;
  // The fact's value at the context's point.
  virtual double calculate(AlgorithmContext& context) = 0;
};

using PAlgorithm = PTDirectSmartPtr<Algorithm>;

// Throws olap_error<std::out_of_range> 0x40008 "The algorithm argument number
// '%u' is out of range": for an algorithm asked for an argument fact beyond
// its context's arguments.
[[noreturn]] void throw_argument_out_of_range(unsigned n);

class AlgorithmContext {
 public:
  // The root, up to 127 chain levels, the key level and the record level.
  static constexpr int kPathSize = 130;

  // No point, the fact identifier (-1: none) and the argument fact numbers
  // (~d for a scope dimension d); the owner keeps `arguments` alive.
  void init(const std::vector<int>& arguments, int fact);
  // Fills the path from the filled range up to `target` (parents toward the
  // root, first children toward the leaves) and returns it. Throws 0x40006
  // "Root group has no parents" above the root. REQUIRES: a positioned
  // context; target is an entry of path outside [path_first, path_last].
  Group* extend_path(Group* target);

  Group* point = nullptr;  // the path entry being computed
  int fact = -1;
  const int* arguments_first = nullptr;
  const int* arguments_last = nullptr;
  Group* path_first = nullptr;  // filled range of path, both ends inclusive
  Group* path_last = nullptr;
  Group path[kPathSize];  // entry L + 1 holds level L
};

}  // namespace KVOLAP
