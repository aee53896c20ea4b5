/*
 * Checks the CSV writer and reader against exact text and exact stored values. The export tests
 * load in-memory records into a Dataset, build a DataCube from it and compare what reaches the
 * stream with ';' as the separator. The import tests feed text to import_csv and read the target
 * back as strings. For a Dataset target the same text is also sent through a record-by-record
 * adapter, and both results must agree. The round-trip tests join the two directions: an exported
 * cube, imported and grouped again, must export the same text.
 */
#include "engine/csv/csv.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/grouping/data_cube.h"
#include "engine/data/dataset.h"
#include "../engine_test_util.h"
#include "support/olap_exception.h"

namespace {

using namespace KVOLAP;
using namespace ovt;
using engine_test::cube_rows;
using engine_test::make_type;
using engine_test::MemoryDataSet;
using engine_test::names;

// std::getline drops the line end and adds no empty entry after a final one, so "a\nb\n" gives two
// lines. A quoted text that holds a line break is split over two entries.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A cube of one text dimension, one int16 dimension and one fact per value.
PTDirectSmartPtr<DataCube> cube_of(const std::vector<std::pair<std::string, double>>& rows,
                                   bool with_fact = true) {
  const SType source =
      make_type({{id_char, 40, "Name"}, {id_int16, 0, "Num"}, {id_double, 0, "Value"}});
  MemoryDataSet src(source);
  for (const auto& [name, value] : rows) {
    // Only the two dimensions are given as text. The double is copied into the record's bytes at
    // its offset, so the cube gets the exact test value and no text conversion can round it.
    src.add({name.c_str(), "7"});
    std::memcpy(src.records.back().data() + source->field(2).offset, &value, sizeof value);
  }
  const auto facts = names({"Value"});
  PTDirectSmartPtr<Dataset> ds(new Dataset(source, facts.data(), nullptr, nullptr));
  load_records(*ds, src, -1);
  // Without facts the cube is given its two dimensions by name instead. The temporary list lives
  // until the end of the whole expression, so its pointer stays valid while the constructor runs.
  return new DataCube(*ds, with_fact ? facts.data() : nullptr,
                      with_fact ? nullptr : names({"Name", "Num"}).data(), true);
}

std::string exported(HyperCube& cube) {
  std::ostringstream out;
  export_csv(cube, out, ';');
  return out.str();
}

TEST(CsvExport, QuotesTextsThatNeedItAndWritesShortestNumbers) {
  // The nine rows come out in the order they were added, as ten lines, because the text with a
  // line break takes two. A quote inside a quoted text is doubled: 5" is written as "5""".
  PTDirectSmartPtr<DataCube> cube = cube_of({{"a;b", 0.5},
                                             {"\"x\"", 123456},
                                             {"5\"", 300000},
                                             {"plain", 0},
                                             {"two\nlines", 1.0 / 3},
                                             {"tiny", 1e-20},
                                             {"floor", 2.2250738585072014e-308},
                                             {"", -1e20},
                                             {"  ", 1.5e300}});
  // Whole numbers in plain digits; empty and blank texts quoted so that the
  // line is not blank.
  EXPECT_EQ(lines_of(exported(*cube)), (std::vector<std::string>{
                                           "\"a;b\";7;0.5",
                                           "\"\"\"x\"\"\";7;123456",
                                           "\"5\"\"\";7;300000",
                                           "plain;7;0",
                                           "\"two",
                                           "lines\";7;0.3333333333333333",
                                           "tiny;7;1e-20",
                                           "floor;7;2.2250738585072014e-308",
                                           "\"\";7;-100000000000000000000",
                                           "\"  \";7;1.5e+300",
                                       }));
}

TEST(CsvExport, WritesNoTrailingSeparatorWithoutFactsAndReportsFailures) {
  PTDirectSmartPtr<DataCube> cube = cube_of({{"a", 1}}, false);
  EXPECT_EQ(exported(*cube), "a;7\n");

  // The stream is already in the failed state before the export starts, so the writer has to look
  // at the state and raise an error instead of returning normally.
  std::ostringstream failed;
  failed.setstate(std::ios::failbit);
  try {
    export_csv(*cube, failed, ';');
    ADD_FAILURE();
  } catch (const olap_exception& e) {
    EXPECT_EQ(e.code(), 0x800008);
  }

  // The text of 8500 characters fits its field of 9000, so loading succeeds and the refusal comes
  // from the exporter's own limit on the size of a record.
  const SType wide = make_type({{id_char, 9000, "Long"}});
  MemoryDataSet src(wide);
  src.add({std::string(8500, 'x').c_str()});
  PTDirectSmartPtr<Dataset> ds(new Dataset(wide, nullptr, nullptr, nullptr));
  load_records(*ds, src, -1);
  PTDirectSmartPtr<DataCube> big(new DataCube(*ds, nullptr, nullptr, true));
  try {
    exported(*big);
    ADD_FAILURE();
  } catch (const olap_exception& e) {
    // The string stream inside exported() is in order here, hence a code other than the 0x800008
    // of the failed stream.
    EXPECT_EQ(e.code(), 0x80000A);
    EXPECT_STREQ(e.what(), "Cube record is too big to be exported into CSV format");
  }
}

// Imports the text into a plain data set of three fields.
std::vector<std::string> imported(const std::string& text) {
  // A text field needs one place more than its text: a field of 20 takes 19 characters, and a text
  // of 20 is refused in a test below.
  MemoryDataSet target(make_type({{id_char, 20, "a"}, {id_char, 20, "b"}, {id_int32, 0, "n"}}));
  std::istringstream in(text);
  // An exception from the import leaves this function before any row is built; import_error relies
  // on that to get at the message.
  import_csv(target, in, ';');
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < target.records.size(); ++k)
    rows.push_back(target.text(k, 0) + "|" + target.text(k, 1) + "|" + target.text(k, 2));
  return rows;
}

