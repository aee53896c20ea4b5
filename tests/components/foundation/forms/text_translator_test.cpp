// Form text translation: string values looked up by property path while a
// form stream is copied; everything else copied unchanged.
#include "components/foundation/forms/text_translator.h"

#include <gtest/gtest.h>

#include "../catalogue_fixture.h"
#include "components/foundation/pack_maker/language_pack.h"
#include "stored_form_fixture.h"

using namespace Zervautils;
using namespace stored_form_test;

namespace {

// A table with nothing but its end row: the directory starts out empty, so each text it can answer
// has to come from the pack.
const TZervaMessageData kNoRows[] = {{-1, 0, nullptr, nullptr, nullptr}};

// Registers a directory "FormTexts" whose one language is German. The pack and the source rows are
// members because the rows hold raw pointers into them, which have to stay valid until TearDown
// unregisters the directory.
class TranslatorTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // "@" keys are terms, "." keys are property paths. The entries for Color and OnClick name
    // values that are no strings in the form, so a translator that looked them up would show at
    // once.
    pack_ = language_pack::pack(
        language_pack::message_stream("DE", {{"@Line one\nLine two", "Zeile eins\nZeile zwei"},
                                             {"@Wide", "Breit"},
                                             {".Form1.Memo1.Lines.Strings", "eins\nzwei\ndrei\n"},
                                             {".Memo1.Title", "Titel"},
                                             {".Form1.Color", "clBlue"},
                                             {".Form1.Memo1.OnClick", "Other"}}));
    sources_[0] = {"DE", pack_.c_str()};
    // The row without a code ends the list.
    sources_[1] = {"", nullptr};
    source_.Rows = sources_;
    ASSERT_TRUE(Zervacube::RegisterTextMessages("FormTexts", kNoRows, &source_));
  }
  void TearDown() override {
    Zervacube::UnregisterTextMessages("FormTexts");
    CatalogueTest::TearDown();
  }

  // The text form of the translated copy of text.
  static std::string translated(const std::string& text) {
    // The form goes to binary, through the translator and back to text, so expectations can be
    // written as readable form text.
    std::string binary = to_binary(text);
    TMemoryStream in, out;
    in.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
    in.SetPosition(0);
    text_translator_t(&in, &out).translate();
    // A copy that stops early could still yield a plausible form, so the input must be used up to
    // its last byte.
    EXPECT_EQ(in.Position(), in.Size());
    return to_text(stream_bytes(out));
  }

  std::string pack_;
  TLocMsgSourceRow sources_[2];
  TInternalLocMsgSource source_{};
};

// One value of each sort the translator has to tell apart: a string with a line break, a wide
// string, identifiers, a number, a string list, and a string inside a collection item.
const std::string kForm =
    "object Form1: TForm1\r\n"
    "  Caption = 'Line one'#13#10'Line two'\r\n"
    "  Color = clRed\r\n"
    "  Hint = w'Wide'\r\n"
    "  Tag = 3\r\n"
    "  object Memo1: TMemo\r\n"
    "    Lines.Strings = (\r\n"
    "      'one'\r\n"
    "      'two')\r\n"
    "    OnClick = FormClick\r\n"
    "    Items = <\r\n"
    "      item\r\n"
    "        Title = 'Open'\r\n"
    "      end>\r\n"
    "  end\r\n"
    "end\r\n";

// Caption holds CR LF while its term in the pack has a bare LF, so breaks are reduced for the
// lookup and expanded again on output. The two-item list becomes three items, as the translation's
// lines set the count. Title is found under ".Memo1.Title": the collection's name Items is not
// part of the path, and the leading Form1 is dropped.
TEST_F(TranslatorTest, StringsComeOutInTheLanguageOfTheirContextOrTerm) {
  Zervacube::SetMessageLanguage("DE");
  EXPECT_EQ(translated(kForm),
            "object Form1: TForm1\r\n"
            "  Caption = 'Zeile eins'#13#10'Zeile zwei'\r\n"
            "  Color = clRed\r\n"
            "  Hint = 'Breit'\r\n"
            "  Tag = 3\r\n"
            "  object Memo1: TMemo\r\n"
            "    Lines.Strings = (\r\n"
            "      'eins'\r\n"
            "      'zwei'\r\n"
            "      'drei')\r\n"
            "    OnClick = FormClick\r\n"
            "    Items = <\r\n"
            "      item\r\n"
            "        Title = 'Titel'\r\n"
            "      end>\r\n"
            "  end\r\n"
            "end\r\n");
}

