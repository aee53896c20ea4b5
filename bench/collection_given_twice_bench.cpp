// Reading a view whose Facts are given twice: first N items, each naming a
// stylesheet, then none, so that the second reading frees the N items while
// their references are still to be set. Read as a form (binary, into a
// control) and as a micro cube's metadata (binary, into the container), for
// N = 1,000 to 64,000; the time should grow about linearly with N. One
// untimed reading comes first: the process's first touch of the memory the
// items take (some 2.6 KB each) is not reading.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "components/grid/pivot_grid/zerva_register.h"
#include "components/views/zerva_view.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "platform/controls/custom_control.h"
#include "storage/meta/zerva_micro_cube.h"

namespace {

// The view, indented by pad, with its Facts given twice.
std::string view_text(int items, const std::string& pad) {
  std::string text = pad + "object View1: TExternalView\n" + pad + "  Facts = <";
  for (int i = 0; i < items; ++i)
    text += "\n" + pad + "    item\n" + pad + "      Stylesheet = Sheet1\n" + pad + "    end";
  return text + ">\n" + pad + "  Facts = <>\n" + pad + "end\n";
}

std::string form_text(int items) {
  return "object Form1: TCustomControl\n  object Sheet1: TZervaStylesheet\n  end\n" +
         view_text(items, "  ") + "end\n";
}

std::string metadata_text(int items) {
  return "object TMetaDataObject\n  Version = '2.0.0.03'\n  object Micro: TZervaMicroCube\n"
         "    object Sheet1: TZervaStylesheet\n    end\n    object Cube: TZervaCube\n"
         "      object Slice1: TZervaSlice\n" +
         view_text(items, "        ") + "      end\n    end\n  end\nend\n";
}

// The text in its binary form, ready to be read.
void to_binary(const std::string& text, TMemoryStream& binary) {
  TMemoryStream source;
  source.Write(text.data(), static_cast<int32_t>(text.size()));
  source.SetPosition(0);
  ObjectTextToBinary(&source, &binary);
}

void register_classes() {
  Zervacube::Register();
  RegisterClasses({TZervaView::StaticClass(), TExternalView::StaticClass()});
}

// Times read, which reads stream into a new holder and returns it; freeing
// the holder is not timed.
template <class Read>
void measure(benchmark::State& state, TMemoryStream& stream, Read read) {
  stream.SetPosition(0);
  read();
  for (auto _ : state) {
    stream.SetPosition(0);
    auto holder = read();
    benchmark::DoNotOptimize(holder->ComponentCount());
    state.PauseTiming();
    holder.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.counters["bytes"] = static_cast<double>(stream.Size());
}

void sizes(benchmark::internal::Benchmark* bench) {
  for (int items : {1000, 4000, 16000, 64000}) bench->Arg(items);
  bench->Unit(benchmark::kMillisecond)->Complexity();
}

void BM_ReadFormWithFactsGivenTwice(benchmark::State& state) {
  register_classes();
  TMemoryStream binary;
  to_binary(form_text(static_cast<int>(state.range(0))), binary);
  measure(state, binary, [&binary] {
    auto root = std::make_unique<TCustomControl>(nullptr);
    binary.ReadComponent(root.get());
    return root;
  });
}
BENCHMARK(BM_ReadFormWithFactsGivenTwice)->Apply(sizes);

void BM_ReadMetadataWithFactsGivenTwice(benchmark::State& state) {
  register_classes();
  TMemoryStream binary;
  to_binary(metadata_text(static_cast<int>(state.range(0))), binary);
  measure(state, binary, [&binary] {
    auto container = std::make_unique<TZervaMicroCube>(nullptr);
    container->LoadMetaData(&binary);
    return container;
  });
}
BENCHMARK(BM_ReadMetadataWithFactsGivenTwice)->Apply(sizes);

}  // namespace
