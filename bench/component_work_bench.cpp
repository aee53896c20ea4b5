// Ordinary component work, as a program meets it day to day:
// - plain components made with new under owners of 10 to 4,000 (about 4,000
//   components in all each time), and the same freed with their owners (up
//   to owners of 1,000);
// - components named under owners of 10 to 1,000: made and named, found by
//   name, and freed with their owners;
// - a form of 360 components (40 stylesheets, 300 external views each naming
//   a stylesheet and holding 8 named facts, 20 grids) read and freed, and the
//   same tree as a micro cube's metadata (under one slice of one cube) read
//   and freed;
// - a form of 4,000 controls read.
// Each time is per component (or per form), so that a change on the paths
// every component takes shows against the figures before it. One untimed
// round comes first: the process's first touch of the memory is not the work.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/form_reading.h"
#include "storage/meta/zerva_micro_cube.h"

namespace {

using namespace form_reading;

constexpr int kComponentsPerRound = 4000;

// Owners of owner_size plain components each, about kComponentsPerRound in all.
std::vector<std::unique_ptr<TComponent>> make_owners(int owner_size) {
  std::vector<std::unique_ptr<TComponent>> owners(static_cast<size_t>(kComponentsPerRound / owner_size));
  for (auto& owner : owners) {
    owner = std::make_unique<TComponent>(nullptr);
    for (int i = 0; i < owner_size; ++i) new TComponent(owner.get());
  }
  return owners;
}

void owner_sizes(benchmark::internal::Benchmark* bench) {
  bench->ArgName("owner_size");
  for (int size : {10, 100, 1000}) bench->Arg(size);
  bench->Unit(benchmark::kMicrosecond);
}

// Up to all the components under one owner: each insertion goes to all
// those before it.
void owner_sizes_to_one(benchmark::internal::Benchmark* bench) {
  owner_sizes(bench);
  bench->Arg(kComponentsPerRound);
}

// Times making the components (the owners too); freeing them is not timed.
void BM_MakeComponentsUnderOwners(benchmark::State& state) {
  const int owner_size = static_cast<int>(state.range(0));
  make_owners(owner_size);
  for (auto _ : state) {
    auto owners = make_owners(owner_size);
    benchmark::DoNotOptimize(owners);
    state.PauseTiming();
    owners.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kComponentsPerRound);
}
BENCHMARK(BM_MakeComponentsUnderOwners)->Apply(owner_sizes_to_one);

// Times freeing the owners with their components; making them is not timed.
void BM_FreeComponentsWithOwners(benchmark::State& state) {
  const int owner_size = static_cast<int>(state.range(0));
  make_owners(owner_size);
  for (auto _ : state) {
    state.PauseTiming();
    auto owners = make_owners(owner_size);
    state.ResumeTiming();
    owners.clear();
    benchmark::DoNotOptimize(owners);
  }
  state.SetItemsProcessed(state.iterations() * kComponentsPerRound);
}
BENCHMARK(BM_FreeComponentsWithOwners)->Apply(owner_sizes);

std::string component_name(int i) { return "Component" + std::to_string(i + 1); }

// Owners of owner_size components each, named Component1, Component2, ...
// as a reader names them.
std::vector<std::unique_ptr<TComponent>> make_named_owners(int owner_size) {
  std::vector<std::unique_ptr<TComponent>> owners(static_cast<size_t>(kComponentsPerRound / owner_size));
  for (auto& owner : owners) {
    owner = std::make_unique<TComponent>(nullptr);
    for (int i = 0; i < owner_size; ++i) (new TComponent(owner.get()))->SetName(component_name(i));
  }
  return owners;
}

// Times making and naming the components (the owners too).
void BM_MakeNamedComponentsUnderOwners(benchmark::State& state) {
  const int owner_size = static_cast<int>(state.range(0));
  make_named_owners(owner_size);
  for (auto _ : state) {
    auto owners = make_named_owners(owner_size);
    benchmark::DoNotOptimize(owners);
    state.PauseTiming();
    owners.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kComponentsPerRound);
}
BENCHMARK(BM_MakeNamedComponentsUnderOwners)->Apply(owner_sizes);

// Times finding every component by its name, in another case than it was
// given.
void BM_FindComponentsByName(benchmark::State& state) {
  const int owner_size = static_cast<int>(state.range(0));
  const auto owners = make_named_owners(owner_size);
  std::vector<AnsiString> names;
  for (int i = 0; i < owner_size; ++i) names.push_back(AnsiString(component_name(i)).UpperCase());
  for (auto _ : state)
    for (const auto& owner : owners)
      for (const AnsiString& name : names) benchmark::DoNotOptimize(owner->FindComponent(name));
  state.SetItemsProcessed(state.iterations() * kComponentsPerRound);
}
BENCHMARK(BM_FindComponentsByName)->Apply(owner_sizes);

// Times freeing the owners with their named components.
void BM_FreeNamedComponentsWithOwners(benchmark::State& state) {
  const int owner_size = static_cast<int>(state.range(0));
  make_named_owners(owner_size);
  for (auto _ : state) {
    state.PauseTiming();
    auto owners = make_named_owners(owner_size);
    state.ResumeTiming();
    owners.clear();
    benchmark::DoNotOptimize(owners);
  }
  state.SetItemsProcessed(state.iterations() * kComponentsPerRound);
}
BENCHMARK(BM_FreeNamedComponentsWithOwners)->Apply(owner_sizes);

constexpr int kSheets = 40;
constexpr int kViews = 300;
constexpr int kFactsPerView = 8;
constexpr int kGrids = 20;

std::string sheet_name(int i) { return "Sheet" + std::to_string(i % kSheets + 1); }

// The stylesheets, views and grids, each line indented by pad.
std::string mixed_components(const std::string& pad) {
  std::string text;
  for (int i = 0; i < kSheets; ++i)
    text += pad + "object " + sheet_name(i) + ": TZervaStylesheet\n" + pad + "end\n";
  for (int i = 0; i < kViews; ++i) {
    text += pad + "object View" + std::to_string(i + 1) + ": TExternalView\n";
    text += pad + "  Stylesheet = " + sheet_name(i) + "\n" + pad + "  Facts = <";
    for (int f = 0; f < kFactsPerView; ++f)
      text += "\n" + pad + "    item\n" + pad + "      FieldName = 'Fact" + std::to_string(f + 1) + "'\n" + pad + "    end";
    text += ">\n" + pad + "end\n";
  }
  for (int i = 0; i < kGrids; ++i)
    text += pad + "object Grid" + std::to_string(i + 1) + ": TZervaGrid\n" + pad + "end\n";
  return text;
}

std::string mixed_form() { return "object Form1: TCustomControl\n" + mixed_components("  ") + "end\n"; }

// The same components under one slice of one cube of a micro cube.
std::string mixed_metadata() {
  return "object TMetaDataObject\n  Version = '2.0.0.03'\n  object Micro: TZervaMicroCube\n"
         "    object Cube: TZervaCube\n      object Slice1: TZervaSlice\n" +
         mixed_components("        ") + "      end\n    end\n  end\nend\n";
}

// A form of controls labels, panels and buttons by turns.
std::string controls_form(int controls) {
  static const char* const kClasses[] = {"TLabel", "TPanel", "TButton"};
  std::string text = "object Form1: TCustomControl\n";
  for (int i = 0; i < controls; ++i)
    text += "  object Control" + std::to_string(i + 1) + ": " + kClasses[i % 3] + "\n  end\n";
  return text + "end\n";
}

void form_case(benchmark::State& state, const std::string& text, TTimed timed) {
  register_classes();
  TMemoryStream binary;
  to_binary(text, binary);
  measure(state, timed, [&binary] { return read_form(binary); });
}

void metadata_case(benchmark::State& state, const std::string& text, TTimed timed) {
  register_classes();
  TMemoryStream binary;
  to_binary(text, binary);
  measure(state, timed, [&binary] {
    binary.SetPosition(0);
    auto container = std::make_unique<TZervaMicroCube>(nullptr);
    container->LoadMetaData(&binary);
    return container;
  });
}

void BM_ReadMixedForm(benchmark::State& state) { form_case(state, mixed_form(), kReading); }
BENCHMARK(BM_ReadMixedForm)->Unit(benchmark::kMicrosecond);

void BM_FreeMixedForm(benchmark::State& state) { form_case(state, mixed_form(), kFreeing); }
BENCHMARK(BM_FreeMixedForm)->Unit(benchmark::kMicrosecond);

void BM_ReadMixedMetadata(benchmark::State& state) { metadata_case(state, mixed_metadata(), kReading); }
BENCHMARK(BM_ReadMixedMetadata)->Unit(benchmark::kMicrosecond);

void BM_FreeMixedMetadata(benchmark::State& state) { metadata_case(state, mixed_metadata(), kFreeing); }
BENCHMARK(BM_FreeMixedMetadata)->Unit(benchmark::kMicrosecond);

void BM_ReadFormOfControls(benchmark::State& state) {
  form_case(state, controls_form(static_cast<int>(state.range(0))), kReading);
}
BENCHMARK(BM_ReadFormOfControls)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
