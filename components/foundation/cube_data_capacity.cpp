/*
 * Hands a one-shot limit from the code that sets it to the next reading, which resets it in taking
 * it.
 */
#include "components/foundation/cube_data_capacity.h"

namespace {
uint32_t data_capacity = kNoDataCapacityLimit;
}  // namespace

uint32_t set_cube_data_capacity(uint32_t capacity) {
  data_capacity = capacity;
  return capacity;
}

uint32_t get_cube_data_capacity() { return data_capacity; }

uint32_t take_cube_data_capacity() {
  const uint32_t capacity = data_capacity;
  data_capacity = kNoDataCapacityLimit;
  return capacity;
}