// Turns the outcome of an import into a string: the message of the olap_exception, whose code is
// checked here for all callers, or "no error". An exception of another type is not caught and
// fails the test.
std::string import_error(const std::string& text) {
  try {
    imported(text);
  } catch (const olap_exception& e) {
    EXPECT_EQ(e.code(), 0x800009);
    return e.what();
  }
  return "no error";
}

TEST(CsvImport, ReadsQuotedAndPlainFields) {
  struct Case {
    const char* line;
    const char* row;
  };
  // Text after a closing quote is dropped up to the separator, so "ab"cd reads as ab. A quote that
  // does not open the field is an ordinary character, as in 5". Texts keep their surrounding
  // blanks, while a number may have blanks and a carriage return around it and reads as 0 when
  // empty. One separator after the last field is accepted.
  for (const Case& c : {Case{"\"a\"\"b\";x;1", "a\"b|x|1"}, Case{"\"ab\"cd;x;1", "ab|x|1"},
                        Case{" a ;\tb; 12\r", " a |\tb|12"}, Case{"a;;", "a||0"},
                        Case{"a;b;3;", "a|b|3"}, Case{"5\";\"\";0", "5\"||0"}}) {
    EXPECT_EQ(imported(c.line), std::vector<std::string>{c.row}) << c.line;
  }
  // Line breaks within quotes belong to the text, the carriage return included, and the record
  // goes on behind them; only the break after the number ends it.
  EXPECT_EQ(imported("\"multi\nline\";\"x\r\n\";1\nnext;b;2\n"),
            (std::vector<std::string>{"multi\nline|x\r\n|1", "next|b|2"}));
}

