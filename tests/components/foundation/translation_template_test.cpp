/*
 * Exports message tables with ExportTextMessages and compares the template text, which goes to
 * standard output when the path is empty and to a file otherwise. The second argument is a bit
 * mask of message kinds, among them 1 for terms, 4 for enumerated messages and 8 for errors; the
 * result is the number of rows written. The message language and the loaded term rows are shared
 * by the whole process, so expected counts may depend on which tests ran before.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "tests/support/killed_midway.h"

using namespace Zervacube;

namespace {

// Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
    ++n;
  return n;
}

// ExportTextMessages to standard output: (result, text written).
std::pair<int, std::string> export_to_stdout(const char* name, unsigned kinds) {
  ::testing::internal::CaptureStdout();
  // The export must run between the start of the capture and GetCapturedStdout, which ends it;
  // hence the result is kept in a variable first.
  const int written = ExportTextMessages(name, kinds, "");
  return {written, ::testing::internal::GetCapturedStdout()};
}

// The part written before any message, whatever kinds are asked for. The LANGUAGE line follows the
// current message language, so this text fits only while that is EN.
const char kHead[] =
    "# -*- coding: latin-1 -*-\n"
    "# Translation of messages for ZervaCube project.\n"
    "# Copyright (C) 2004 Brenmoor Lab\n"
    "#\n"
    "\n"
    "PROJECT.DIRECTORY = \"ZervaCube\"\n"
    "PROJECT.ORGANIZATION = \"Brenmoor Lab\"\n"
    "PROJECT.LANGUAGE = \"EN\"\n"
    "\n";

}  // namespace

TEST_F(CatalogueTest, TemplateOfErrorMessages) {
  auto [written, text] = export_to_stdout("ZervaCube", 8);
  EXPECT_EQ(written, 161);
  ASSERT_TRUE(text.starts_with(
      std::string(kHead) +
      "\n#\n# Error messages\n#\n"
      "ID.ERR_INTERNAL=\"Internal error: '%s'\\nPlease report to component's support.\"\n"
      "ID.ERR_ARG_NULL=\"NULL argument passed to a method.\"\n"))
      << text.substr(0, 600);
  // The leading line break ties each hit to the start of a line, so the count can be compared with
  // the returned number of rows.
  EXPECT_EQ(count_of(text, "\nID."), 161);
  EXPECT_EQ(count_of(text, "# Error messages"), 1);
  EXPECT_EQ(count_of(text, "ERR_LOC_"), 0);  // internal rows

  // A mask of 0 selects no kind: the head is still written, but no section header and no row.
  std::tie(written, text) = export_to_stdout("ZervaCube", 0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(text, kHead);
}

TEST_F(CatalogueTest, TemplateOfAllKindsInTheCurrentLanguage) {
  SetMessageLanguage("PT");  // an empty pack: English texts, no rows added
  // The 21 terms of the table, plus the form terms that packs loaded earlier in
  // this process added at the end of the table (they get a second header).
  int term_rows = 0;
  // The table has no stored length; a row with a null Name ends it.
  for (const TZervaMessageData* row = GetTextMessages("ZervaCube"); row->Name; ++row)
    term_rows += (row->Flags & TZervaMessageData::kTerm) ? 1 : 0;
  ASSERT_TRUE(term_rows == 21 || term_rows == 50) << term_rows;

  auto [written, text] = export_to_stdout("ZervaCube", 15);
  // The table gives 161 error rows and 34 enumerated ones, so a table of 21 terms makes 21 + 161 +
  // 34 = 216, and one of 50 terms makes 245.
  EXPECT_EQ(written, term_rows + 161 + 34);  // 216 in a fresh process
  EXPECT_NE(text.find("PROJECT.LANGUAGE = \"PT\"\n"), std::string::npos);
  const std::size_t terms = text.find("# Terms"), errors = text.find("# Error messages"),
                    enumerated = text.find("# Enumerated messages");
  EXPECT_TRUE(terms < errors && errors < enumerated) << text.substr(0, 400);
  // One header for each run of rows of a kind: terms, errors, enumerated. Terms added at the end
  // form a fourth run. The lone "#" line of the head is followed by an empty line, so it does not
  // match.
  EXPECT_EQ(count_of(text, "\n#\n# "), term_rows == 21 ? 3 : 4);
  EXPECT_NE(text.find("TERM[\"&Open\"]=\"&Open\"\n"), std::string::npos);

  // The German pack brings in the form terms, so from here on there are 50 terms whichever tests
  // ran earlier. The mask 5 is 1 + 4, terms and enumerated messages, which makes 84 rows.
  SetMessageLanguage("DE");
  std::tie(written, text) = export_to_stdout("ZervaCube", 5);
  EXPECT_EQ(written, 50 + 34);
  EXPECT_NE(text.find("TERM[\"&Open\"]=\"&Öffnen\"\n"), std::string::npos);
  EXPECT_NE(text.find("ID.TXT_G_DIM_TOTAL=\"Gesamt\"\n"), std::string::npos);

  std::tie(written, text) = export_to_stdout("NoSuchDirectory", 15);
  EXPECT_EQ(written, 0);
}

TEST_F(CatalogueTest, TemplateEscapesControlCharactersAndBackslashes) {
  static const TZervaMessageData table[] = {
      {0, TZervaMessageData::kTerm, "a\\b", "a\\b", nullptr},
      {0, 0, "F.L.Caption", "tab\there \"q\" \x01\x07\x0B\x0E\x19\x1A\x7F\r", nullptr},
      {0, 0, "F.L.Hint", nullptr, nullptr},
      {8001, TZervaMessageData::kInternal, "TXT_HIDDEN", "x", nullptr},
      {8002, 0, "ERR_X", "line\nbreak", nullptr},
      {8003, 0, "TXT_X", "y", nullptr},
      {8004, 0, "ERR_Y", "z", nullptr},
      {-1, 0, nullptr, nullptr, nullptr},
  };
  TextMessagesRegistrator registration("Escapes", table, nullptr);
  auto [written, text] = export_to_stdout("Escapes", 15);
  // Seven rows stand before the end mark; the one flagged kInternal is left out.
  EXPECT_EQ(written, 6);
  const std::size_t body = text.find("\n#\n# Terms");
  ASSERT_NE(body, std::string::npos);
  // Rows keep their table order, and a header is written whenever the kind changes, so ERR_Y after
  // TXT_X gets a second "Error messages" header. A row with number 0 and no term flag counts as
  // context-specified, and a null text is written as an empty one. Hex escapes carry no leading
  // zero: 0x01 becomes \x1, while 0x07 has the short form \a.
  EXPECT_EQ(text.substr(body),
            "\n#\n# Terms\n#\n"
            "TERM[\"a\\\\b\"]=\"a\\\\b\"\n"
            "\n#\n# Context-specified messages\n#\n"
            "CONTEXT[\"F.L.Caption\"]=\"tab\there \"q\" \\x1\\a\\xB\\xE\\x19\x1A\\x7F\r\"\n"
            "CONTEXT[\"F.L.Hint\"]=\"\"\n"
            "\n#\n# Error messages\n#\n"
            "ID.ERR_X=\"line\\nbreak\"\n"
            "\n#\n# Enumerated messages\n#\n"
            "ID.TXT_X=\"y\"\n"
            "\n#\n# Error messages\n#\n"
            "ID.ERR_Y=\"z\"\n");
}

TEST_F(CatalogueTest, TemplateToAFile) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/zerva-template-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/errors.txt";
  {
    // The inner block closes the stream, so the earlier content is on disk before the export
    // starts.
    std::ofstream old(path);
    old << "previous";
  }
  EXPECT_EQ(ExportTextMessages("ZervaCube", 4, path.c_str()), 34);
  std::stringstream written;
  written << std::ifstream(path).rdbuf();
  // The 34 rows reported above split into 28 TXT_ and 6 DT_ names.
  EXPECT_EQ(count_of(written.str(), "\nID.TXT_"), 28);
  EXPECT_EQ(count_of(written.str(), "\nID.DT_"), 6);

  // A folder that does not exist: nothing written, the result is 0.
  EXPECT_EQ(ExportTextMessages("ZervaCube", 4, (std::string(dir) + "/missing/x.txt").c_str()), 0);

  // Killed midway, it leaves the earlier file and nothing of its own.
  EXPECT_TRUE(
      test_support::killed_midway(100, [&] { ExportTextMessages("ZervaCube", 4, path.c_str()); }));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename());
  // The listing would also show a temporary file left behind by the killed export.
  EXPECT_EQ(names, std::vector<std::string>{"errors.txt"});
  std::stringstream kept;
  kept << std::ifstream(path).rdbuf();
  // Both exports use the same mask and language, so equal text means that the file is whole and
  // not cut short.
  EXPECT_EQ(kept.str(), written.str());
  // The file has to go first, since rmdir removes only an empty folder.
  unlink(path.c_str());
  rmdir(dir);
}