// Even an untranslated string is written anew: the w and u kinds come out plain and a lone LF
// becomes CR LF. The number 7 in the list keeps its type.
TEST_F(TranslatorTest, WithoutEntriesOnlyStringKindsAndLineBreaksChange) {
  const std::string form =
      "object Form1: TForm1\r\n"
      "  Caption = 'a'#10'b'\r\n"
      "  Hint = w'Wide'\r\n"
      "  Text = u'plain'\r\n"
      "  Items.Strings = (\r\n"
      "    'x'\r\n"
      "    7\r\n"
      "    w'Wide')\r\n"
      "end\r\n";
  EXPECT_EQ(translated(form),
            "object Form1: TForm1\r\n"
            "  Caption = 'a'#13#10'b'\r\n"
            "  Hint = 'Wide'\r\n"
            "  Text = 'plain'\r\n"
            "  Items.Strings = (\r\n"
            "    'x'\r\n"
            "    7\r\n"
            "    'Wide')\r\n"
            "end\r\n");
  // A list with a non-string item is not translated, even with entries.
  Zervacube::SetMessageLanguage("DE");
  // The closing bracket singles out the list item, since Hint holds the same word and does have a
  // translation.
  EXPECT_NE(translated(form).find("    'Wide')"), std::string::npos);
}

TEST_F(TranslatorTest, AnUnnamedObjectStopsTheCopyNamingThePath) {
  // Built by hand: the text form always names its objects.
  std::string binary = to_binary(
      "object Form1: TForm1\r\n"
      "  Caption = 'x'\r\n"
      "  object Button1: TButton\r\n"
      "  end\r\n"
      "end\r\n");
  size_t at = binary.find("Button1");
  ASSERT_NE(at, std::string::npos);
  // In the binary form a name is a length byte followed by its characters. The 8 bytes from at - 1
  // are that length and the 7 letters of Button1; a single zero in their place is an empty name.
  binary.replace(at - 1, 8, std::string(1, '\0'));
  TMemoryStream in;
  in.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
  in.SetPosition(0);
  try {
    translator_t::translate(&in, nullptr);
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The path still ends in Caption, the last property read before the unnamed object, which
    // tells the user where in the form to look.
    EXPECT_EQ(e.Message, "Empty object name not possible. Current path (Form1.Caption).");
  }
}

TEST_F(TranslatorTest, TheStaticCopyWalksTheWholeFormAndRejectsATruncatedOne) {
  std::string binary = to_binary(kForm);
  TMemoryStream in;
  in.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
  in.SetPosition(0);
  translator_t::translate(&in, nullptr);
  EXPECT_EQ(in.Position(), in.Size());

  TMemoryStream cut;
  // The binary form ends in zeros that close its nested lists, so the cut takes away no value,
  // only ends. Reading must fail all the same.
  cut.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size() - 3));
  cut.SetPosition(0);
  EXPECT_THROW(translator_t::translate(&cut, nullptr), EReadError);
}

// A form whose root holds `levels` nested values: `first`, then each level
// opened by `open` and closed by `close`. Built by hand, as the text form
// refuses such nesting.
std::string nested_form(const std::string& first, const std::string& open, const std::string& close, int levels) {
  // The literal is split because "\x05F" would be read as one hex escape, F being a hex digit. The
  // two zeros added at the end close the root's property list and its list of child objects.
  std::string binary = "TPF0\x05TForm\x05" "Form1" + first;
  for (int i = 0; i < levels; ++i) binary += open;
  for (int i = 0; i < levels; ++i) binary += close;
  return binary + std::string(2, '\0');
}

TEST_F(TranslatorTest, DeepNestingIsRefusedWhateverNests) {
  // A zero byte has to be given as a counted string; written as a plain literal it would end the
  // literal and add nothing.
  const std::string end(1, '\0');
  struct Case {
    const char* what;
    std::string first, open, close;
  };
  const Case cases[] = {
      {"collection items holding collections", "", "\x05Items\x0E\x01", end + end},
      {"a string list holding lists", "\x05Lines\x01", "\x01", end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both depths are built alike and are well formed, so the shallow form proves the bytes right
    // and the deep one can fail for its depth alone.
    for (int levels : {3, 100000}) {
      std::string binary = nested_form(c.first, c.open, c.close, levels);
      // The list opened by first needs an end of its own, placed before the two zeros that close
      // the root.
      if (!c.first.empty()) binary.insert(binary.size() - 2, end);
      TMemoryStream in;
      in.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
      in.SetPosition(0);
      if (levels < 10)
        EXPECT_NO_THROW(translator_t::translate(&in, nullptr)) << levels;
      else
        EXPECT_THROW(translator_t::translate(&in, nullptr), EReadError) << levels;
    }
  }
}

TEST_F(TranslatorTest, PathsAndLineBreakHelpers) {
  // Null streams will do, as the helpers below touch neither.
  translator_t translator(nullptr, nullptr);
  translator.add_path("Form1");
  translator.add_path("Panel1");
  // The path ends in a dot, ready for a property name to be appended.
  EXPECT_EQ(translator.prop_path(), "Form1.Panel1.");
  EXPECT_THROW(translator.add_path(""), Exception);
  // Only the pair CR LF is reduced; the lone CR at the end stays.
  EXPECT_EQ(translator_t::crlf2lf("a\r\nb\r\n\r"), "a\nb\n\r");
}

}  // namespace
