// A group of one level of a permutation: the position a data point or an
// algorithm's path entry names. A plain value; the permutation is borrowed.
#pragma once

namespace KVOLAP {

class Permutation;

struct Group {
  Permutation* permutation = nullptr;
  int level = -1;  // -1: the root level
  int group = 0;
};

}  // namespace KVOLAP
