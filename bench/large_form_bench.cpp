// Reading and freeing forms that hold many things, for N = 1,000 to 64,000;
// each time should grow about linearly with N:
// - a view whose Facts are given twice: first N items, each naming a
//   stylesheet, then none, so that the second reading frees the N items
//   while their references are still to be set; read as a form (binary, into
//   a control) and as a micro cube's metadata (binary, into the container);
// - a view whose N facts all name one stylesheet, read and freed;
// - N views in one form, alone or children of one slice, read and freed;
// - N forms, each a view naming a stylesheet of a form read after them in
//   the same global-loading bracket;
// - a micro cube's metadata of N views of one slice, N slices of one cube
//   or N stylesheets, read. Stylesheets go to 16,000 only: each asks to
//   hear of frees, so freeing what was read between the timed readings
//   still tells every sibling of each one that goes;
// - a micro cube's metadata of N views of one slice, freed by delete or
//   by Free(), and given up by the container for another cube.
// One untimed reading comes first: the process's first touch of the memory
// the items take is not reading.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/form_reading.h"
#include "platform/classes/global_loading.h"
#include "platform/classes/tobject.h"
#include "storage/meta/zerva_micro_cube.h"

namespace {

using namespace form_reading;

// A view, indented by pad, whose Facts hold items facts naming Sheet1, given
// once more empty when twice.
std::string view_text(int items, const std::string& pad, bool twice) {
  std::string text = pad + "object View1: TExternalView\n" + pad + "  Facts = <";
  for (int i = 0; i < items; ++i)
    text += "\n" + pad + "    item\n" + pad + "      Stylesheet = Sheet1\n" + pad + "    end";
  text += ">\n";
  if (twice) text += pad + "  Facts = <>\n";
  return text + pad + "end\n";
}

std::string form_text(int items, bool twice) {
  return "object Form1: TCustomControl\n  object Sheet1: TZervaStylesheet\n  end\n" + view_text(items, "  ", twice) +
         "end\n";
}

std::string metadata_text(int items) {
  return "object TMetaDataObject\n  Version = '2.0.0.03'\n  object Micro: TZervaMicroCube\n"
         "    object Sheet1: TZervaStylesheet\n    end\n    object Cube: TZervaCube\n"
         "      object Slice1: TZervaSlice\n" +
         view_text(items, "        ", true) + "      end\n    end\n  end\nend\n";
}

enum TMetaKind { kViews, kSlices, kStylesheets };

// A micro cube's metadata of many things of one kind: views of Slice1,
// slices of Cube or stylesheets of the container.
std::string many_metadata_text(int count, TMetaKind kind) {
  std::string text = "object TMetaDataObject\n  Version = '2.0.0.03'\n  object Micro: TZervaMicroCube\n";
  const auto objects = [count](const char* name, const char* type, const std::string& pad) {
    std::string made;
    for (int i = 1; i <= count; ++i)
      made += pad + "object " + name + std::to_string(i) + ": " + type + "\n" + pad + "end\n";
    return made;
  };
  if (kind == kStylesheets) return text + objects("Sheet", "TZervaStylesheet", "    ") + "  end\nend\n";
  text += "    object Cube: TZervaCube\n";
  if (kind == kSlices)
    text += objects("Slice", "TZervaSlice", "      ");
  else
    text += "      object Slice1: TZervaSlice\n" + objects("View", "TExternalView", "        ") + "      end\n";
  return text + "    end\n  end\nend\n";
}

// A form of views View1..ViewN, each a child of Slice1 of Cube1 when of_slice.
std::string views_text(int views, bool of_slice) {
  std::string text = "object Form1: TCustomControl\n";
  if (of_slice) text += "  object Cube1: TZervaCube\n  end\n  object Slice1: TZervaSlice\n    Cube = Cube1\n  end\n";
  for (int i = 1; i <= views; ++i) {
    text += "  object View" + std::to_string(i) + ": TExternalView\n";
    if (of_slice) text += "    Slice = Slice1\n";
    text += "  end\n";
  }
  return text + "end\n";
}

constexpr int kSizes[] = {1000, 4000, 16000, 64000};

void sizes(benchmark::internal::Benchmark* bench) {
  for (int items : kSizes) bench->Arg(items);
  bench->Unit(benchmark::kMillisecond)->Complexity();
}

// The sizes, views alone (0) and children of one slice (1).
void view_sizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"views", "of_slice"});
  for (int of_slice : {0, 1})
    for (int items : kSizes) bench->Args({items, of_slice});
  bench->Unit(benchmark::kMillisecond);
}

// Times read, or freeing what it read, at the size of the first argument.
template <class Read>
void measure_sized(benchmark::State& state, TTimed timed, Read read) {
  measure(state, timed, read);
  state.SetComplexityN(state.range(0));
}

// Times reading the form text describes, or freeing it.
void form_case(benchmark::State& state, const std::string& text, TTimed timed) {
  register_classes();
  TMemoryStream binary;
  to_binary(text, binary);
  measure_sized(state, timed, [&binary] { return read_form(binary); });
}

