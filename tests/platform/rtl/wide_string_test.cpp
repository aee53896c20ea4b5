/*
 * Checks UTF-8 encoding and decoding both ways, with malformed input turned into U+FFFD instead of
 * an exception.
 */
#include "platform/rtl/wide_string.h"

#include <gtest/gtest.h>

namespace {

TEST(WideString, RoundTripsThroughUtf8) {
  const WideString text = u"Summe Äpfel Москва 𝄞";
  EXPECT_EQ(UTF8Encode(text), "Summe Äpfel Москва 𝄞");
  EXPECT_EQ(UTF8Decode(UTF8Encode(text)), text);
  EXPECT_EQ(UTF8Decode(""), u"");
}

TEST(WideString, MalformedInputBecomesReplacementCharacters) {
  // The literals are split so that the letter after an escape is not read as another hex digit.
  EXPECT_EQ(UTF8Encode(WideString(1, u'\xD800') + u"a"), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(UTF8Decode("a\xFF" "b"), u"a\xFFFD" u"b");
  EXPECT_EQ(UTF8Decode("\xC3"), u"\xFFFD");            // cut short
  EXPECT_EQ(UTF8Decode("\xC0\xAF"), u"\xFFFD\xFFFD");  // overlong
  EXPECT_EQ(UTF8Decode("\xED\xA0\x80"), u"\xFFFD\xFFFD\xFFFD");  // surrogate
}

}  // namespace
