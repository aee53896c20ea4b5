// libFuzzer target: imports arbitrary bytes as a cube's ';'-separated text
// file (dimensions A of text, B of integers, C of dates, base fact V). The first byte says whether the
// file has a header line; the rest is the file. The import must either
// succeed or raise a library error; anything else (another exception, a
// sanitizer report, a hang) is a fault. Built with -DZERVA_FUZZ=ON under
// clang; see "Fuzzing" in README.md.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "components/cube/zerva_cube.h"
#include "platform/rtl/exception.h"

namespace {

std::string import_file_path() {
  return (std::filesystem::temp_directory_path() / ("cube_import_fuzz_" + std::to_string(getpid()) + ".csv"))
      .string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string path = import_file_path();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  TZervaCube cube(nullptr);
  cube.get_dims()->Add("A", oft_String);
  cube.get_dims()->Add("B", oft_Integer);
  cube.get_dims()->Add("C", oft_Date);
  cube.get_basefacts()->Add("V", dsa_SUM);
  try {
    cube.ImportData(path, data[0] & 1);
  } catch (const Exception&) {
  }
  std::filesystem::remove(path);
  return 0;
}
