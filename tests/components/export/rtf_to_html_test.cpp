/*
 * Checks RtfToHtml by comparing whole output strings, since the order and repetition of tags
 * matter as much as the text. One worked example covers fonts, colours and sizes together, and a
 * parameter table then isolates one rule per row. Malformed input goes through a helper that turns
 * the thrown Exception into its message. A randomised test joins fragments of RTF and accepts
 * either a normal return or that same kind of error. The last test covers is_rtf_text, which
 * judges a string by its start, length and end.
 */
#include "components/export/rtf_to_html.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/rtl/exception.h"

namespace {

// Turns the outcome into a string so that a conversion that succeeds shows up as "(no error)" in a
// failed comparison. Exceptions not derived from Exception pass through and fail the calling test.
std::string error_of(const std::string& rtf) {
  try {
    RtfToHtml(rtf);
  } catch (const Exception& e) {
    return e.Message;
  }
  return "(no error)";
}

// The colour table opens with an empty entry, so \cf1 selects the red one and gives #FF0000. \fs20
// comes out as SIZE 2, and the space before Arial stays in the face name.
TEST(RtfToHtml, WorkedExampleKeepsFontSpaceAndRepeatsOpenTagsOnColourChange) {
  EXPECT_EQ(
      RtfToHtml("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red255\\green0"
                "\\blue0;}\\pard\\f0\\fs20 Hello \\b bold\\b0  \\cf1 red\\par}"),
      "\r\n<P style=\"margin: 0\"><FONT FACE=\" Arial\" SIZE=\"2\">Hello <B>bold<FONT FACE=\" "
      "Arial\" COLOR=\"#FF0000\" SIZE=\"2\"><B>red");
}

struct RtfCase {
  const char* name;
  std::string rtf;
  std::string html;
};

// A failing case prints as its name.
void PrintTo(const RtfCase& c, std::ostream* os) { *os << c.name; }

class RtfCases : public testing::TestWithParam<RtfCase> {};

TEST_P(RtfCases, Converts) {
  EXPECT_EQ(RtfToHtml(GetParam().rtf), GetParam().html);
}

// \fs counts half points, so \fs33 is 16.5 points and maps to SIZE 5, while \fs12 is 6 points and
// maps to SIZE 1. A hex escape cut short reads its lacking digit as 0, so \'4 gives 0x40, the @
// sign.
INSTANTIATE_TEST_SUITE_P(
    Words, RtfCases,
    testing::Values(RtfCase{"Empty", "", ""},
                    RtfCase{"LineTabAndEscapes", "{a\\line b\\tab c & <d>}",
                         "a<BR>\r\n\u00A0 \u00A0 \u00A0b&#9;c &amp; &lt;d&gt;"},
                    RtfCase{"HexEscapes", "{\\'41\\'3c\\'00x}", "A&lt;x"},
                    RtfCase{"HexEscapeOfUpperHalfIsUtf8", "{\\'e9\\'80}", "\u00E9\u20AC"},
                    RtfCase{"HexEscapeCutShort", "{x}\\'4", "x@"},
                    RtfCase{"ParWithoutPardWritesNoTags", "{a\\par\r\nb}", "ab"},
                    RtfCase{"AlignmentOfFirstParagraphWaitsForPard", "{\\qc a\\pard b}",
                         "a\r\n<P ALIGN=CENTER style=\"margin: 0\">b"},
                    RtfCase{"HyphenBelongsToTheWord", "{\\fi-720 x}", "x"},
                    RtfCase{"BulletList", "{\\pard{\\pntext *}a\\par{\\pntext *}b\\par\\pard c}",
                         "\r\n<LI>a\r\n<LI>b\r\n</UL><BR>\r\n<P style=\"margin: 0\">c"},
                    RtfCase{"SizeWithoutNumberIsSix", "{\\fs x}", "<FONT SIZE=\"6\">x"},
                    RtfCase{"SizeFourPointsIsSix", "{\\fs8 x}", "<FONT SIZE=\"6\">x"},
                    RtfCase{"SizeTwelveHalfPointsIsOne", "{\\fs12 x}", "<FONT SIZE=\"1\">x"},
                    RtfCase{"SizeSixteenPointsIsFive", "{\\fs33 x}", "<FONT SIZE=\"5\">x"},
                    RtfCase{"ColourPastTheTableHasNoAttribute",
                         "{{\\colortbl ;\\red1\\green2\\blue3;\\red4\\green5\\blue6;}\\cf5 x}",
                         "<FONT SIZE=\"3\">x"},
                    RtfCase{"PlainClosesStylesAtNextCharacter", "{\\b a\\plain b}", "<B>a</B>b"},
                    RtfCase{"SkippedDestinations",
                         "{{\\*\\generator W;}{\\info{\\title t}}{\\stylesheet{s;}}x}", "x"},
                    RtfCase{"EscapedBraces", "{\\{\\}\\\\}", "{}\\"},
                    RtfCase{"FontNameIsEscapedInAttribute", "{{\\fonttbl{\\f1 A\"<b>;}}\\f1 x}",
                         "<FONT FACE=\" A&quot;&lt;b&gt;\" SIZE=\"3\">x"},
                    RtfCase{"AlternativeFontNameGroupIsSkipped",
                         "{{\\fonttbl{\\f1{\\*\\falt Y} Times;}}\\f1 x}",
                         "<FONT FACE=\" Times\" SIZE=\"3\">x"}),
    [](const testing::TestParamInfo<RtfCase>& p) { return p.param.name; });

TEST(RtfToHtml, MalformedBracesNameTheirError) {
  // The first brace closes a group that was never opened; the next case does so only after a valid
  // group, and the last one leaves its group open at the end of input.
  EXPECT_EQ(error_of("}{"), "Error processing rtf: StackUnderflow");
  EXPECT_EQ(error_of("{a}}"), "Error processing rtf: StackUnderflow");
  EXPECT_EQ(error_of("{\\rtf1 x"), "Error processing rtf: UnmatchedBrace");
}

// Random and truncated inputs built from the converter's own vocabulary: the
// only acceptable outcomes are a result or the converter's error.
TEST(RtfToHtml, HostileInputNeverCrashes) {
  // Fragments also merge with their neighbours: a lone backslash before "x" makes a new control
  // word, and "\\f" before "x" makes another.
  const char* pieces[] = {"{",
                          "}",
                          "\\",
                          "\\'",
                          "\\'4",
                          "\\*",
                          "\\f",
                          "\\f99999999999",
                          "\\fonttbl",
                          "\\colortbl ;",
                          "\\red",
                          "\\blue",
                          "\\pntext",
                          "\\par",
                          "\\pard",
                          "\\line",
                          "\\fs",
                          "\\b",
                          "\\plain",
                          ";",
                          " ",
                          "x",
                          "\r\n",
                          "\\deflang",
                          "\\stylesheet",
                          "<",
                          "&",
                          "\xff"};
  // The fixed seed gives the same inputs on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string rtf;
    const int length = static_cast<int>(random() % 40);
    for (int k = 0; k < length; ++k) rtf += pieces[random() % std::size(pieces)];
    try {
      RtfToHtml(rtf);
    } catch (const Exception& e) {
      // rfind with position 0 can match only at the start, which makes this a prefix test.
      EXPECT_EQ(std::string(e.Message).rfind("Error processing rtf: ", 0), 0u) << rtf;
    }
  }
  // Of the 5000 letters 62 survive, which with the leading space makes a face name of 63
  // characters.
  const std::string long_name = "{{\\fonttbl{\\f1 " + std::string(5000, 'n') + ";}}\\f1 x}";
  EXPECT_EQ(RtfToHtml(long_name), "<FONT FACE=\" " + std::string(62, 'n') + "\" SIZE=\"3\">x");
}

// "{\\rtf}" has the right start and end but only six characters. A line break after the closing
// brace is accepted, a full stop is not.
TEST(IsRtfText, NeedsSevenCharactersAndAClosingBrace) {
  EXPECT_FALSE(is_rtf_text("{\\rtf}"));
  EXPECT_TRUE(is_rtf_text("{\\rtf1 x}\r\n"));
  EXPECT_TRUE(is_rtf_text("{\\rtf1 x}"));
  EXPECT_FALSE(is_rtf_text("{\\rtf1 x}."));
  EXPECT_FALSE(is_rtf_text("{\\rtx1 x}"));
  EXPECT_FALSE(is_rtf_text("plain text"));
}

}  // namespace
