// The fuzz targets (fuzz/) replayed by the sanitizer suite: each target's
// seed corpus and crash reproducers, then a short run of seeded random
// changes to its seeds. A fault shows as a sanitizer report or an abort, as
// under libFuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#define ZERVA_FUZZ_TARGET(name) extern "C" int fuzz_entry_##name(const std::uint8_t* data, std::size_t size);
#include "fuzz_targets.inc"
#undef ZERVA_FUZZ_TARGET

namespace {

struct replayed_target {
  const char* name;
  int (*entry)(const std::uint8_t* data, std::size_t size);
};

const replayed_target k_replayed_targets[] = {
#define ZERVA_FUZZ_TARGET(name) {#name, &fuzz_entry_##name},
#include "fuzz_targets.inc"
#undef ZERVA_FUZZ_TARGET
};

// The files of fuzz/<folder>/<target>, in name order; none when it is missing.
std::vector<std::string> replay_inputs(const char* folder, const char* target) {
  const std::filesystem::path dir = std::filesystem::path(ZERVA_FUZZ_DIR) / folder / target;
  std::vector<std::filesystem::path> paths;
  if (std::filesystem::is_directory(dir))
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.is_regular_file()) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> inputs;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return inputs;
}

void feed(const replayed_target& target, const std::string& input) {
  target.entry(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// One random change: a bit, a byte, a cut, or bytes inserted, removed or
// copied from elsewhere in the input.
void mutate_replay_input(std::string& s, std::mt19937& rng) {
  if (s.empty()) {
    s.push_back(static_cast<char>(rng()));
    return;
  }
  const std::size_t at = rng() % s.size();
  switch (rng() % 6) {
    case 0:
      s[at] = static_cast<char>(s[at] ^ (1 << (rng() % 8)));
      break;
    case 1:
      s[at] = static_cast<char>(rng());
      break;
    case 2:
      s.resize(at);
      break;
    case 3:
      s.insert(at, std::string(1 + rng() % 4, static_cast<char>(rng())));
      break;
    case 4:
      s.erase(at, 1 + rng() % 8);
      break;
    default: {
      const std::size_t from = rng() % s.size();
      s.insert(at, s.substr(from, 1 + rng() % 16));
      break;
    }
  }
}

class FuzzReplay : public ::testing::TestWithParam<replayed_target> {};

TEST_P(FuzzReplay, SeedsReproducersAndAShortRunPass) {
  const replayed_target& target = GetParam();
  const std::vector<std::string> seeds = replay_inputs("corpus", target.name);
  ASSERT_FALSE(seeds.empty()) << "fuzz/corpus/" << target.name << " holds no seed";
  for (const std::string& seed : seeds) feed(target, seed);
  for (const std::string& reproducer : replay_inputs("regressions", target.name)) feed(target, reproducer);

  // A few changes per seed, each on top of the previous ones.
  std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>()(target.name)));
  constexpr int k_changes_per_seed = 100;
  for (const std::string& seed : seeds) {
    std::string input = seed;
    for (int i = 0; i < k_changes_per_seed; ++i) {
      mutate_replay_input(input, rng);
      feed(target, input);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(k_replayed_targets),
                         [](const ::testing::TestParamInfo<replayed_target>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