int items(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_ReadFormWithFactsGivenTwice(benchmark::State& state) { form_case(state, form_text(items(state), true), kReading); }
BENCHMARK(BM_ReadFormWithFactsGivenTwice)->Apply(sizes);

void BM_ReadMetadataWithFactsGivenTwice(benchmark::State& state) {
  register_classes();
  TMemoryStream binary;
  to_binary(metadata_text(items(state)), binary);
  measure_sized(state, kReading, [&binary] {
    binary.SetPosition(0);
    auto container = std::make_unique<TZervaMicroCube>(nullptr);
    container->LoadMetaData(&binary);
    return container;
  });
}
BENCHMARK(BM_ReadMetadataWithFactsGivenTwice)->Apply(sizes);

void BM_ReadFormWithFactsNamingOneStylesheet(benchmark::State& state) {
  form_case(state, form_text(items(state), false), kReading);
}
BENCHMARK(BM_ReadFormWithFactsNamingOneStylesheet)->Apply(sizes);

void BM_FreeFormWithFactsNamingOneStylesheet(benchmark::State& state) {
  form_case(state, form_text(items(state), false), kFreeing);
}
BENCHMARK(BM_FreeFormWithFactsNamingOneStylesheet)->Apply(sizes);

void BM_ReadFormWithManyViews(benchmark::State& state) {
  form_case(state, views_text(items(state), state.range(1) != 0), kReading);
}
BENCHMARK(BM_ReadFormWithManyViews)->Apply(view_sizes);

void BM_FreeFormWithManyViews(benchmark::State& state) {
  form_case(state, views_text(items(state), state.range(1) != 0), kFreeing);
}
BENCHMARK(BM_FreeFormWithManyViews)->Apply(view_sizes);

// The sizes, for views (0), slices (1) and stylesheets (2).
void meta_sizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"count", "kind"});
  for (int kind : {kViews, kSlices, kStylesheets})
    for (int items : kSizes)
      if (kind != kStylesheets || items <= 16000) bench->Args({items, kind});
  bench->Unit(benchmark::kMillisecond);
}

void BM_ReadMetadataOfMany(benchmark::State& state) {
  register_classes();
  TMemoryStream binary;
  to_binary(many_metadata_text(items(state), static_cast<TMetaKind>(state.range(1))), binary);
  measure_sized(state, kReading, [&binary] {
    binary.SetPosition(0);
    auto container = std::make_unique<TZervaMicroCube>(nullptr);
    container->LoadMetaData(&binary);
    return container;
  });
}
BENCHMARK(BM_ReadMetadataOfMany)->Apply(meta_sizes);

// The sizes, freed by delete (0) and by Free() (1).
void free_sizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"views", "by_free"});
  for (int by_free : {0, 1})
    for (int items : kSizes) bench->Args({items, by_free});
  bench->Unit(benchmark::kMillisecond);
}

// Read into a container that delete frees, or Free() (by_free).
template <class Held>
void measure_freeing_metadata(benchmark::State& state, TMemoryStream& binary) {
  measure_sized(state, kFreeing, [&binary] {
    binary.SetPosition(0);
    Held container(new TZervaMicroCube(nullptr));
    container->LoadMetaData(&binary);
    return container;
  });
}

void BM_FreeMetadataOfManyViews(benchmark::State& state) {
  register_classes();
  TMemoryStream binary;
  to_binary(many_metadata_text(items(state), kViews), binary);
  if (state.range(1) != 0)
    measure_freeing_metadata<TOwnedPtr<TZervaMicroCube>>(state, binary);
  else
    measure_freeing_metadata<std::unique_ptr<TZervaMicroCube>>(state, binary);
}
BENCHMARK(BM_FreeMetadataOfManyViews)->Apply(free_sizes);

// Times a container giving up the N views of its previous load for a new
// cube; loading them is not timed.
void BM_FreePreviousLoadOfManyViews(benchmark::State& state) {
  register_classes();
  TMemoryStream binary;
  to_binary(many_metadata_text(items(state), kViews), binary);
  TZervaMicroCube container(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    binary.SetPosition(0);
    container.LoadMetaData(&binary);
    state.ResumeTiming();
    container.set_cube(nullptr);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FreePreviousLoadOfManyViews)->Apply(sizes);

// N forms, each a view naming Sheets.Sheet1, read before the form Sheets in
// one bracket: each name is looked up when its form ends, among the forms
// read so far, and again when the bracket is notified.
void BM_ReadFormsNamingAnotherInOneBracket(benchmark::State& state) {
  register_classes();
  TMemoryStream form, sheets;
  to_binary("object Form1: TCustomControl\n  object View1: TExternalView\n    Stylesheet = Sheets.Sheet1\n"
            "  end\nend\n",
            form);
  to_binary("object Sheets: TCustomControl\n  object Sheet1: TZervaStylesheet\n  end\nend\n", sheets);
  const auto forms = static_cast<size_t>(items(state));
  measure_sized(state, kReading, [&] {
    std::vector<std::unique_ptr<TCustomControl>> read(forms + 1);
    BeginGlobalLoading();
    for (size_t i = 0; i < forms; ++i) read[i] = read_form(form);
    read[forms] = read_form(sheets);
    NotifyGlobalLoading();
    EndGlobalLoading();
    return read;
  });
}
BENCHMARK(BM_ReadFormsNamingAnotherInOneBracket)->Apply(sizes);

}  // namespace
