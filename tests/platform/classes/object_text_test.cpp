/*
 * Checks the conversion between the text form of a component tree and its binary stream, in both
 * directions. TextToBinary and BinaryToText wrap the library calls in memory streams, so each test
 * compares plain strings. Canonical samples have to survive a round trip unchanged, while the
 * value tables pin the exact bytes stored for one property P. The remaining tests cover refused
 * input, where bad text raises EParserError and bad binary raises EReadError, and the recognition
 * of a stream's format from its first bytes.
 */
#include "platform/classes/object_text.h"

#include <gtest/gtest.h>

#include "platform/classes/memory_stream.h"
#include "platform/rtl/exception.h"

namespace {

// Takes the whole buffer by its size, whatever the stream's position is, so zero bytes inside
// binary data are kept and nothing has to be rewound first.
std::string object_text_contents(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

std::string TextToBinary(const std::string& text) {
  TMemoryStream in, out;
  in.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  // Writing leaves the position at the end. Without this the converter would start reading there
  // and find no input.
  in.SetPosition(0);
  ObjectTextToBinary(&in, &out);
  return object_text_contents(out);
}

std::string BinaryToText(const std::string& binary) {
  TMemoryStream in, out;
  in.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
  in.SetPosition(0);
  ObjectBinaryToText(&in, &out);
  return object_text_contents(out);
}

// Properties must bring their own two-space indent and closing line break, because round trips
// compare this text byte for byte. An empty string gives an object without properties.
std::string Object(const std::string& properties) { return "object Root: TThing\r\n" + properties + "end\r\n"; }

// One property per value tag (and per text form of a tag), in canonical text.
const char* const kSamples[] = {
    "  I8 = -128\r\n",
    "  I16 = 300\r\n",
    "  I32 = -70000\r\n",
    "  I64 = 9000000000\r\n",
    "  Ext = 1.5\r\n",
    "  ExtTiny = 1.0E-300\r\n",
    "  ExtBig = -1.2345678901234567891E4000\r\n",
    "  Sng = 0.1s\r\n",
    "  Cur = -922337203685477.5808c\r\n",
    "  Dat = 45000.75d\r\n",
    "  Str = 'It''s'#13#10'caf\xC3\xA9\xFF'\r\n",
    "  Empty = ''\r\n",
    "  LStr = '" "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789'\r\n",
    "  Wide = #1055#1088'i'\r\n",
    "  WideLatin = w'caf'#233\r\n",
    "  Utf8 = u'caf\xC3\xA9'\r\n",
    "  Id = clWindow\r\n",
    "  Ref = Form2.Button1\r\n",
    "  F = False\r\n",
    "  T = True\r\n",
    "  Nl = nil\r\n",
    "  Nu = Null\r\n",
    "  Bin = {\r\n"
    "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\r\n"
    "    FF}\r\n",
    "  NoBin = {}\r\n",
    "  Set = [fsBold, fsItalic]\r\n",
    "  NoSet = []\r\n",
    "  List = (\r\n"
    "    1\r\n"
    "    'two'\r\n"
    "    (\r\n"
    "      3.5))\r\n",
    "  NoList = ()\r\n",
    "  Items = <\r\n"
    "    item\r\n"
    "      Width = 1\r\n"
    "      Sub = <>\r\n"
    "    end\r\n"
    "    item [4]\r\n"
    "    end>\r\n",
    "  NoItems = <>\r\n",
    // A component collection item: "__ItemEnd__" has the 8-bit tag with no value
    // byte, so a generic reader sees 0 and one more end of list.
    "  Conditions = <\r\n"
    "    item\r\n"
    "      __ItemData__ = 'TCond'\r\n"
    "      TCond = Null\r\n"
    "      Rule = 2\r\n"
    "      __ItemEnd__ = 0\r\n"
    "    end>\r\n",
};

// A property value in text and the bytes the binary form stores for it.
struct ValueCase {
  const char* value;
  // The tag byte and what follows it, without the property name before it or the end marks after
  // it. Values holding zero bytes need an explicit length, or the string would stop at the first
  // zero.
  std::string bytes;
};

// Property P = value of an object converts to the case's bytes; binary
// receives the binary form.
void expect_value_bytes(const ValueCase& c, std::string& binary) {
  binary = TextToBinary(Object(std::string("  P = ") + c.value + "\r\n"));
  // The signature takes 4 bytes, the class name with its length byte 7, the object name 5 and the
  // property name 2, which makes 18.
  const std::string head = std::string("TPF0\x06TThing\x04Root\x01P", 18);
  // A fatal check, since the subtraction on the next line relies on the head being present. It
  // leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(binary.substr(0, head.size()), head) << c.value;
  // The 2 bytes left off the end are the zero that closes the property list and the zero that
  // closes the list of children.
  EXPECT_EQ(binary.substr(head.size(), binary.size() - head.size() - 2), c.bytes) << c.value;
}

TEST(ObjectTextTest, EverySampleRoundTripsBothWays) {
  for (const char* sample : kSamples) {
    const std::string text = Object(sample);
    const std::string binary = TextToBinary(text);
    EXPECT_EQ(BinaryToText(binary), text) << sample;
    // Starts from the binary side, so a text form that reads well but loses a value's width or tag
    // is noticed.
    EXPECT_EQ(TextToBinary(BinaryToText(binary)), binary) << sample;
  }
}

TEST(ObjectTextTest, HeadersCarryFilerFlagsAndChildren) {
  const std::string text =
      "inherited Form1: TForm1\r\n"
      "  Caption = 'x'\r\n"
      "  object Panel: TPanel [2]\r\n"
      "    inline Frame1: TFrame1\r\n"
      "    end\r\n"
      "  end\r\n"
      "  inherited inline Frame2: TFrame1\r\n"
      "  end\r\n"
      "  object TNoName\r\n"
      "  end\r\n"
      "end\r\n";
  const std::string binary = TextToBinary(text);
  // An object with filer flags has a prefix byte of 0xF0 plus the flags before its class name:
  // inherited adds 1, a child position adds 2 and inline adds 4. An object with none has no
  // prefix.
  EXPECT_EQ(binary.substr(0, 6), std::string("TPF0\xF1\x06", 6));
  // The position [2] follows the prefix as an ordinary integer value: tag 2, then the number 2.
  EXPECT_NE(binary.find(std::string("\xF2\x02\x02\x06TPanel\x05Panel", 15)), std::string::npos);
  // Inherited and inline together give 0xF0 + 1 + 4 = 0xF5.
  EXPECT_NE(binary.find(std::string("\xF5\x07TFrame1\x06" "Frame2", 16)), std::string::npos);
  EXPECT_EQ(BinaryToText(binary), text);
}

TEST(ObjectTextTest, ValueBytesFollowTheTags) {
  // Integers take the smallest signed size that holds them: $FF is 255, above 127, so it needs the
  // 16-bit tag. Currency is stored as a count of ten-thousandths, so 1.5c is 15000, or 0x3A98, low
  // byte first. The length of a wide string counts 16-bit units, so #1055 has length 1 and the
  // bytes 1F 04.
  const ValueCase cases[] = {
      {"5", std::string("\x02\x05", 2)},
      {"$FF", std::string("\x03\xFF\x00", 3)},
      {"1.0", std::string("\x05\0\0\0\0\0\0\0\x80\xFF\x3F", 11)},
      {"0.5s", std::string("\x0F\0\0\0\x3F", 5)},
      {"1.5c", std::string("\x10\x98\x3A\0\0\0\0\0\0", 9)},
      {"'a' + 'b'", std::string("\x06\x02" "ab", 4)},
      {"#1055", std::string("\x12\x01\0\0\0\x1F\x04", 7)},
      {"u'\xC3\xA9'", std::string("\x14\x02\0\0\0\xC3\xA9", 7)},
      {"Abc", std::string("\x07\x03" "Abc", 5)},
      {"[a]", std::string("\x0B\x01" "a\x00", 4)},
  };
  for (const ValueCase& c : cases) {
    std::string binary;
    ASSERT_NO_FATAL_FAILURE(expect_value_bytes(c, binary));
  }
}

// Byte strings of the original hold the upper half as Windows-1252 #n; they
// read as UTF-8. In a wide literal every #n is a code point.
TEST(ObjectTextTest, UpperHalfNumbersAreWindows1252InByteStrings) {
  // Lengths count the UTF-8 bytes: 'Gro'#223'e' is five characters but six bytes. One number above
  // 255 makes the whole literal wide, and then #128 beside #8364 stays 0x0080 instead of becoming
  // the euro sign.
  const ValueCase cases[] = {
      {"'Gro'#223'e'", std::string("\x06\x06" "Gro\xC3\x9F" "e", 8)},
      {"#128", std::string("\x06\x03\xE2\x82\xAC", 5)},
      {"#150#159#160#255", std::string("\x06\x09\xE2\x80\x93\xC5\xB8\xC2\xA0\xC3\xBF", 11)},
      {"#129", std::string("\x06\x02\xC2\x81", 4)},
      {"#127", std::string("\x06\x01\x7F", 3)},
      {"u'x'#233", std::string("\x14\x03\0\0\0x\xC3\xA9", 8)},
      {"#8364", std::string("\x12\x01\0\0\0\xAC\x20", 7)},
      {"#8364#128", std::string("\x12\x02\0\0\0\xAC\x20\x80\x00", 9)},
      {"w'a'#223", std::string("\x12\x02\0\0\0a\0\xDF\0", 9)},
  };
  for (const ValueCase& c : cases) {
    std::string binary;
    ASSERT_NO_FATAL_FAILURE(expect_value_bytes(c, binary));
    // Compares bytes and not text, because the writer may spell a value differently from the case,
    // such as a character itself in place of its #n.
    EXPECT_EQ(TextToBinary(BinaryToText(binary)), binary) << c.value;
  }
}

// A literal continued over lines with "+" is one text whatever kind each
// piece is: each piece means what it means alone (#128 of a byte piece is
// the euro sign), and the whole is wide when any piece is.
TEST(ObjectTextTest, ContinuedPiecesOfDifferentKindsJoinAsOneText) {
  // In #128 + #8364 the first piece is converted alone, giving 20AC twice, unlike #8364#128
  // written as one piece. A u piece joined to a byte piece keeps the UTF-8 tag, and a wide piece
  // on either side turns the result wide.
  const ValueCase cases[] = {
      {"'a'#8364 + 'b'", std::string("\x12\x03\0\0\0" "a\0\xAC\x20" "b\0", 11)},
      {"'Gro'#223 +\r\n    'e '#8364", std::string("\x12\x07\0\0\0G\0r\0o\0\xDF\0" "e\0 \0\xAC\x20", 19)},
      {"#128 + #8364", std::string("\x12\x02\0\0\0\xAC\x20\xAC\x20", 9)},
      {"'a' + u'\xC3\xA9'", std::string("\x14\x03\0\0\0" "a\xC3\xA9", 8)},
      {"u'x' + #8364", std::string("\x12\x02\0\0\0x\0\xAC\x20", 9)},
      {"w'a' + 'b'", std::string("\x12\x02\0\0\0" "a\0" "b\0", 9)},
  };
  for (const ValueCase& c : cases) {
    std::string binary;
    ASSERT_NO_FATAL_FAILURE(expect_value_bytes(c, binary));
    EXPECT_EQ(TextToBinary(BinaryToText(binary)), binary) << c.value;
  }
  // Only another string may follow the "+".
  EXPECT_THROW(TextToBinary(Object("  P = 'a' + 5\r\n")), EParserError);
}

TEST(ObjectTextTest, MalformedTextIsRefusedWithItsLine) {
  const char* cases[] = {
      "",
      "object\r\n",
      "object A: TA\r\n  P = \r\nend\r\n",
      "object A: TA\r\n  P = 'open\r\nend\r\n",
      "object A: TA\r\n  P = {0G}\r\nend\r\n",
      "object A: TA\r\n  P = {ABC}\r\nend\r\n",
      "object A: TA\r\n  P = 99999999999999999999\r\nend\r\n",
      "object A: TA\r\n  P = 1.5x\r\nend\r\n",
      "object A: TA\r\n  P = #70000\r\nend\r\n",
      "object A: TA\r\n  P = <\r\n    thing\r\n  end>\r\nend\r\n",
      "object A: TA\r\n  P = (1 2\r\nend\r\n",
      "object A: TA\r\n  object B: TB\r\n  end\r\n  P = 1\r\nend\r\n",  // property after a child
      "object A: TA\r\n  P = 1\r\n",
  };
  for (const char* text : cases) EXPECT_THROW(TextToBinary(text), EParserError) << text;
  // A class name's length byte of 240 or more would read as a filer-flags prefix.
  for (size_t n : {240u, 255u, 256u, 300u})
    EXPECT_THROW(TextToBinary("object A: T" + std::string(n - 1, 'x') + "\r\nend\r\n"), EParserError)
        << n;
  // With the leading T this is 239 characters, the longest length byte below 0xF0, so it must
  // still pass both ways. Above that, 300 would not even fit the byte.
  const std::string longest = "T" + std::string(238, 'x');
  EXPECT_EQ(BinaryToText(TextToBinary("object A: " + longest + "\r\nend\r\n")),
            "object A: " + longest + "\r\nend\r\n");
  try {
    // The unreadable value stands on the third line, and lines count from 1.
    TextToBinary("object A: TA\r\n  P = 1\r\n  Q = ?\r\nend\r\n");
    FAIL();
  } catch (const EParserError& e) {
    EXPECT_NE(e.Message.find("on line 3"), std::string::npos) << e.Message;
  }
}

TEST(ObjectTextTest, BinaryThatHasNoTextFormIsRefused) {
  // Valid up to the root's name, so each case that starts with it fails for what it appends.
  const std::string head("TPF0\x06TThing\x04Root", 16);
  const std::string cases[] = {
      std::string("TPFX\x06TThing\x04Root\0\0", 18),
      head + std::string("\x04P Q\x02\x01\0\0", 9),                      // property name with a blank
      head + std::string("\x01P\x05\0\0\0\0\0\0\0\0\xFF\x7F\0\0", 15),   // infinity
      head + std::string("\x01P\x0A\xFF\xFF\xFF\x7F", 7),               // binary longer than the stream
      head + std::string("\x01P\x15", 3),                                // no such tag
      head + std::string("\x01P\x01\x01\x01", 5),                        // unterminated lists
  };
  for (const std::string& binary : cases) EXPECT_THROW(BinaryToText(binary), EReadError);
}

TEST(ObjectTextTest, StreamFormatIsRecognisedWithoutMovingTheStream) {
  struct Case {
    std::string bytes;
    TStreamOriginalFormat format;
  };
  // A resource header alone does not make a stream binary: the signature after it must match too.
  // Text may begin with a byte order mark and blanks, and its keyword may be in either case but
  // must be a whole word, which "objection" is not.
  const Case cases[] = {
      {"TPF0\x06TThing", sofBinary},
      {std::string("\xFF\x0A\x00TTHING\x00\x30\x10\x04\x00\x00\x00TPF0", 20), sofBinary},
      {std::string("\xFF\x0A\x00TTHING\x00\x30\x10\x04\x00\x00\x00TPFX", 20), sofUnknown},
      {"object A: TA\r\nend", sofText},
      {"\xEF\xBB\xBF  \r\n INHERITED A: TA", sofText},
      {"inline A: TA", sofText},
      {"objection", sofUnknown},
      {"", sofUnknown},
  };
  for (const Case& c : cases) {
    TMemoryStream s;
    // Two bytes of filler put the start at position 2, so looking from the beginning of the
    // stream, or going back to 0 afterwards, would fail the checks.
    s.WriteBuffer("xx", 2);
    s.WriteBuffer(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    s.SetPosition(2);
    EXPECT_EQ(TestStreamFormat(&s), c.format) << c.bytes;
    EXPECT_EQ(s.Position(), 2);
  }
}

}  // namespace
