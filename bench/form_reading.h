// What the benchmarks of reading and freeing forms and metadata share: a
// text made binary, a form read into a new control, the classes such texts
// name, and the timing of a reading or of freeing what it read.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "components/grid/pivot_grid/zerva_register.h"
#include "components/views/zerva_view.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "platform/controls/control_classes.h"
#include "platform/controls/custom_control.h"

namespace form_reading {

inline void to_binary(const std::string& text, TMemoryStream& binary) {
  TMemoryStream source;
  source.Write(text.data(), static_cast<int32_t>(text.size()));
  source.SetPosition(0);
  ObjectTextToBinary(&source, &binary);
}

// The library's classes, the controls and the views the texts name.
inline void register_classes() {
  Zervacube::Register();
  RegisterControlClasses();
  RegisterClasses({TZervaView::StaticClass(), TExternalView::StaticClass()});
}

inline std::unique_ptr<TCustomControl> read_form(TMemoryStream& binary) {
  binary.SetPosition(0);
  auto root = std::make_unique<TCustomControl>(nullptr);
  binary.ReadComponent(root.get());
  return root;
}

enum TTimed { kReading, kFreeing };

// Times read, which returns what it read, or freeing that. One untimed
// round comes first: the process's first touch of the memory is not the work.
template <class Read>
void measure(benchmark::State& state, TTimed timed, Read read) {
  read();
  for (auto _ : state) {
    if (timed == kFreeing) state.PauseTiming();
    auto held = read();
    benchmark::DoNotOptimize(held);
    if (timed == kFreeing)
      state.ResumeTiming();
    else
      state.PauseTiming();
    held = decltype(held){};
    if (timed == kReading) state.ResumeTiming();
  }
}

}  // namespace form_reading
