// libFuzzer target: loads arbitrary bytes as a whole micro cube (the cube
// storage with the component metadata in its metadata block), activates the
// slices and views it holds, then binds the tree onto a fresh cube. Every
// step must either succeed or raise a library error; anything else (another
// exception, a sanitizer report, a hang) is a fault. Built with
// -DZERVA_FUZZ=ON under clang; see "Fuzzing" in README.md.
#include <cstddef>
#include <cstdint>

#include "chart/chart_meta_objects.h"
#include "chart/chart_view.h"
#include "components/cube/zerva_cube.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/exception.h"
#include "storage/meta/zerva_micro_cube.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool chart_package = (Zchartbuilder::StartChartPackage(), true);
  (void)chart_package;
  TMemoryStream in;
  in.Write(data, static_cast<std::int32_t>(size));
  in.SetPosition(0);
  TZervaMicroCube container(nullptr);
  try {
    container.LoadCube(&in);
    container.ActivatePending(true);
    TZervaCube destination(nullptr);
    container.Bind(&destination, true);
    container.ActivatePending(true);
  } catch (const Exception&) {
  }
  return 0;
}
