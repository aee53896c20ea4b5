// libFuzzer target: loads arbitrary bytes as a cube's calculation-context
// text, compiles what it read, saves it and loads the saved text into a
// second cube, which must read it back and save the same text. Loading must
// either succeed or raise a library error; anything else (another
// exception, a sanitizer report, a hang, a text that does not read back) is
// a fault. Built with -DZERVA_FUZZ=ON under clang; see "Fuzzing" in
// README.md.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "components/cube/zerva_cube.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/exception.h"

namespace {

std::string saved_calc_context(const TZervaCube& cube) {
  TMemoryStream out;
  cube.get_calc_context()->Save(&out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream in;
  in.Write(data, static_cast<std::int32_t>(size));
  in.SetPosition(0);
  TZervaCube cube(nullptr);
  try {
    cube.get_calc_context()->Load(&in);
  } catch (const Exception&) {
    return 0;
  }
  (void)cube.get_calc_context()->compile_check(false);
  const std::string saved = saved_calc_context(cube);
  TMemoryStream again;
  again.Write(saved.data(), static_cast<std::int32_t>(saved.size()));
  again.SetPosition(0);
  TZervaCube copy(nullptr);
  try {
    copy.get_calc_context()->Load(&again);
  } catch (const Exception& e) {
    std::fprintf(stderr, "a saved calculation context is refused: %s\n", e.Message.c_str());
    std::abort();
  }
  if (saved_calc_context(copy) != saved) {
    std::fprintf(stderr, "a saved calculation context reads back differently\n");
    std::abort();
  }
  return 0;
}
