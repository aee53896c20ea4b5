// The micro cube's metadata block: its exact bytes, and how a reader takes
// blocks that are wrong, short, padded or of the old kind.
#include "storage/meta/meta_block.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_raw_stream.h"
#include "platform/classes/writer.h"

using namespace Zervacube;

namespace {

const std::string kMeta = "object Cube1: TZervaCube\r\nend\r\n";

std::string stream_text(TStream* stream) {
  std::string text(static_cast<size_t>(stream->Size() - stream->Position()), '\0');
  stream->ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  return text;
}

std::string write_block(const std::string& meta) {
  TMemoryStream memory;
  Zervautils::raw_vclostream out(&memory);
  CMetaWriter writer([&meta](TStream* s) { s->WriteBuffer(meta.data(), static_cast<int64_t>(meta.size())); });
  writer.write(out);
  return std::string(static_cast<const char*>(memory.Memory()), static_cast<size_t>(memory.Size()));
}

// Reads block; what the load callback was given, or "<none>".
std::string read_block(const std::string& block, int* version = nullptr) {
  TMemoryStream memory;
  memory.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
  memory.SetPosition(0);
  Zervautils::raw_vclistream in(&memory);
  std::string loaded = "<none>";
  CMetaReader reader([&loaded](TStream* s) { loaded = stream_text(s); });
  reader.read(in, static_cast<uint32_t>(block.size()));
  if (version) *version = reader.version();
  return loaded;
}

// A block built by hand: the magic, then whatever body writes.
std::string hand_block(const std::function<void(TWriter&)>& body, const char* magic = "ZCMD") {
  TMemoryStream memory;
  {
    TWriter w(&memory, 4096);
    w.Write(magic, 4);
    body(w);
  }
  return std::string(static_cast<const char*>(memory.Memory()), static_cast<size_t>(memory.Size()));
}

void named(TWriter& w, const char* name, const std::string& content) {
  w.WriteString(name);
  w.WriteInteger(static_cast<int64_t>(content.size()));
  w.Write(content.data(), static_cast<int64_t>(content.size()));
}

template <class E>
int error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (E& e) {
    return e.ErrorCode;
  }
  return 0;
}

}  // namespace

TEST(MetaBlock, BeginsWithMagicVersionInfoAndCubeObject) {
  const std::string block = write_block(kMeta);
  const std::string head("ZCMD\x04\x03\x00\x00\x02\x06\x04info\x02\x01\x08\x06\x0B" "cube object", 31);
  ASSERT_GE(block.size(), 31u);
  EXPECT_EQ(block.substr(0, 31), head);
  // The size as the smallest integer value, then the text unchanged.
  EXPECT_EQ(block.substr(31, 2), std::string("\x02\x1F", 2));
  EXPECT_EQ(block.substr(33), kMeta);
}

TEST(MetaBlock, ReadsBackWhatWasWrittenAndLongMetadataTakesALongerSize) {
  int version = 0;
  EXPECT_EQ(read_block(write_block(kMeta), &version), kMeta);
  EXPECT_EQ(version, 0x02000003);

  const std::string longer(300, 'x');
  const std::string block = write_block(longer);
  EXPECT_EQ(block.substr(31, 3), std::string("\x03\x2C\x01", 3));
  EXPECT_EQ(read_block(block), longer);
}

TEST(MetaBlock, InfoContentOfAnySizeIsSkipped) {
  const std::string block = hand_block([](TWriter& w) {
    w.WriteInteger(5000);
    named(w, "info", std::string("\x06\x03" "abc" "\x09", 6));
    named(w, "cube object", kMeta);
  });
  EXPECT_EQ(read_block(block), kMeta);
}

TEST(MetaBlock, EmptyCubeObjectLoadsNothing) {
  const std::string block = hand_block([](TWriter& w) {
    w.WriteInteger(5000);
    named(w, "info", "\x08");
    named(w, "cube object", "");
  });
  EXPECT_EQ(read_block(block), "<none>");
}

TEST(MetaBlock, RecentVersionsAreLoadedAsTheyAre) {
  const std::string block = hand_block([](TWriter& w) {
    w.WriteInteger(1002);
    named(w, "info", "\x08");
    named(w, "cube object", kMeta);
  });
  EXPECT_EQ(read_block(block), kMeta);
}

TEST(MetaBlock, OldVersionsAreConvertedBeforeLoading) {
  // A top record of an unknown kind with an empty blob and no children:
  // the conversion gives the root and the container only.
  TMemoryStream old;
  {
    TWriter w(&old, 4096);
    w.WriteString("TSomething");
    w.WriteInteger(0);
    w.WriteInteger(0);
  }
  const std::string content(static_cast<const char*>(old.Memory()), static_cast<size_t>(old.Size()));
  const std::string block = hand_block([&](TWriter& w) {
    w.WriteInteger(1000);
    named(w, "info", "\x08");
    named(w, "cube object", content);
  });
  const std::string loaded = read_block(block);
  EXPECT_EQ(loaded.substr(0, 4), "TPF0");
  EXPECT_NE(loaded.find("TZervaMicroCube"), std::string::npos);
}

TEST(MetaBlock, BadBlocksGiveTheirErrors) {
  // Wrong or missing magic: the write-class error, as older readers raise it.
  EXPECT_EQ(error_of<EOLAPCubeWrite>([] { read_block(hand_block([](TWriter&) {}, "ZCMX")); }), 150);
  EXPECT_EQ(error_of<EOLAPCubeWrite>([] { read_block("ZCM"); }), 150);
  EXPECT_EQ(error_of<EOLAPCubeWrite>([] { read_block(""); }), 150);

  // A block claiming more than any metadata holds is refused before reading.
  EXPECT_EQ(error_of<EOLAPCubeRead>([] {
              TMemoryStream empty;
              Zervautils::raw_vclistream in(&empty);
              CMetaReader([](TStream*) {}).read(in, 0x80000000u);
            }),
            138);

  // The first block must be "info"; the message names the block found.
  try {
    read_block(hand_block([](TWriter& w) {
      w.WriteInteger(5000);
      named(w, "cube object", kMeta);
    }));
    FAIL() << "no error";
  } catch (EOLAPCubeRead& e) {
    EXPECT_EQ(e.ErrorCode, 147);
    EXPECT_NE(e.Message.find("'cube object'"), std::string::npos) << e.Message;
  }

  // A negative size lies about where the block ends.
  EXPECT_EQ(error_of<EOLAPCubeRead>([] {
              read_block(hand_block([](TWriter& w) {
                w.WriteInteger(5000);
                w.WriteString("info");
                w.WriteInteger(-1);
              }));
            }),
            138);

  // Blocks that run past the end of the data: the stream's read error.
  EXPECT_THROW(read_block(hand_block([](TWriter& w) {
                 w.WriteInteger(5000);
                 w.WriteString("info");
                 w.WriteInteger(100);
               })),
               EReadError);
  EXPECT_THROW(read_block(hand_block([](TWriter& w) {
                 w.WriteInteger(5000);
                 named(w, "info", "\x08");
                 w.WriteString("cube object");
                 w.WriteInteger(0x7FFFFFFF);
                 w.Write("abc", 3);
               })),
               EReadError);
}