TEST(CsvImport, RefusesLinesThatDoNotFitNamingTheLine) {
  const std::string prefix = "a;b;1\n  \t\n\n";
  const std::string at_4 = "Bad CSV format or CSV fields don't match the record structure at line 4";
  // Too few or too many fields name the line; a field that does not convert
  // is named with its value.
  for (const char* bad : {"a;b", "a;b;1;x", "a;b;1;;"})
    EXPECT_EQ(import_error(prefix + bad + "\n"), at_4) << bad;
  // A number must use up the whole field, which rules out "12abc" and "1 2". The last value is
  // 2^32 + 1, well formed but too large for an int32, and it is refused rather than wrapped to 1.
  for (const char* value : {"abc", "12abc", "2,5", "3.E+5", "1 2", "4294967297"})
    EXPECT_EQ(import_error(prefix + "a;b;" + value + "\n"),
              at_4 + ": the value '" + value + "' of field 'n' does not convert")
        << value;
  EXPECT_EQ(import_error(prefix + std::string(20, 'x') + ";b;1\n"),
            at_4 + ": the value '" + std::string(20, 'x') + "' of field 'a' does not convert")
      << "a text longer than its field is refused, not cut";
  EXPECT_EQ(import_error("\"two\nlines\";b;1\na;b;zz\n"),
            "Bad CSV format or CSV fields don't match the record structure at line 3: the value "
            "'zz' of field 'n' does not convert");
  EXPECT_EQ(import_error("a;b;1\n\"x\ny\";\"open;1\nc;d;2\ne;f;3\n"),
            "Bad CSV format: a quote opened at line 3 is never closed")
      << "an unclosed quote does not swallow the rest of the file";

  MemoryDataSet dates(make_type({{id_date, 0, "d"}, {id_timestamp, 0, "t"}}));
  // Each line holds a complete date or timestamp followed by extra characters, once in the first
  // field and once in the last.
  for (const char* bad :
       {"2004-05-06garbage;2004-05-06-01.02.03", "2004-05-06;2004-05-06-01.02.03x"}) {
    std::istringstream in(bad);
    EXPECT_THROW(import_csv(dates, in, ';'), olap_exception) << bad;
  }
  // A time field names the form it expects.
  std::istringstream iso("2001-01-01;2001-01-01 00:01:00");
  try {
    import_csv(dates, iso, ';');
    ADD_FAILURE() << "an ISO timestamp is not the text form";
  } catch (const olap_exception& e) {
    EXPECT_STREQ(e.what(),
                 "Bad CSV format or CSV fields don't match the record structure at line 1: the "
                 "value '2001-01-01 00:01:00' of field 't' does not convert (expected "
                 "YYYY-MM-DD-HH.MM.SS)");
  }
  // Blanks around a date are skipped, and the timestamp may carry a fraction of a second, which
  // must come back digit for digit.
  std::istringstream good(" 2004-05-06 ;2004-05-06-01.02.03.000004");
  import_csv(dates, good, ';');
  // The same target was given three refused lines before this one, so a count of 1 also shows that
  // none of them left a record.
  ASSERT_EQ(dates.records.size(), 1u);
  EXPECT_EQ(dates.text(0, 1), "2004-05-06-01.02.03.000004");
}

TEST(CsvImport, ReadsLongLinesInFull) {
  const std::string text(20000, 'q');
  MemoryDataSet target(make_type({{id_char, 30000, "long"}, {id_int32, 0, "n"}}));
  // The second line has no line end and must still be read as a record.
  std::istringstream in(text + ";5\nshort;6");
  import_csv(target, in, ';');
  ASSERT_EQ(target.records.size(), 2u);
  EXPECT_EQ(target.text(0, 0), text);
  EXPECT_EQ(target.text(0, 1), "5");
  EXPECT_EQ(target.text(1, 1), "6");
}

// Lines without quotes are read in place, quoted ones through the general
// parser: random lines read the same in both forms, across the reader's
// blocks, and a bad line far into the text is named by its number.
TEST(CsvImport, PlainLinesReadAsTheirQuotedForm) {
  // The fixed seed gives the same lines in each run, so a failure can be repeated.
  std::mt19937 rng(7);
  const char* const words[] = {"", " ", "a", "bc d", "  e", "f\t", "Product 042", "x\r"};
  const char* const numbers[] = {"1", " 22", "-3 ", "\t4\r", "", "2147483647"};
  std::string plain, quoted;
  // No quotes are doubled here, which is right only as long as the words and numbers above contain
  // none.
  auto quote = [](const std::string& field) { return '"' + field + '"'; };
  for (int line = 0; line < 70000; ++line) {
    // The second field draws from the first seven words only, so the text ending in a carriage
    // return turns up just in the first field.
    const std::string a = words[rng() % 8], b = words[rng() % 7], n = numbers[rng() % 6];
    const bool trailing = rng() % 5 == 0;
    plain += a + ";" + b + ";" + n + (trailing ? ";" : "") + "\n";
    quoted += quote(a) + ";" + quote(b) + ";" + quote(n) + (trailing ? ";" : "") + "\n";
    // Both forms get their extra blank line at the same places, so their line numbers stay in
    // step. A record of empty fields is not blank, since it still holds its separators.
    if (line % 1000 == 0) plain += " \t\n", quoted += "\n";
  }
  const std::vector<std::string> rows = imported(plain);
  EXPECT_EQ(rows.size(), 70000u);
  EXPECT_EQ(rows, imported(quoted));
  EXPECT_EQ(import_error(plain + "a;b;1;2\n"),
            "Bad CSV format or CSV fields don't match the record structure at line 70071");

  // A line longer than a block, then one without a line end.
  const std::string text(3 << 20, 'q');
  // The text has 3 << 20 = 3145728 characters, and the field is one longer to leave room for its
  // end.
  MemoryDataSet target(make_type({{id_char, (3 << 20) + 1, "long"}, {id_int32, 0, "n"}}));
  std::istringstream in("x;1\n" + text + ";5\nshort;6");
  import_csv(target, in, ';');
  ASSERT_EQ(target.records.size(), 3u);
  EXPECT_EQ(target.text(1, 0), text);
  EXPECT_EQ(target.text(2, 0) + target.text(2, 1), "short6");
}

