// reset_capacity_t: removes any data-capacity limit when the scope ends, also
// during exception unwinding, so that a limit set for one cube build cannot
// leak into later builds.
#pragma once

#include "components/foundation/cube_data_capacity.h"

class reset_capacity_t {
 public:
  reset_capacity_t() = default;
  reset_capacity_t(const reset_capacity_t&) = delete;
  reset_capacity_t& operator=(const reset_capacity_t&) = delete;
  ~reset_capacity_t() { set_cube_data_capacity(kNoDataCapacityLimit); }
};
