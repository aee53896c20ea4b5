/*
 * Drives a cube's text import and export through temporary files and compares the cube's records
 * before and after. Tests write their input with file(), import it, and then look at records(), at
 * the error raised or at the raw bytes of an export. A cube with one text dimension and one base
 * fact serves the detailed cases, and the sales cube covers several columns and a date split. The
 * last test calls the header splitter and the field quoting directly, without a cube.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "components/cube/cube_text.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_exceptions.h"
#include "tests/components/cube/cube_fixture.h"
#include "tests/components/cube/sales_fixture.h"

namespace cube_test {
namespace {

class CubeTextTest : public SalesCube {
 protected:
  void TearDown() override {
    for (const std::string& p : paths_) std::remove(p.c_str());
  }
  // A new file holding text, named apart from those of tests running beside this one.
  std::string file(const std::string& text) {
    // The process id separates parallel runs and paths_.size() separates the files of one test, so
    // each path must be pushed before the next call: the first file ends in _0.csv, the second in
    // _1.csv.
    std::string path = ::testing::TempDir() + "cube_text_" + std::to_string(::getpid()) + "_" +
                       std::to_string(paths_.size()) + ".csv";
    // Binary mode keeps \r\n and \n exactly as the test gives them. The temporary stream closes at
    // the end of this statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    paths_.push_back(path);
    return path;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // A cube with the text dimension A and the base fact V.
  void text_cube() {
    // Clearing first drops the fields set up earlier, so the cube expects exactly the columns A
    // and V, in that order.
    cube->get_dims()->Clear();
    cube->get_basefacts()->Clear();
    cube->get_dims()->Add("A", oft_String);
    cube->get_basefacts()->Add("V", dsa_SUM);
  }
  // Gives the message of the Exception f raises, or an empty text if it raises none, so a search
  // for an expected phrase then fails. Exceptions of other types pass through.
  std::string error_text(const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message;
    }
    return "";
  }

  std::vector<std::string> paths_;
};

TEST_F(CubeTextTest, ImportReadsHeaderOrderQuotesBlankLinesAndTrailingSeparator) {
  text_cube();
  // Type 1 takes the first line as the header, so V;A puts the number first. Doubled quotes give
  // x"y, the empty line and the one of blanks are skipped, the separator after plain adds no third
  // field, and text after a closing quote is dropped.
  cube->ImportData(file("V;A\r\n1.5;\"x\"\"y\"\r\n\r\n  \t\n2;plain;\n3;\"q\"ignored\n"), 1);
  ASSERT_TRUE(cube->get_active());
  EXPECT_EQ(records(cube.get()), (std::vector<std::string>{"plain | 2", "q | 3", "x\"y | 1.5"}));

  // Type 0 reads no header, so the columns follow the cube's fields. The cube is still active
  // here, and the import replaces its records.
  cube->ImportData(file("a b;7\n"), 0);
  EXPECT_EQ(records(cube.get()), (std::vector<std::string>{"a b | 7"}));
}

TEST_F(CubeTextTest, ImportErrors) {
  text_cube();
  struct Case {
    const char* text;
    unsigned type;
    int error;
    const char* names;  // what the message names
  };
  // Header faults need type 1 and give error 79; faults in a data line give 87, and the message
  // names the line.
  const Case cases[] = {
      {"A;V;W\nx;1;2\n", 1, 79, "Column 'W' of the header names no field of the cube."},
      {"A\nx\n", 1, 79, "The header has no column for field 'V'."},
      {"x\n", 0, 87, "line 1"},             // too few fields
      {"x;1;2\n", 0, 87, "line 1"},         // too many
      {"x;12abc\n", 0, 87, "line 1"},       // not a number
      {"\"x;1\ny;2\n", 0, 87, "line 1"},    // a quote never closed
  };
  // One import yields the error code and another the message, each from a new file. The import
  // after << runs only when the check fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(error_of([&] { cube->ImportData(file(c.text), c.type); }), c.error);
    EXPECT_NE(error_text([&] { cube->ImportData(file(c.text), c.type); }).find(c.names), std::string::npos)
        << error_text([&] { cube->ImportData(file(c.text), c.type); });
    EXPECT_FALSE(cube->get_active());
  }
  // The message names the line, counted as in the file.
  EXPECT_NE(error_text([&] { cube->ImportData(file("A;V\nx;1\n\ny;oops\n"), 1); }).find("line 4"),
            std::string::npos);
  // A failing read leaves an active cube as it was.
  cube->ImportData(file("x;1\n"), 0);
  EXPECT_NE(error_of([&] { cube->ImportData(file("x\n"), 0); }), 0);
  EXPECT_TRUE(cube->get_active());
  // A missing file is a clear file error.
  const std::string missing = ::testing::TempDir() + "no_such_file.csv";
  EXPECT_EQ(error_of([&] { cube->ImportData(missing, 0); }), 87);
  // Code 87 also stands for a bad line, so the message is what tells the two apart. Its tail is
  // the system's own text for a missing file.
  EXPECT_EQ(error_text([&] { cube->ImportData(missing, 0); }),
            "Cannot open file \"" + missing + "\". No such file or directory");
}

// A cube without a dimension, never given one or with all deleted, has
// nothing to import into: the user is told so, and the cube is left as it was.
TEST_F(CubeTextTest, ImportIntoACubeWithoutDimensionsSaysSo) {
  // One number is a complete line for a cube that has only the fact V, so the refusal comes from
  // the missing dimension and not from the field count.
  const std::string data = file("1\n");
  auto refused = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_THROW(cube->ImportData(data, 0), EOLAPStateError);
    EXPECT_EQ(error_of([&] { cube->ImportData(data, 0); }), 63);
    EXPECT_EQ(error_text([&] { cube->ImportData(data, 0); }), "There are no dimensions defined in the cube.");
    EXPECT_FALSE(cube->get_active());
  };
  cube->get_dims()->Clear();
  cube->get_basefacts()->Clear();
  cube->get_basefacts()->Add("V", dsa_SUM);
  refused("none defined");

  text_cube();
  cube->get_dims()->Add("B", oft_String);
  cube->ImportData(file("x;y;1\n"), 0);
  ASSERT_TRUE(cube->get_active());
  while (cube->get_dims()->Count() > 0) cube->get_dims()->Delete(0);
  // The cube was active when its dimensions were deleted; after the refused imports it must be
  // inactive.
  refused("all deleted");
}

TEST_F(CubeTextTest, ExportRoundTripsAwkwardTextsAndNumbers) {
  text_cube();
  // The texts hold a separator, leading quotes, a line break and nothing at all; the numbers need
  // an exponent or up to 18 digits. The quoted line break makes seven lines into a header and five
  // records.
  const std::string awkward =
      "A;V\n\"semi;colon\";0.1\n\"\"\"quoted\";1e-20\n\"two\nlines\";123456789012345678\n\"\";-2."
      "5\nplain;0.30000000000000004\n";
  cube->ImportData(file(awkward), 1);
  const std::vector<std::string> before = records(cube.get());
  ASSERT_EQ(before.size(), 5u);

  // Creating the file empty registers its path for removal; the export then overwrites it.
  const std::string out = file("");
  cube->ExportData(out, 1);
  const std::string text = read(out);
  EXPECT_EQ(text.substr(0, 5), "A;V\r\n");
  // The digits matter: 0.30000000000000004 written shorter would read back as 0.3, a different
  // double.
  EXPECT_NE(text.find("1e-20"), std::string::npos);
  EXPECT_NE(text.find("0.30000000000000004"), std::string::npos);

  cube->set_active(false);
  cube->ImportData(out, 1);
  EXPECT_EQ(records(cube.get()), before);

  // Without a header the columns follow the cube's fields.
  cube->ExportData(out, 0);
  cube->ImportData(out, 0);
  EXPECT_EQ(records(cube.get()), before);
}

TEST_F(CubeTextTest, ExportOfTheSalesCubeReadsBack) {
  cube->set_datasource(source.get());
  cube->get_dims()->Add("Year", oft_None, "Date", mt_y_split);
  cube->set_active(true);
  const std::vector<std::string> before = records(cube.get());
  const std::string out = file("");
  cube->ExportData(out, 1);
  // The 38 characters are 35 of header, two of line end and the first letter of a record. Year has
  // no column, since its values are split from Date.
  EXPECT_EQ(read(out).substr(0, 38), "Region;Product;Date;Quantity;Amount\r\nN");
  cube->set_active(false);
  cube->ImportData(out, 1);
  EXPECT_EQ(records(cube.get()), before);
}

TEST_F(CubeTextTest, ExportArgumentsAndFieldNames) {
  text_cube();
  const std::string out = file("keep");
  // The cube has fields but was never opened, and an export needs an active cube.
  EXPECT_EQ(error_of([&] { cube->ExportData(out, 1); }), 64);
  cube->ImportData(file("x;1\n"), 0);
  EXPECT_EQ(error_text([&] { cube->ExportData(out, 2); }),
            "Invalid value '2' of parameter 'ExportType' in method ExportData.");
  EXPECT_EQ(read(out), "keep") << "a refused export leaves the file";

  // Field names in the header read back only where they equal source names.
  cube->set_active(false);
  cube->get_dims()->Items(0)->set_sourcename("A");
  cube->get_dims()->Items(0)->set_name("Letter");
  cube->ImportData(file("x;1\n"), 0);
  // Adding 0x10000 to the header's 1 writes field names instead of source names, so the column of
  // source A is headed Letter. The import looks for A and fails with 79.
  cube->ExportData(out, 0x10001);
  EXPECT_EQ(read(out).substr(0, 10), "Letter;V\r\n");
  EXPECT_EQ(error_of([&] { cube->ImportData(out, 1); }), 79);
}

TEST(CubeTextFormat, HeaderSplittingAndQuoting) {
  using cube_text::split_header;
  // The quoted part keeps its separator and loses the x after it. The result holds neither the
  // second a, nor the empty name, nor the d that follows them.
  EXPECT_EQ(split_header("a;\"b;c\"x;a;;d"), (std::vector<AnsiString>{"a", "b;c"}));
  std::string many;
  for (int i = 0; i < 400; ++i) many += "n" + std::to_string(i) + ";";
  // A long header is cut: 382 of 400 names come back. The first 382 with their separators take
  // 10*3 + 90*4 + 282*5 = 1800 characters.
  EXPECT_EQ(split_header(many).size(), 382u);
  // Quotes are added only where reading back needs them: for a separator, a leading quote, a line
  // break or an empty text. Inner quotes are doubled.
  EXPECT_EQ(cube_text::quote_field("plain text"), "plain text");
  EXPECT_EQ(cube_text::quote_field("a;b"), "\"a;b\"");
  EXPECT_EQ(cube_text::quote_field("\"x"), "\"\"\"x\"");
  EXPECT_EQ(cube_text::quote_field(""), "\"\"");
  EXPECT_EQ(cube_text::quote_field("a\nb"), "\"a\nb\"");
}

}  // namespace
}  // namespace cube_test