// Hands each record to a Dataset through its record interface, so that the
// import reaches the Dataset by the record path instead of its columns.
class RecordPathDataSet : public QXVDataSet {
 public:
  // The base is given the target's source type, so the import sees the same record layout
  // whichever way it reaches the Dataset.
  explicit RecordPathDataSet(Dataset& target) : QXVDataSet(target.source_type()), target_(target) {}
  int insert(const ovt::CStructPtr& record) override { return target_.insert(record); }
  int navigate(int) override { return 1; }
  int bound(int) override { return 0; }
  void* record() override { return nullptr; }

 private:
  // Held by reference and not owned: the Dataset must outlive this object. In read() it is
  // declared first and so destroyed last.
  Dataset& target_;
};

// A Dataset of pooled texts, a short text array, a date, an int32
// dimension, double and int16 facts, and a source field it does not keep.
struct ColumnsFixture {
  // The lengths decide how a text is stored: an array of up to 4 characters stays in the record,
  // as dataset_test.cpp shows, and one of 5 becomes a pooled text. Code is thus pooled and Tag is
  // not.
  const SType source = make_type({{id_char, 12, "Code"},
                                  {id_char, 3, "Tag"},
                                  {id_date, 0, "Day"},
                                  {id_int32, 0, "Small"},
                                  {id_double, 0, "Amount"},
                                  {id_int16, 0, "Qty"},
                                  {id_char, 4, "Unused"}});
  const std::vector<std::string> facts = names({"Amount", "Qty"});
  // Unused is left out and not stored, but its text is still checked: "toolong" does not fit its 4
  // characters, and the line is refused.
  const std::vector<std::string> fields = names({"Code", "Tag", "Day", "Small", "Amount", "Qty"});

  PTDirectSmartPtr<Dataset> make() const {
    // No aggregator ids are passed, so equal records are not folded and row r below is the r-th
    // record stored.
    return new Dataset(source, facts.data(), nullptr, fields.data());
  }

  // The stored records of the text, each field as text (facts bit for bit),
  // the number of distinct codes, and the import's error ("" for none).
  std::vector<std::string> read(const std::string& text, bool by_columns) const {
    PTDirectSmartPtr<Dataset> ds = make();
    RecordPathDataSet by_records(*ds);
    std::istringstream in(text);
    std::string error;
    try {
      // Without the cast the two branches would have unrelated types. Through the common base,
      // import_csv gets either the Dataset itself or the adapter.
      import_csv(by_columns ? static_cast<QXVDataSet&>(*ds) : by_records, in, ';');
    } catch (const olap_exception& e) {
      // The error is kept and the function goes on, so that the records stored before a refused
      // line are compared as well.
      error = e.what();
    }
    const std::size_t n = static_cast<std::size_t>(ds->count());
    std::vector<std::string> rows(n);
    const ovt::STypeRep& type = ds->record_type();
    // Dimensions come first in the record type and facts after them, so one index splits the
    // fields.
    const int dims = type.field_count() - ds->fact_count();
    std::uint32_t codes_seen = 0;
    for (int c = 0; c < type.field_count(); ++c) {
      if (c < dims) {
        std::vector<int> codes(n);
        // Gives each record a code, the index of its value among the distinct ones. With codes[r]
        // = 2 and an element size of 8, the value starts at byte 16 of values.data().
        const DataArray values = ds->generate_dimension(c, {codes.data(), n}, false);
        if (c == 0) codes_seen = values.element_count;
        const ovt::SFieldRep& f = type.field(c);
        for (std::size_t r = 0; r < n; ++r)
          rows[r] += f.desc().to_string(
                         values.data() + static_cast<std::size_t>(codes[r]) * values.element_size,
                         f.type.values()) +
                     "|";
      } else {
        std::vector<double> values(n);
        ds->fact_values(c, {values.data(), n}, false);
        for (std::size_t r = 0; r < n; ++r) {
          // The bits are compared because 0.0 == -0.0 holds for doubles and std::to_string on a
          // double keeps only six decimals; either would hide a difference between the two paths.
          std::uint64_t bits;
          std::memcpy(&bits, &values[r], sizeof bits);
          rows[r] += std::to_string(bits) + "|";
        }
      }
    }
    // Two entries follow the records, the count of codes and then the error, and callers pick them
    // from the back. An import that stores nothing still returns these two.
    rows.push_back("codes " + std::to_string(codes_seen));
    rows.push_back(error);
    return rows;
  }
};

