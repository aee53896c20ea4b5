/*
 * Exercises a cube's calculate context, which keeps named constants and user functions: written as
 * text, read back, compiled, and refused where the text would not read back the same. Helpers
 * carry a context through a string list, a memory stream or the list a form holds; the round trips
 * save one cube's context, load it into a fresh cube and compare the saved lines of both. Later
 * tests follow the compile state through edits, check formulas at rising levels of strictness and
 * edit a context while facts are active. The process-wide decimal separator is shared state, so a
 * guard restores it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "components/cube/calc_context.h"
#include "components/cube/zerva_cube.h"
#include "components/foundation/zerva_message_ids.h"
#include "cube_fixture.h"
#include "facts_fixture.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/reader.h"
#include "platform/classes/string_list.h"
#include "platform/classes/writer.h"
#include "platform/rtl/format_settings.h"

namespace {

using cube_test::error_of;

// The saved lines serve as the value of a context: two contexts count as equal here when they save
// the same lines, whichever way each was loaded.
std::vector<std::string> lines_of(const TCalcContext& context) {
  TStringList lines;
  context.save(&lines);
  std::vector<std::string> out;
  for (int i = 0; i < lines.Count(); ++i) out.push_back(lines.Strings(i));
  return out;
}

// Keeps the bytes as saved, line ends included, which the line list above cannot show.
std::string stream_text(const TCalcContext& context) {
  TMemoryStream stream;
  context.Save(&stream);
  return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// The position goes back to the start after writing, since Load reads on from where the stream
// stands and would otherwise find nothing.
void load_text(TCalcContext* context, const std::string& text) {
  TMemoryStream stream;
  stream.Write(text.data(), static_cast<int32_t>(text.size()));
  stream.SetPosition(0);
  context->Load(&stream);
}

// A decimal comma for the whole process while it lives.
struct CommaLocale {
  // The separator is saved before it is replaced, so that the destructor can restore it even when
  // a failed ASSERT leaves the test early. Without that, later tests in the same process would run
  // with a comma.
  CommaLocale() : saved(FormatSettings().DecimalSeparator) {
    FormatSettings().DecimalSeparator = ',';
  }
  ~CommaLocale() { FormatSettings().DecimalSeparator = saved; }
  char saved;
};

// Each test gets its own cube, made without an owner, and works on the context that cube hands
// out. The context pointer is therefore good only as long as the cube member lives.
class CalcContextTest : public ::testing::Test {
 protected:
  TCalcContext* context() { return cube.get_calc_context(); }
  TZervaCube cube{nullptr};
};

TEST_F(CalcContextTest, WritesTheExactTextAndReadsItBack) {
  // An empty context saves no lines at all, not even the mode header.
  EXPECT_TRUE(lines_of(*context()).empty());
  // From here on numbers must still be written and read with a point: 0.19 may not become "0,19",
  // whatever the process-wide separator is.
  CommaLocale comma;
  context()->get_constants()->Add("Rate", 0.19);
  context()->get_constants()->Add("Top Margin", 5);
  context()->get_constants()->Add("Tiny", 1e-20);
  // The line break inside the function is saved as a backslash at the end of the first line, which
  // is how the reader knows that the next line belongs to the same function.
  context()->get_functions()->Add("Net(x) =\nx -% #Rate");
  // A constant whose name holds a blank is written in braces, the others bare. Sections are set
  // apart by blank lines, with constants before functions, the order in which they compile.
  const std::vector<std::string> expected = {"# -*- mode: zcfl -*-",
                                             "",
                                             "#",
                                             "# Constants",
                                             "#",
                                             "Rate = 0.19",
                                             "{Top Margin} = 5",
                                             "Tiny = 1e-20",
                                             "",
                                             "#",
                                             "# Functions",
                                             "#",
                                             "Net(x) =\\",
                                             "x -% #Rate",
                                             ""};
  EXPECT_EQ(lines_of(*context()), expected);
  const std::string text = stream_text(*context());
  // The header is 20 characters long, so 22 takes in its line end as well and pins it to CR LF.
  EXPECT_EQ(text.substr(0, 22), "# -*- mode: zcfl -*-\r\n");

  TZervaCube other(nullptr);
  load_text(other.get_calc_context(), text);
  EXPECT_EQ(lines_of(*other.get_calc_context()), expected);
  // Compared for exact equality on purpose: the text of a value has to read back as the same
  // double, not as one close to it.
  EXPECT_EQ(other.get_calc_context()->get_constants()->Find("Tiny")->get_value(), 1e-20);
  EXPECT_EQ(other.get_calc_context()->get_functions()->Items(0)->get_text(),
            "Net(x) =\nx -% #Rate");

  // Through a file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("calc_context_" + std::to_string(::getpid()) + ".zcfl"))
                               .string();
  // The process id in the file name keeps test processes that run at the same time from writing
  // over each other's file.
  context()->Save(AnsiString(path));
  TZervaCube from_file(nullptr);
  from_file.get_calc_context()->Load(AnsiString(path));
  std::filesystem::remove(path);
  EXPECT_EQ(lines_of(*from_file.get_calc_context()), expected);

  // Through a form, as the cube's "CalculateContext".
  TZervaCube read(nullptr);
  // Here the whole cube is written as form text and read into another cube, so the context travels
  // as one property among the others.
  cube_test::read_form_text(cube_test::form_text(&cube), &read);
  EXPECT_EQ(lines_of(*read.get_calc_context()), expected);

  // An infinity has no text that reads back: refused, nothing changed.
  const double inf = std::numeric_limits<double>::infinity();
  // Both ways to give a constant a value refuse an infinity, adding a new one and changing an old
  // one. The comparison below shows that "Huge" was not left behind and "Rate" kept 0.19.
  EXPECT_EQ(error_of([&] { context()->get_constants()->Add("Huge", -inf); }), ERR_ARG_INVALID);
  EXPECT_EQ(error_of([&] { context()->get_constants()->Find("Rate")->set_value(inf); }),
            ERR_ARG_INVALID);
  EXPECT_EQ(lines_of(*context()), expected);
}

TEST_F(CalcContextTest, ReaderRules) {
  // Comments may be indented and blank lines are skipped. "{A b} =  2.5e3  " loses its braces and
  // outer blanks and gives "A b" with 2500. In "f(x) = x + \" the backslash goes while the line
  // break and the indent of the next line stay, so the text is "f(x) = x + \n   1". The
  // continuation of g reaches only a blank line, and trimming leaves "g(y) = y".
  load_text(context(),
            "# header\n"
            "  # indented comment\n"
            "   \n"
            "  {A b} =  2.5e3  \n"
            "f(x) = x + \\\n"
            "   1\n"
            "g(y) = y\\\n"
            "\n");
  ASSERT_EQ(context()->get_constants()->Count(), 1);
  EXPECT_EQ(context()->get_constants()->Items(0)->get_name(), "A b");
  EXPECT_EQ(context()->get_constants()->Items(0)->get_value(), 2500);
  ASSERT_EQ(context()->get_functions()->Count(), 2);
  EXPECT_EQ(context()->get_functions()->Items(0)->get_text(), "f(x) = x + \n   1");
  EXPECT_EQ(context()->get_functions()->Items(1)->get_text(), "g(y) = y");

  TZervaCube other(nullptr);
  // A name without parameters before the equals sign makes the line a constant, and its value must
  // be a plain number. The expression pi*2 is not evaluated, so the conversion fails.
  EXPECT_THROW(load_text(other.get_calc_context(), "#\npi2 = pi*2\n"), EConvertError);
  // The older sectioned form is not accepted from a stream; it is read from the list inside a form
  // or through load_obsolete.
  EXPECT_EQ(error_of([&] { load_text(other.get_calc_context(), "[GENERAL]\nversion=1.0\n"); }),
            ERR_MICRO_CALCCONTEXT);
  // A function ending in a backslash (a continuation on the last line) would
  // read back continued once saved, one starting with a lone continuation
  // would read back as what follows it.
  for (const char* text : {"#\nh(z) = z\\", "#\nh(z) = z\\\r\n", "#\nf(x) = \\\n  x\\", "#\nf(x) = \\\n  x\\ \n", "#\n \\ \n  {A} = 1\n"})
    EXPECT_EQ(error_of([&] { load_text(other.get_calc_context(), text); }), ERR_MICRO_CALCCONTEXT) << text;
  // Functions are kept trimmed, so a line is a comment, a constant or the
  // start of a function whatever blanks or control characters surround it,
  // and one continued only onto blank lines is what it reads as alone.
  TZervaCube blanks(nullptr);
  load_text(blanks.get_calc_context(), "#\n\x0f{Top Margin} = 5\n\t# note\nTiny = 1e-20\t\nh(x) = \\ \n  x\n"
            "Last = 3 \\\n \n");
  ASSERT_EQ(blanks.get_calc_context()->get_constants()->Count(), 3);
  EXPECT_EQ(blanks.get_calc_context()->get_constants()->Items(2)->get_value(), 3);
  EXPECT_EQ(blanks.get_calc_context()->get_constants()->Items(0)->get_name(), "Top Margin");
  EXPECT_EQ(blanks.get_calc_context()->get_constants()->Items(1)->get_value(), 1e-20);
  ASSERT_EQ(blanks.get_calc_context()->get_functions()->Count(), 1);
  EXPECT_EQ(blanks.get_calc_context()->get_functions()->Items(0)->get_text(), "h(x) = \n  x");
  // The cast picks the stream overload, as a bare null would not say which Load is meant.
  EXPECT_EQ(error_of([&] { other.get_calc_context()->Load(static_cast<TStream*>(nullptr)); }),
            ERR_ARG_NULL);
}

TEST_F(CalcContextTest, OlderFormInsideForms) {
  CommaLocale comma;
  // Loading replaces what the context held: "Old" is gone afterwards and the count is 1, not 2.
  context()->get_constants()->Add("Old", 1);
  TStringList lines;
  // Section names are matched without regard to case or outer blanks, so " [general] " and
  // "[Functions]" both count. "Rate=0.5" must read as one half although the process uses a comma.
  for (const char* line :
       {" [general] ", "version=1.0", "[CONSTANTS]", "Rate=0.5", "[Functions]", "Twice(x) = 2*x"})
    lines.Add(line);
  context()->load_obsolete(&lines);
  ASSERT_EQ(context()->get_constants()->Count(), 1);
  EXPECT_EQ(context()->get_constants()->Items(0)->get_value(), 0.5);
  ASSERT_EQ(context()->get_functions()->Count(), 1);
  EXPECT_EQ(context()->get_functions()->Items(0)->get_text(), "Twice(x) = 2*x");

  struct Case {
    std::vector<const char*> lines;
    int error;
    const char* message;
  };
  // The header is checked before the content: a list that does not start with [GENERAL] has an
  // invalid format, while a wrong or absent version is reported with the version that was found,
  // empty quotes standing for none.
  for (const Case& k :
       {Case{{"[CONSTANTS]", "a=1"}, ERR_MICRO_CALCCONTEXT, "invalid file format"},
        Case{{"[GENERAL]", "version=1.1"}, ERR_MICRO_CONTEXTVER, "version '1.1'"},
        Case{{"[GENERAL]"}, ERR_MICRO_CONTEXTVER, "version ''"},
        Case{{"[GENERAL]", "version=1.0", "[FUNCTIONS]", ""}, ERR_FLD_EMPTYNAME, ""}}) {
    TStringList input;
    for (const char* line : k.lines) input.Add(line);
    try {
      context()->load_obsolete(&input);
      // Reached only if nothing was raised; the number of lines tells which case it was.
      ADD_FAILURE() << k.lines.size();
    } catch (const OLAPException& e) {
      EXPECT_EQ(e.ErrorCode, k.error);
      EXPECT_NE(std::string(e.Message).find(k.message), std::string::npos) << e.Message;
    }
  }
}

// The "CalculateContext" list of a form, written and read as a form does.
void load_list(TCalcContext* context, const std::vector<std::string>& items) {
  // The inner block ends the writer before the stream is rewound, so that what it still buffers
  // has reached the stream when the reader starts.
  TMemoryStream stream;
  {
    TWriter writer(&stream, 4096);
    writer.WriteListBegin();
    for (const std::string& item : items) writer.WriteString(item);
    writer.WriteListEnd();
  }
  stream.SetPosition(0);
  TReader reader(&stream, 4096);
  context->Load(&reader);
}

// The counterpart of load_list: returns the items as a form would store them, so they can be
// handed straight back to it. The block around the writer is needed for the same reason.
std::vector<std::string> saved_list(const TCalcContext& context) {
  TMemoryStream stream;
  {
    TWriter writer(&stream, 4096);
    context.Save(&writer);
  }
  stream.SetPosition(0);
  TReader reader(&stream, 4096);
  std::vector<std::string> items;
  reader.ReadListBegin();
  while (!reader.EndOfList()) items.push_back(reader.ReadString());
  reader.ReadListEnd();
  return items;
}

// A list that loads loads again once saved, to the same context: the older
// form refuses a function line the current form would read as something
// else, and a line break inside an item is a line break of the text.
TEST_F(CalcContextTest, AListThatLoadsLoadsAgainOnceSaved) {
  struct Case {
    std::vector<std::string> items;
    int error;  // 0: loads
  };
  const std::vector<std::string> old = {"[GENERAL]", "version=1.0"};
  // Puts the two header lines of the older form before the given ones, so a case lists only its
  // sections.
  auto older = [&](std::vector<std::string> rest) {
    std::vector<std::string> items = old;
    items.insert(items.end(), rest.begin(), rest.end());
    return items;
  };
  // In a function section of the older form, "x=1" would be saved as a line the current form takes
  // for a constant, and "# note" as a comment, so both are refused. "x=1mod" has the shape of a
  // constant too, though its value is no number. "Half(x) = x/2 # one half" loads, because its
  // comment sign does not start the line. "R = 1\nx = 2" is one item but two lines.
  const Case cases[] = {
      {older({"[Functions]", "f(x) = x\\"}), ERR_MICRO_CALCCONTEXT},
      {older({"[Functions]", "x=1"}), ERR_MICRO_CALCCONTEXT},
      {older({"[Functions]", " {Top Margin} = 5"}), ERR_MICRO_CALCCONTEXT},
      {older({"[Functions]", "# note"}), ERR_MICRO_CALCCONTEXT},
      {older({"[Functions]", "x=1mod"}), ERR_MICRO_CALCCONTEXT},
      {older({"[CONSTANTS]", "Rate=0.5", "[Functions]", "Rate=1"}), ERR_MICRO_CALCCONTEXT},
      {older({"[CONSTANTS]", "Rate = 0.5", "[Functions]", "Twice(x) = 2*x", "Half(x) = x/2 # one half"}), 0},
      {older({"[CONSTANTS]", "Rate=0.5", "[Functions]", "Twice(x) = 2*x\r\nHalf(x) = x/2"}), 0},
      {{"#", "R = 1\nx = 2"}, 0},
      {{"#", "f(x) = \\\r\n  x", "g(y) = y\r"}, 0},
      {{"#", "f(x) = x\\\n"}, ERR_MICRO_CALCCONTEXT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.items));
    TZervaCube first(nullptr);
    EXPECT_EQ(error_of([&] { load_list(first.get_calc_context(), c.items); }), c.error);
    // A refused list has nothing to save, so the second half is for the cases that load.
    if (c.error != 0) continue;
    TZervaCube again(nullptr);
    // What is saved is the current form even if the first list was in the older one, so this also
    // shows that the change of form keeps the content.
    load_list(again.get_calc_context(), saved_list(*first.get_calc_context()));
    EXPECT_EQ(lines_of(*again.get_calc_context()), lines_of(*first.get_calc_context()));
  }
  // Equal lines alone would not show that the item was split, so the count is checked: R and x are
  // two constants.
  TZervaCube lines(nullptr);
  load_list(lines.get_calc_context(), {"#", "R = 1\nx = 2"});
  EXPECT_EQ(lines.get_calc_context()->get_constants()->Count(), 2);
  TZervaCube trimmed(nullptr);
  // The blank before the equals sign must not become part of the name, or a formula asking for
  // #Rate would miss it.
  load_list(trimmed.get_calc_context(), older({"[CONSTANTS]", "Rate = 0.5"}));
  EXPECT_EQ(trimmed.get_calc_context()->get_constants()->Items(0)->get_name(), "Rate");

  // The refusal names the line.
  TZervaCube named(nullptr);
  try {
    load_list(named.get_calc_context(), older({"[Functions]", "Twice(x) = 2*x", "x=1mod"}));
    ADD_FAILURE() << "loaded";
  } catch (const OLAPException& e) {
    EXPECT_NE(std::string(e.Message).find("line 5: 'x=1mod'"), std::string::npos) << e.Message;
  }
}

// Lines handed over as a list may hold a lone CR: they break there, as the
// saved text will, so that the context saved and read back is the same.
TEST_F(CalcContextTest, ListedLinesBreakAtALoneCarriageReturn) {
  struct Case {
    bool older;
    std::vector<std::string> lines;
    int constants;
    int functions;
  };
  // "f(x) = x\r+1" gives two functions, "f(x) = x" and "+1", as neither line is a constant;
  // loading does not compile them. With a backslash before the CR the two lines join into one
  // function. The last case breaks inside the header itself, which must still be recognized.
  const Case cases[] = {
      {false, {"#", "f(x) = x\r+1"}, 0, 2},
      {false, {"#", "Rate = 0.5\rTop = 1"}, 2, 0},
      {false, {"#", "f(x) = x\\\r  + 1\r"}, 0, 1},
      {true, {"[GENERAL]", "version=1.0", "[CONSTANTS]", "Rate = 0.5\rTop = 1"}, 2, 0},
      {true, {"[GENERAL]\rversion=1.0", "[FUNCTIONS]", "Twice(x) = 2*x\rHalf(x) = x/2"}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines));
    TStringList lines;
    for (const std::string& line : c.lines) lines.Add(line);
    TZervaCube first(nullptr);
    TCalcContext* listed = first.get_calc_context();
    // These two methods are told which form to expect, unlike Load from a reader, which took both
    // forms above.
    if (c.older)
      listed->load_obsolete(&lines);
    else
      listed->load_contemporary(&lines);
    EXPECT_EQ(listed->get_constants()->Count(), c.constants);
    EXPECT_EQ(listed->get_functions()->Count(), c.functions);
    TZervaCube again(nullptr);
    // The way back goes through the stream in either case, since both forms are saved as the same
    // kind of text.
    load_text(again.get_calc_context(), stream_text(*listed));
    EXPECT_EQ(lines_of(*again.get_calc_context()), lines_of(*listed));
  }
}

TEST_F(CalcContextTest, CompilesConstantsThenFunctionsInOrder) {
  // An empty context has nothing to compile and counts as current from the start.
  EXPECT_EQ(context()->generation(), 0);
  EXPECT_TRUE(context()->is_current());
  context()->get_constants()->Add("Rate", 2);
  EXPECT_FALSE(context()->is_current());
  EXPECT_EQ(context()->generation(), 1);
  // Outer calls Inner, which stands after it. A function sees only those before it, so compilation
  // fails: with true as an error, with false as a plain false result. The context stays not
  // current.
  context()->get_functions()->Add("Outer(x) = Inner(x) + 1");
  context()->get_functions()->Add("Inner(x) = x * #Rate");
  EXPECT_EQ(error_of([&] { context()->Check(true); }), ERR_CALC_COMPILATION);
  EXPECT_FALSE(context()->Check(false));
  EXPECT_FALSE(context()->is_current());

  // Moving Inner to the front is enough to make both compile; no text changes.
  context()->get_functions()->Items(1)->SetIndex(0);
  EXPECT_TRUE(context()->Check(true));
  EXPECT_TRUE(context()->is_current());
  const int generation = context()->generation();
  // Rate is 2 already, so setting it to 2 changes nothing and the compiled state stays valid. An
  // explicit recompile, by contrast, advances the generation by one even without an edit.
  context()->get_constants()->Items(0)->set_value(2);
  EXPECT_TRUE(context()->is_current());
  context()->recompile();
  EXPECT_EQ(context()->generation(), generation + 1);

  // Constants and functions share one set of names, so a function called Rate clashes with the
  // constant.
  context()->get_functions()->Add("Rate(x) = x");
  EXPECT_EQ(error_of([&] { context()->Check(true); }), ERR_CALC_CTX_DUPNAME);
}

TEST_F(CalcContextTest, ChecksFormulasAndFunctions) {
  // The two checks are strict about the kind of text: a function needs a head such as f(x) =, and
  // a formula must not have one. The same mismatch gives false instead of an error when raising is
  // off.
  EXPECT_EQ(error_of([&] { context()->CheckFunction("x + 1", fclSyntax, true); }),
            ERR_CALC_REQ_FUNCTION);
  EXPECT_EQ(error_of([&] { context()->CheckFormula("f(x) = x", fclSyntax, true); }),
            ERR_CALC_REQ_FORMULA);
  EXPECT_FALSE(context()->CheckFormula("f(x) = x", fclSyntax, false));
  EXPECT_EQ(error_of([&] { context()->CheckFormula("1 +", fclSyntax, true); }),
            ERR_CALC_COMPILATION);

  cube.get_dims()->Add("Region", oft_String);
  cube.get_facts()->AddFormula("Sales", "SUM($self)");
  // The syntax level does not look names up, so an unknown field passes. From the references level
  // on it must exist in the cube.
  EXPECT_TRUE(context()->CheckFormula("Nothing * 2", fclSyntax, false));
  EXPECT_FALSE(context()->CheckFormula("Nothing * 2", fclReferences, false));
  EXPECT_EQ(error_of([&] { context()->CheckFormula("Nothing * 2", fclReferences, true); }),
            ERR_CALC_FIELD_NOT_FOUND);
  EXPECT_TRUE(context()->CheckFormula("Sales@Region", fclReferences, true));
  EXPECT_TRUE(context()->CheckFormula("Subtotal(Sales) + IsLeaf(Region)", fclCompile, true));
}

using cube_test::FactsCube;

TEST_F(FactsCube, ContextRemovalsRefusedWhileFactsAreActive) {
  TZervaCube* c = cube.get();
  c->get_calc_context()->get_constants()->Add("K", 3);
  // Missing is not defined anywhere. No fact calls Bad, yet it alone keeps fact A from being
  // activated, because the context is compiled as a whole.
  c->get_calc_context()->get_functions()->Add("Bad(x) = Missing(x)");
  c->get_facts()->AddFormula("A", "SUM($self, Amount)");
  // An invalid user function stops every fact.
  EXPECT_EQ(error_of([&] { c->get_facts()->activate(); }), ERR_CALC_COMPILATION);
  EXPECT_FALSE(c->get_facts()->get_active());
  // Clearing is allowed here since the failed activation left the facts inactive. With Bad gone,
  // both facts can start.
  c->get_calc_context()->get_functions()->Clear();
  c->get_facts()->AddFormula("B", "A * #K");
  c->get_facts()->activate();
  // B reads #K, so the constants may not be removed under active facts, and the count shows that
  // the refusal left K in place. Changing the value of K is still allowed.
  EXPECT_EQ(error_of([&] { c->get_calc_context()->get_constants()->Clear(); }), ERR_C_FACTS_ACTIVE);
  EXPECT_EQ(c->get_calc_context()->get_constants()->Count(), 1);
  c->get_calc_context()->get_constants()->Items(0)->set_value(4);
}

}  // namespace
