// Feeds damaged form streams to the reader and both converters: each must
// end in an exception of the library or a result, never a crash, a leak or an
// unbounded allocation (the sanitizer build checks the last three).
#include <gtest/gtest.h>

#include <random>

#include "filer_fixture.h"
#include "platform/classes/object_text.h"

using namespace filer_fixture;

namespace {

AnsiString SeedStream() {
  TOwnedPtr<TSample> tree(MakeTree());
  TMemoryStream binary;
  binary.WriteComponent(tree.get());
  return Bytes(binary);
}

AnsiString Mutate(const AnsiString& seed, std::mt19937& rng) {
  AnsiString s = seed;
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(rng); };
  switch (pick(4)) {
    case 0:  // truncated
      s.resize(pick(s.size()));
      break;
    case 1:  // bytes overwritten, lengths and tags included
      for (size_t k = 0, n = 1 + pick(7); k < n && !s.empty(); ++k) s[pick(s.size() - 1)] = static_cast<char>(rng());
      break;
    case 2:  // a run of large bytes, as a huge length would be
      if (!s.empty()) s.replace(pick(s.size() - 1), 4, AnsiString(4, '\x7F'));
      break;
    case 3:  // deep nesting
      s = s.substr(0, 4 + pick(40)) + AnsiString(pick(5000), '\x01');
      break;
    default:  // pure noise after the signature
      s = "TPF0";
      for (size_t k = 0, n = pick(200); k < n; ++k) s += static_cast<char>(rng());
  }
  return s;
}

// Runs f, accepting only the library's own exceptions.
template <class F>
void Survives(F f, const AnsiString& input) {
  try {
    f();
  } catch (const Exception&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << "foreign exception " << e.what() << " on " << ::testing::PrintToString(std::string(input));
  }
}

TEST(FilerFuzzTest, DamagedStreamsRaiseLibraryErrorsOnly) {
  const AnsiString seed = SeedStream();
  std::mt19937 rng(20261214);
  for (int i = 0; i < 3000; ++i) {
    const AnsiString input = Mutate(seed, rng);
    TMemoryStream stream;
    Load(stream, input);
    Survives([&] { TOwnedPtr<TComponent> c(stream.ReadComponent(nullptr)); }, input);
    stream.SetPosition(0);
    Survives(
        [&] {
          TOwnedPtr<TSample> target(new TSample(nullptr));
          TReader reader(&stream, 64);
          reader.OnError = [](TReader*, const AnsiString&, bool& handled) { handled = true; };
          reader.ReadRootComponent(target.get());
        },
        input);
    stream.SetPosition(0);
    TMemoryStream text;
    Survives([&] { ObjectBinaryToText(&stream, &text); }, input);
    stream.SetPosition(0);
    TMemoryStream copy;
    Survives(
        [&] {
          TReader reader(&stream, 64);
          TWriter writer(&copy, 64);
          reader.ReadSignature();
          CopyObject(reader, writer);
        },
        input);
  }
}

TEST(FilerFuzzTest, DamagedTextRaisesParserOrFilerErrorsOnly) {
  TMemoryStream binary, text;
  Load(binary, SeedStream());
  ObjectBinaryToText(&binary, &text);
  const AnsiString seed = Bytes(text);
  static constexpr char kPieces[] = "'#{}()<>[]=+-.:$0123456789abcdefsucdw \r\n\x80\xC3";
  std::mt19937 rng(1214);
  for (int i = 0; i < 2000; ++i) {
    AnsiString input = seed;
    const size_t n = 1 + rng() % 6;
    for (size_t k = 0; k < n; ++k) {
      const size_t at = rng() % input.size();
      if (rng() % 2)
        input[at] = kPieces[rng() % (sizeof kPieces - 1)];
      else
        input.erase(at, rng() % 16);
      if (input.empty()) break;
    }
    TMemoryStream in, out;
    Load(in, input);
    Survives([&] { ObjectTextToBinary(&in, &out); }, input);
  }
}

}  // namespace
