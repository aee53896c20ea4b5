// libFuzzer target: loads arbitrary bytes as a micro-cube container's
// metadata stream (text or binary form). A load must either succeed or raise
// a library error; anything else (another exception, a sanitizer report, a
// hang) is a fault. Built with -DZERVA_FUZZ=ON under clang; see "Building by
// hand" in README.md.
#include <cstddef>
#include <cstdint>

#include "platform/classes/memory_stream.h"
#include "platform/rtl/exception.h"
#include "storage/meta/zerva_micro_cube.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream in;
  in.Write(data, static_cast<std::int32_t>(size));
  in.SetPosition(0);
  TZervaMicroCube container(nullptr);
  try {
    container.LoadMetaData(&in);
  } catch (const Exception&) {
  }
  return 0;
}