// Lines read into a Dataset's columns store what the record path stores:
// random lines of texts, numbers and dates in the forms a file holds them,
// some quoted, across the reader's blocks, with and without a last line end.
TEST(CsvImport, DatasetColumnsTakeWhatTheRecordPathStores) {
  // The field of 12 takes at most 11 characters: "12345678901" just fits, and the same digits with
  // a 2 added are refused further down.
  const char* const codes[] = {
      "", " ", "ABC", "abc ", "Product 042", "12345678901", "\"Q;\"\"x\"", "x\r"};
  const char* const tags[] = {"", "a", "ab", " b", "\t"};
  // An empty date is accepted, whereas a date of blanks alone is among the refused lines below.
  const char* const days[] = {"2024-01-05",   "2024-01-05", " 2024-02-29",
                              "2024-12-31\r", "",           "1999-07-01 "};
  const char* const smalls[] = {"7", "-7", " 2147483647", "-2147483648", "007", "+5", ""};
  // The two forms of minus zero must keep their sign. 1e-320 is below the smallest normal double,
  // and 9007199254740993 is 2^53 + 1, which no double holds exactly, so both paths must round it
  // alike.
  const char* const amounts[] = {"12",
                                 "-0",
                                 "0",
                                 "-15",
                                 "123456789012345",
                                 "1234567890123456",
                                 "0.1",
                                 "1e3",
                                 "+5",
                                 " 42 ",
                                 "-3.25\r",
                                 "",
                                 "1e-320",
                                 "00012",
                                 "-0.0",
                                 "9007199254740993"};
  const char* const quantities[] = {"1", "-32768", " 32767", "", "12\r"};
  std::mt19937 rng(11);
  // The list is taken by reference to keep its array type; as a pointer, sizeof would no longer
  // give the number of entries.
  auto pick = [&rng](const auto& list) {
    return std::string(list[rng() % (sizeof list / sizeof list[0])]);
  };
  std::string text;
  for (int line = 0; line < 60000; ++line) {
    // The language does not fix the order in which these picks are drawn, so the text may differ
    // between compilers. Both paths read the same string, and no expected value depends on its
    // content.
    text += pick(codes) + ";" + pick(tags) + ";" + pick(days) + ";" + pick(smalls) + ";" +
            pick(amounts) + ";" + pick(quantities) + ";" + (rng() % 3 ? "u" : "") +
            (rng() % 7 == 0 ? ";" : "") + "\n";
    if (line % 5000 == 0) text += " \t\r\n";
  }
  const ColumnsFixture fixture;
  const std::vector<std::string> rows = fixture.read(text, true);
  // 60000 records and the two closing entries; the blank lines add none.
  ASSERT_EQ(rows.size(), 60002u);
  EXPECT_EQ(rows.back(), "");
  EXPECT_EQ(rows, fixture.read(text, false));
  text.pop_back();
  EXPECT_EQ(fixture.read(text, true), fixture.read(text, false)) << "without a last line end";

  // A refused line names the same field and line, keeps the records before
  // it, and pools none of its texts.
  const std::string good = "A;b;2024-01-01;1;2;3;u\nB;c;2024-01-02;2;3;4;\n";
  for (const char* bad :
       {"New;b;2024-01-01;1;2", "New;b;2024-01-01;1;2;3;u;x", "New;b;2024-01-01;1;2;3;u;;",
        "New;b;2024-01-01;1;2;3;u;\"q\"", "New;abc;2024-01-01;1;2;3;u", "New;b;2024-02-30;1;2;3;u",
        "New;b;  ;1;2;3;u", "New;b;2024-01-01; 12x ;2;3;u", "New;b;2024-01-01;1;2 5 ;3;u",
        "New;b;2024-01-01;1;2;99999;u", "New;b;2024-01-01;1;2;3;toolong",
        "New;b;2024-01-01;1;--1;3;u", "123456789012;b;2024-01-01;1;2;3;u"}) {
    // The bad line comes once after two good records and once before them. The import stops at it,
    // so either two records or none are stored, and the good lines behind it are not read.
    for (const std::string& with_bad : {good + bad + "\n" + good, bad + ("\n" + good)}) {
      const std::vector<std::string> read = fixture.read(with_bad, true);
      EXPECT_EQ(read, fixture.read(with_bad, false)) << with_bad;
      // The entry before the error counts the distinct codes. A "New" pooled from the refused line
      // would make it 3 or 1 instead of 2 or 0.
      EXPECT_EQ(read[read.size() - 2], read.size() > 2 ? "codes 2" : "codes 0") << with_bad;
      EXPECT_NE(read.back(), "") << with_bad;
    }
  }
}

