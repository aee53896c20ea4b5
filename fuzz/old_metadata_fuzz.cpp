// libFuzzer target: converts arbitrary bytes as the metadata of an old micro
// cube, then loads the converted stream into a container. The first byte
// picks the old layout's version (1000 without object names, 1001 with
// them); the rest is the old metadata. A conversion must either succeed or
// raise a library error and leave no output; anything else (another
// exception, a sanitizer report, a hang, an output kept after an error) is
// a fault. Built with -DZERVA_FUZZ=ON under clang; see "Fuzzing" in
// README.md.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "chart/chart_meta_objects.h"
#include "chart/chart_view.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/exception.h"
#include "storage/meta/old_meta_converter.h"
#include "storage/meta/zerva_micro_cube.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool chart_package = (Zchartbuilder::StartChartPackage(), true);
  (void)chart_package;
  if (size == 0) return 0;
  const int version = (data[0] & 1) ? 1001 : 1000;
  TMemoryStream source;
  source.Write(data + 1, static_cast<std::int32_t>(size - 1));
  source.SetPosition(0);
  Zervacube::TMetaDataConverter converter;
  try {
    converter.convert(&source, version);
  } catch (const Exception&) {
    if (converter.output()) {
      std::fprintf(stderr, "a failed conversion keeps its output\n");
      std::abort();
    }
    return 0;
  }
  TZervaMicroCube container(nullptr);
  try {
    container.LoadMetaData(converter.output());
  } catch (const Exception&) {
  }
  return 0;
}
