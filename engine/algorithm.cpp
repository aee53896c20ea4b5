#include "engine/algorithm.h"

#include <typeinfo>

#include "support/pvarn/elf_hash.h"

namespace KVOLAP {

int Algorithm::hash() const {
  return static_cast<int>(pvarn::elf_hash(typeid(*this).name()));
}

bool Algorithm::equals(const Algorithm& other) const {
  return typeid(*this) == typeid(other);
}

void AlgorithmContext::init(const std::vector<int>& arguments, int fact_id) {
  point = nullptr;
  fact = fact_id;
  arguments_first = arguments.data();
  arguments_last = arguments.data() + arguments.size();
  path_first = path_last = nullptr;
}

}  // namespace KVOLAP
