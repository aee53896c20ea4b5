// StringReplace over 10 MB of text, every match replaced: ignoring case on
// ASCII words, and on Greek words among ASCII ones (letters of two bytes
// whose foldings keep their byte counts, capitals and accents mixed), and
// with case as the reference. The texts are built once, outside the
// timing, from a fixed seed.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "platform/rtl/ansi_string.h"

namespace {

constexpr size_t kTextBytes = 10u << 20;

// Words drawn at random, a space after each, up to kTextBytes.
AnsiString text_of(const std::vector<std::string>& words) {
  std::mt19937 rng(12345);
  std::string text;
  text.reserve(kTextBytes + 32);
  while (text.size() < kTextBytes) {
    text += words[rng() % words.size()];
    text += ' ';
  }
  return AnsiString(std::move(text));
}

const AnsiString& ascii_text() {
  static const AnsiString text = text_of({"Total", "sales", "of", "the", "North", "region", "in", "March",
                                          "REGION", "Region", "amount", "per", "customer", "regional"});
  return text;
}

const AnsiString& greek_text() {
  static const AnsiString text =
      text_of({"Σύνολο", "πωλήσεων", "της", "ΠΕΡΙΟΧΉΣ", "περιοχής", "Περιοχής", "Βόρεια", "sales", "March",
               "region", "σε", "ευρώ", "ανά", "πελάτη"});
  return text;
}

void replace_all(benchmark::State& state, const AnsiString& text, const AnsiString& pattern,
                 TReplaceFlags flags) {
  for (auto _ : state) {
    AnsiString out = StringReplace(text, pattern, "area", flags);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ReplaceIgnoringCaseAscii(benchmark::State& state) {
  replace_all(state, ascii_text(), "region", rfReplaceAll | rfIgnoreCase);
}
BENCHMARK(BM_ReplaceIgnoringCaseAscii)->Unit(benchmark::kMillisecond);

void BM_ReplaceIgnoringCaseGreekAndAscii(benchmark::State& state) {
  replace_all(state, greek_text(), "περιοχής", rfReplaceAll | rfIgnoreCase);
}
BENCHMARK(BM_ReplaceIgnoringCaseGreekAndAscii)->Unit(benchmark::kMillisecond);

void BM_ReplaceWithCaseAscii(benchmark::State& state) {
  replace_all(state, ascii_text(), "region", rfReplaceAll);
}
BENCHMARK(BM_ReplaceWithCaseAscii)->Unit(benchmark::kMillisecond);

}  // namespace