TEST(Csv, ExportedCubesImportIntoEqualCubes) {
  PTDirectSmartPtr<DataCube> cube = cube_of({{"a;b", 0.1},
                                             {"\"quoted\"", 1.0 / 3},
                                             {"line\nbreak", -2.5e-300},
                                             {"", 1e21},
                                             {"tail\"", 42}});
  const std::string text = exported(*cube);

  const SType source =
      make_type({{id_char, 40, "Name"}, {id_int16, 0, "Num"}, {id_double, 0, "Value"}});
  const auto facts = names({"Value"});
  PTDirectSmartPtr<Dataset> ds(new Dataset(source, facts.data(), nullptr, nullptr));
  std::istringstream in(text);
  import_csv(*ds, in, ';');
  PTDirectSmartPtr<DataCube> again(new DataCube(*ds, facts.data(), nullptr, true));
  EXPECT_EQ(cube_rows(*again), cube_rows(*cube));
  // Compared without a tolerance: the digits written for a double are enough to read the same
  // double back, even for 1.0 / 3.
  for (unsigned r = 0; r < cube->rows(); ++r)
    EXPECT_EQ(again->facts(0)[r], cube->facts(0)[r]) << "exact";
  EXPECT_EQ(exported(*again), text);
}

TEST(Csv, NearFloatValuesWholeNumbersAndEmptyTextsSurviveARoundTrip) {
  const SType source = make_type(
      {{id_char, 10, "Name"}, {id_float, 0, "F"}, {id_double, 0, "D"}, {id_int32, 0, "Count"}});
  // F and D are not named as facts and become dimensions. A float widened to double before
  // printing would show more digits than 0.1234567, so F has to be written with the digits a float
  // needs.
  MemoryDataSet src(source);
  src.add({"", "0.1234567", "0.1234567", "300000"});
  src.add({"  ", "0.1234568", "0.1234568", "-7"});
  src.add({"x", "1e-30", "0.1", "2147483647"});
  const auto facts = names({"Count"});
  PTDirectSmartPtr<Dataset> ds(new Dataset(source, facts.data(), nullptr, nullptr));
  load_records(*ds, src, -1);
  PTDirectSmartPtr<DataCube> cube(new DataCube(*ds, facts.data(), nullptr, true));
  const std::string text = exported(*cube);
  EXPECT_EQ(lines_of(text),
            (std::vector<std::string>{"\"\";0.1234567;0.1234567;300000",
                                      "\"  \";0.1234568;0.1234568;-7", "x;1e-30;0.1;2147483647"}));

  PTDirectSmartPtr<Dataset> back(new Dataset(source, facts.data(), nullptr, nullptr));
  std::istringstream in(text);
  import_csv(*back, in, ';');
  PTDirectSmartPtr<DataCube> again(new DataCube(*back, facts.data(), nullptr, true));
  ASSERT_EQ(again->rows(), 3u);
  EXPECT_EQ(exported(*again), text);
}

TEST(Csv, PrintsARecordDataSet) {
  MemoryDataSet ds(make_type({{id_int32, 0, "a"}, {id_char, 4, "b"}}));
  ds.add({"1", "x"});
  ds.add({"2", "y"});
  std::ostringstream out;
  out << ds;
  const std::vector<std::string> lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 3u);
  // Only the opening of the header line is checked. A record line starts with a blank and has one
  // after each value.
  EXPECT_EQ(lines[0].substr(0, 2), ":<");
  EXPECT_EQ(lines[1], " 1 x ");
  EXPECT_EQ(lines[2], " 2 y ");
}

}  // namespace
