// libFuzzer entry point: the scanner and both parsers over each input.
#include <cstddef>
#include <cstdint>

#include "tests/engine/formula/fuzz/formula_front_end_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  KVOLAP::run_formula_front_end(reinterpret_cast<const char*>(data), size);
  return 0;
}
