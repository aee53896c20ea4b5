// Converting the metadata of old micro cubes: each known kind of record, the
// names given to unnamed objects, dropped views, and the two errors.
#include "storage/meta/old_meta_converter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "components/foundation/zerva_exceptions.h"
#include "platform/classes/object_text.h"
#include "platform/classes/writer.h"
#include "storage/meta/zerva_micro_cube.h"
#include "tests/platform/classes/writer_bytes.h"

using namespace Zervacube;

namespace {

using writer_bytes::bytes_of;

// One object of an old metadata stream as the tests describe it. The blob is kept as raw bytes, so
// a test can hand the converter a well-formed property blob, a truncated one or plain garbage
// without changing the record layout around it.
struct record_t {
  std::string class_name;
  std::string name;
  std::string blob;
  std::vector<record_t> children;
};

// Writes a record and then its children depth first, in the order the converter has to read: class
// name, name, blob size, blob bytes, child count, children. Sizes and counts come from the record
// itself, so a tree written here is consistent on the outside even when a blob is not.
void put(TWriter& w, const record_t& r, int version) {
  w.WriteString(r.class_name);
  // Records of version 1000 carry no name. A name set in the record_t is then dropped silently,
  // and the version passed here must match the one given to convert().
  if (version > 1000) w.WriteString(r.name);
  w.WriteInteger(static_cast<int64_t>(r.blob.size()));
  w.Write(r.blob.data(), static_cast<int64_t>(r.blob.size()));
  w.WriteInteger(static_cast<int64_t>(r.children.size()));
  for (const record_t& child : r.children) put(w, child, version);
}

// The converted text form, with every generated number replaced by "#".
std::string convert_text(const record_t& top, int version) {
  // Runs the full path: record tree to old bytes, old bytes through the converter, binary result
  // to text. Errors of the converter are not caught here, so a test can wrap the call in its own
  // try block.
  const std::string old = bytes_of([&](TWriter& w) { put(w, top, version); });
  TMemoryStream source;
  source.WriteBuffer(old.data(), static_cast<int64_t>(old.size()));
  // Writing leaves the position at the end, so without the rewind the converter would find no
  // data.
  source.SetPosition(0);
  TMetaDataConverter converter;
  converter.convert(&source, version);
  // The converter hands out its result already rewound; the conversion to text below reads from
  // the current position and relies on that.
  EXPECT_EQ(converter.output()->Position(), 0);
  TMemoryStream text;
  ObjectBinaryToText(converter.output(), &text);
  std::string result(static_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
  // Line ends must be reduced first: the expected texts use a bare "\n", and so does one
  // alternative of the pattern on the next line.
  result = std::regex_replace(result, std::regex("\r\n"), "\n");
  // Digits are replaced when a letter or underscore precedes them and ":", " end" or a line end
  // follows. "ZervaCube12: TZervaCube" becomes "ZervaCube#: TZervaCube", while "Tag = 7" stays,
  // because a space stands before the 7. A name given by a test must therefore not end in a digit
  // if it is to be compared literally.
  return std::regex_replace(result, std::regex("([A-Za-z_])[0-9]+(:| end|\n)"), "$1#$2");
}

// A blob: its version, then property lists written by lists.
std::string blob(int version, const std::function<void(TWriter&)>& lists) {
  // The result has no length of its own; put() adds the size when it writes the record. The
  // version in a blob is independent of the stream version, and the tests combine the two freely.
  return bytes_of([&](TWriter& w) {
    w.WriteInteger(version);
    lists(w);
  });
}

// The smallest useful property list: one name with its value, closed by the end marker. Names go
// through WriteStr and string values through WriteString; mixing them up would give bytes of a
// different layout.
void plain_list(TWriter& w) {
  w.WriteStr("Tag");
  w.WriteInteger(7);
  w.WriteListEnd();
}

// The two unnamed outer objects that enclose a converted tree. The first object taken from the old
// data is therefore indented by four spaces, and kRootEnd closes both levels.
const char* const kRoot = "object TMetaDataObject\n  object TZervaMicroCube\n";
const char* const kRootEnd = "  end\nend\n";

}  // namespace

// With no names in the stream, a name is made from the class name without its leading T and a
// number, as in ZervaCube# and ZervaSlice#. The slice must end up inside the cube's block, which
// shows that nesting is kept.
TEST(OldMetaConverter, Version1000CubeAndSliceGetGeneratedNames) {
  const record_t top{"TZervaCube", "", blob(1000, plain_list), {{"TZervaSlice", "", blob(1000, plain_list), {}}}};
  const std::string text = convert_text(top, 1000);
  EXPECT_EQ(text, std::string(kRoot) +
                      "    object ZervaCube#: TZervaCube\n"
                      "      Tag = 7\n"
                      "      object ZervaSlice#: TZervaSlice\n"
                      "        Tag = 7\n"
                      "      end\n"
                      "    end\n" +
                      kRootEnd);
}

// The view record vanishes and its child moves up one level, so the grid appears directly under
// the cube. The second view, which has neither blob nor children, leaves no trace at all.
TEST(OldMetaConverter, Version1001KeepsNamesDropsViewsAndPrefixesGridViewProperties) {
  // A grid blob holds two lists in a row: the grid's own properties and then those of its view.
  // The second list comes out on the same object with "View." before the name, so Caption turns
  // into View.Caption while Width keeps its name.
  const std::string grid = blob(1, [](TWriter& w) {
    w.WriteStr("Width");
    w.WriteInteger(300);
    w.WriteListEnd();
    w.WriteStr("Caption");
    w.WriteString("Sales");
    w.WriteListEnd();
  });
  // The view's blob is two arbitrary bytes and not a property list. The conversion must still get
  // past it to reach the grid that follows.
  const record_t top{"TZervaCube", "Cube", blob(1000, plain_list),
                     {{"TZervaView", "View", "\x02\x01", {{"TZervaGrid", "Grid", grid, {}}}},
                      {"TZervaView", "__empty__", "", {}}}};
  EXPECT_EQ(convert_text(top, 1001), std::string(kRoot) +
                                         "    object Cube: TZervaCube\n"
                                         "      Tag = 7\n"
                                         "      object Grid: TZervaGrid\n"
                                         "        Width = 300\n"
                                         "        View.Caption = 'Sales'\n"
                                         "      end\n"
                                         "    end\n" +
                                         kRootEnd);
}

// The property lists of both blobs are left empty, so what appears in the output can come only
// from the data behind the lists.
TEST(OldMetaConverter, CubeAndSliceBlobsOfLaterVersions) {
  // A cube of version 2003: its calculation context becomes
  // "CalculateContext"; the trailing integer is dropped.
  const std::string cube = blob(2003, [](TWriter& w) {
    w.WriteListEnd();
    // The string after the property list is a tag announcing a context. The context follows as a
    // list of strings in which "#" opens a section and the next string is an entry of it.
    w.WriteString("CalcContext");
    w.WriteListBegin();
    w.WriteString("#");
    w.WriteString("Rate = 1.5");
    w.WriteListEnd();
    w.WriteInteger(99);
  });
  // A slice of version 1001: B = 3 and two bytes of filter data.
  const std::string slice = blob(1001, [](TWriter& w) {
    w.WriteListEnd();
    w.WriteInteger(3);
    w.WriteInteger(2);
    w.Write("\x01\x02", 2);
  });
  const std::string text = convert_text({"TZervaCube", "C", cube, {{"TZervaSlice", "S", slice, {}}}}, 1001);
  // The class line is directly followed by CalculateContext, so the empty property list must have
  // added nothing in between.
  EXPECT_NE(text.find("    object C: TZervaCube\n      CalculateContext = (\n"), std::string::npos) << text;
  EXPECT_NE(text.find("'Rate = 1.5')\n"), std::string::npos) << text;
  // The output joins the integer and the filter bytes in one binary value: 01 02 at the end are
  // the two bytes written last, and the 03 before them is B.
  EXPECT_NE(text.find("      object S: TZervaSlice\n        OldFilterData = {\n          02030102}\n      end\n"),
            std::string::npos)
      << text;
}

TEST(OldMetaConverter, ChartBlobs) {
  // Version 1999 writes nothing; its children stay.
  const record_t old_chart{"TZervaChart", "Chart", blob(1999, plain_list), {{"TZervaSlice", "S", blob(1, plain_list), {}}}};
  EXPECT_EQ(convert_text(old_chart, 1001), std::string(kRoot) +
                                               "    object S: TZervaSlice\n"
                                               "      Tag = 7\n"
                                               "    end\n" +
                                               kRootEnd);

  // Version 2000: the view client holding the chart and its series; only
  // the first occurrence of a renamed property changes.
  const std::string series = bytes_of([](TWriter& w) {
    w.WriteString("TLineSeries");
    w.WriteString("Series1");
    w.WriteStr("Title");
    w.WriteString("s");
    w.WriteListEnd();
  });
  // After the version come the first property list, the name of the source series, the size and
  // bytes of the series, and two more lists. The first two lists end up on the view client and the
  // last on the chart inside it.
  const std::string chart = blob(2000, [&](TWriter& w) {
    w.WriteStr("HorizontalAxis");
    w.WriteInteger(1);
    // The same property twice shows the limit of the renaming: the first value, 1, is written as
    // OldHorizonAxis, while the second, 2, keeps the name HorizontalAxis.
    w.WriteStr("HorizontalAxis");
    w.WriteInteger(2);
    w.WriteListEnd();
    // This fixed name is replaced by a generated one in both places where it matters, SrcSeries of
    // the client and the name of the series object. The stored name Series1 is not used.
    w.WriteString("Zerva_Chart_Generated_Series");
    w.WriteInteger(static_cast<int64_t>(series.size()));
    w.Write(series.data(), static_cast<int64_t>(series.size()));
    w.WriteStr("VerticalAxis");
    w.WriteInteger(3);
    w.WriteListEnd();
    w.WriteStr("DepthAxis");
    w.WriteInteger(4);
    w.WriteListEnd();
  });
  // TZervaChartBuilder is treated as a chart too and comes out under the class name TZervaChart.
  // The slice below it becomes a child of the client, next to the chart and not inside it.
  const std::string text =
      convert_text({"TZervaChartBuilder", "Chart", chart, {{"TZervaSlice", "S", blob(1, plain_list), {}}}}, 1001);
  EXPECT_EQ(text, std::string(kRoot) +
                      "    object ZervaViewChartClient#: TZervaViewChartClient\n"
                      "      OldHorizonAxis = 1\n"
                      "      HorizontalAxis = 2\n"
                      "      Old_VertAxis = 3\n"
                      "      SrcSeries = GENERATED_SERIES_#\n"
                      "      object Chart: TZervaChart\n"
                      "        Bad__Prop = 4\n"
                      "        object GENERATED_SERIES_#: TLineSeries\n"
                      "          Title = 's'\n"
                      "        end\n"
                      "      end\n"
                      "      object S: TZervaSlice\n"
                      "        Tag = 7\n"
                      "      end\n"
                      "    end\n" +
                      kRootEnd);
}

// Comparing texts does not prove that the result can be read, so here the converter's output goes
// straight into a container. Both stream versions run, one with generated names and one with
// stored names.
TEST(OldMetaConverter, ConvertedTreesLoadIntoAContainer) {
  for (const int version : {1000, 1001}) {
    const record_t top{"TZervaCube", version > 1000 ? "Sales" : "", blob(version, [version](TWriter& w) {
                         w.WriteStr("PreGrouping");
                         w.WriteBoolean(false);
                         w.WriteListEnd();
                         if (version > 1000) w.WriteString("none");  // a tag other than "CalcContext"
                       }),
                       {{"TZervaSlice", version > 1000 ? "Regions" : "", blob(version, [](TWriter& w) {
                           w.WriteListEnd();
                           // For version 1000 this integer stays unread at the end of the blob.
                           // That must not disturb the records behind it, since the blob's size
                           // tells where the next field starts.
                           w.WriteInteger(0);  // no filter data (read above 1000 only)
                         }),
                         {}}}};
    const std::string old = bytes_of([&](TWriter& w) { put(w, top, version); });
    TMemoryStream source;
    source.WriteBuffer(old.data(), static_cast<int64_t>(old.size()));
    source.SetPosition(0);
    TMetaDataConverter converter;
    converter.convert(&source, version);
    // The container reads from a stream the converter still holds, so the converter has to live
    // until LoadMetaData returns.
    TZervaMicroCube container(nullptr);
    container.LoadMetaData(converter.output());
    TZervaCube* cube = container.cube();
    ASSERT_NE(cube, nullptr) << version;
    EXPECT_FALSE(cube->get_pregrouping());
    ASSERT_EQ(cube->get_children()->Count(), 1) << version;
    const AnsiString slice_name = cube->get_child_node(0)->Name();
    if (version > 1000) {
      EXPECT_EQ(cube->Name(), "Sales");
      EXPECT_EQ(slice_name, "Regions");
    } else {
      // The digits are not fixed, so the names are matched by pattern: the class name without T,
      // then at least one digit.
      EXPECT_TRUE(std::regex_match(std::string(cube->Name()), std::regex("ZervaCube[0-9]+"))) << cube->Name();
      EXPECT_TRUE(std::regex_match(std::string(slice_name), std::regex("ZervaSlice[0-9]+"))) << slice_name;
    }
  }
}

// Two error codes are told apart: 161 for a record of an unknown class, whose name must appear in
// the message, and 163 for data that ends too early.
TEST(OldMetaConverter, UnknownClassAndShortDataStopTheConversion) {
  try {
    convert_text({"TZervaCube", "C", blob(1, plain_list), {{"TMystery", "M", "\x08", {}}}}, 1001);
    FAIL() << "no error";
  } catch (EOLAPCubeRead& e) {
    EXPECT_EQ(e.ErrorCode, 161);
    EXPECT_NE(e.Message.find("'TMystery'"), std::string::npos) << e.Message;
  }

  // The list lacks its end marker, so a reader looking for the next property runs out of bytes.
  const std::string cut = blob(1, [](TWriter& w) {
    w.WriteStr("Tag");
    w.WriteString("never ends");
  });
  // Three degrees of truncation: a list without an end, the first five bytes of it, and a single
  // byte that cannot hold a version and a list.
  for (const std::string& b : {cut, cut.substr(0, 5), std::string("\x02")}) {
    TMetaDataConverter converter;
    try {
      convert_text({"TZervaCube", "C", b, {}}, 1001);
      FAIL() << "no error";
    } catch (EOLAPCubeRead& e) {
      EXPECT_EQ(e.ErrorCode, 163);
    }
  }

  // A record tree that claims more children than it holds, or nests
  // without end, is cut short as well.
  const std::string lying = bytes_of([](TWriter& w) {
    w.WriteString("TZervaView");
    w.WriteInteger(0);
    w.WriteInteger(1000000000);
  });
  std::string deep;
  // Each of the 100000 records claims exactly one child, so the next record is nested in it. A
  // reader that recursed without a limit could exhaust the stack long before the data runs out.
  for (int i = 0; i < 100000; ++i) deep += bytes_of([](TWriter& w) {
    w.WriteString("TZervaView");
    w.WriteInteger(0);
    w.WriteInteger(1);
  });
  for (const std::string& old : {lying, deep}) {
    TMemoryStream source;
    source.WriteBuffer(old.data(), static_cast<int64_t>(old.size()));
    source.SetPosition(0);
    TMetaDataConverter converter;
    try {
      converter.convert(&source, 1000);
      FAIL() << "no error";
    } catch (EOLAPCubeRead& e) {
      EXPECT_EQ(e.ErrorCode, 163);
      // A failed conversion leaves no partial output behind.
      EXPECT_EQ(converter.output(), nullptr);
    }
  }
}

TEST(OldMetaConverter, DamagedTreesFailCleanly) {
  // Every record kind, then single bytes changed at random: the conversion
  // either succeeds or raises a library or read error, never more.
  const std::string series = bytes_of([](TWriter& w) {
    w.WriteString("TLineSeries");
    w.WriteString("S");
    w.WriteListEnd();
  });
  // The shortest chart blob of this version with a series in it: all of its property lists are
  // empty, but each field that carries a size or a tag is present and can be hit by a changed
  // byte.
  const std::string chart = blob(2000, [&](TWriter& w) {
    w.WriteListEnd();
    w.WriteString("s1");
    w.WriteInteger(static_cast<int64_t>(series.size()));
    w.Write(series.data(), static_cast<int64_t>(series.size()));
    w.WriteListEnd();
    w.WriteListEnd();
  });
  const std::string slice = blob(1001, [](TWriter& w) {
    plain_list(w);
    w.WriteInteger(1);
    w.WriteInteger(2);
    w.Write("ab", 2);
  });
  const record_t top{"TZervaCube", "C", blob(2003, [](TWriter& w) {
                       plain_list(w);
                       w.WriteString("CalcContext");
                       w.WriteListBegin();
                       w.WriteString("#");
                       w.WriteString("Rate = 1.5");
                       w.WriteListEnd();
                       w.WriteInteger(0);
                     }),
                     {{"TZervaSlice", "S", slice, {{"TZervaChart", "Ch", chart, {}}}},
                      {"TZervaView", "V", "\x01", {{"TZervaGrid", "G", blob(1, [](TWriter& w) {
                                                        plain_list(w);
                                                        plain_list(w);
                                                      }),
                                                   {}}}}}};
  const std::string good = bytes_of([&](TWriter& w) { put(w, top, 1001); });
  // A fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 random(20261214);
  int converted = 0;
  for (int round = 0; round < 1000; ++round) {
    std::string damaged = good;
    // Up to three bytes change per round: the same place may be drawn twice, and the new value may
    // equal the old one. Sizes, counts and text are hit alike.
    for (int k = 0; k < 3; ++k)
      damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
    TMemoryStream source;
    source.WriteBuffer(damaged.data(), static_cast<int64_t>(damaged.size()));
    source.SetPosition(0);
    TMetaDataConverter converter;
    try {
      converter.convert(&source, 1001);
      ++converted;
    } catch (const Exception&) {
    }
  }
  // At least one damaged tree must still convert. Otherwise the loop could pass merely because
  // each conversion fails at the start.
  EXPECT_GT(converted, 0);
}

TEST(OldMetaConverter, AConversionStoppedByAnUnknownClassOrABadContextKeepsNoOutput) {
  // The context list starts with an ordinary string where a "#" should open a section, which gives
  // error 148. The blob is complete otherwise, so the failure comes late, after the properties
  // have been read.
  const std::string bad_context = blob(2001, [](TWriter& w) {
    plain_list(w);
    w.WriteString("CalcContext");
    w.WriteListBegin();
    w.WriteString("no section");
    w.WriteListEnd();
  });
  const struct {
    record_t top;
    int code;
  } cases[] = {{{"TZervaCube", "C", blob(1, plain_list), {{"TMystery", "M", "\x08", {}}}}, 161},
               {{"TZervaCube", "C", bad_context, {}}, 148}};
  for (const auto& c : cases) {
    const std::string old = bytes_of([&](TWriter& w) { put(w, c.top, 1001); });
    TMemoryStream source;
    source.WriteBuffer(old.data(), static_cast<int64_t>(old.size()));
    source.SetPosition(0);
    TMetaDataConverter converter;
    try {
      converter.convert(&source, 1001);
      // ADD_FAILURE does not leave the test, so the output checks below and the second case still
      // run.
      ADD_FAILURE() << "no error for " << c.code;
    } catch (const EOLAPCubeRead& e) {
      EXPECT_EQ(e.ErrorCode, c.code);
    }
    // Both ways to the result must be empty after an error: looking at it with output() and taking
    // it over with take().
    EXPECT_EQ(converter.output(), nullptr) << c.code;
    EXPECT_EQ(converter.take(), nullptr) << c.code;
  }
}
