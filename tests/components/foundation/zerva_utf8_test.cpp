/*
 * Checks that ReadStringValue turns each stored form of a string into UTF-8, and refuses other
 * values without consuming them. Each test writes a value into a memory stream, rewinds it and
 * reads it back; the integer 7 written after a value shows whether the reader stopped exactly at
 * its end.
 */
#include "components/foundation/zerva_utf8.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/classes/memory_stream.h"
#include "platform/classes/writer.h"

namespace {

// A stream holding what write puts there, then the integer 7.
void Fill(TMemoryStream& stream, const std::function<void(TWriter&)>& write) {
  {
    // The writer buffers its output, and the inner block destroys it before the stream is rewound;
    // otherwise late bytes could land at the wrong position.
    TWriter writer(&stream, 64);
    write(writer);
    writer.WriteInteger(7);
  }
  stream.SetPosition(0);
}

}  // namespace

TEST(ReadStringValueTest, ReadsEveryStringTagAsUtf8) {
  const AnsiString e_acute = "caf\xC3\xA9";
  // 300 characters exceed both the 255 that a one-byte length can count and the 64-byte buffers,
  // so this value needs the long form and several refills.
  const AnsiString long_text(300, 'x');
  struct Case {
    const char* what;
    std::function<void(TWriter&)> write;
    AnsiString expected;
  } cases[] = {
      {"short", [](TWriter& w) { w.WriteString("abc"); }, "abc"},
      {"empty", [](TWriter& w) { w.WriteString(""); }, ""},
      {"long", [&](TWriter& w) { w.WriteString(long_text); }, long_text},
      {"wide", [&](TWriter& w) { w.WriteWideString(e_acute); }, e_acute},
      {"utf-8", [&](TWriter& w) { w.WriteUTF8String(e_acute); }, e_acute},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    Fill(stream, c.write);
    TReader reader(&stream, 64);
    EXPECT_EQ(ReadStringValue(&reader), c.expected) << c.what;
    EXPECT_EQ(reader.ReadInteger(), 7) << c.what;  // exactly one value consumed
  }
}

TEST(ReadStringValueTest, RefusesOtherValuesAndLeavesThemUnread) {
  const std::function<void(TWriter&)> writes[] = {
      [](TWriter& w) { w.WriteIdent("Name"); },
      [](TWriter& w) { w.WriteBoolean(true); },
      [](TWriter& w) { w.WriteListBegin(); },
  };
  for (const auto& write : writes) {
    TMemoryStream stream;
    Fill(stream, write);
    TReader reader(&stream, 64);
    // NextValue only peeks, so finding the same tag after the error proves that the refused value
    // is still unread.
    const TValueType tag = reader.NextValue();
    try {
      ReadStringValue(&reader);
      ADD_FAILURE() << "no error for tag " << int{tag};
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message, "Invalid property value");
    }
    EXPECT_EQ(reader.NextValue(), tag);
  }
}

TEST(ReadStringValueTest, TruncatedUtf8ValueIsAReadError) {
  // Tag, a length of 10, then only three bytes.
  const unsigned char bytes[] = {vaUTF8String, 10, 0, 0, 0, 'a', 'b', 'c'};
  TMemoryStream stream;
  stream.WriteBuffer(bytes, sizeof bytes);
  stream.SetPosition(0);
  TReader reader(&stream, 64);
  // The length is stored in four bytes, low byte first, so 10, 0, 0, 0 promises ten bytes; a short
  // string must not be returned in their place.
  EXPECT_THROW(ReadStringValue(&reader), EReadError);
}
