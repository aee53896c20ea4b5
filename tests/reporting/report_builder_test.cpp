// The report builder on small pivots: what lands on the prepared pages,
// the PDF read back, scaling, shrink-to-fit and failures.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

#include "platform/report/page_renderer.h"
#include "platform/report/pdf_writer.h"
#include "tests/reporting/print_fixture.h"

namespace {

using namespace print_test;

bool have_tool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

int count_words(const std::string& text, const std::string& word) {
  const std::regex re("(^|[^A-Za-z0-9.])" + std::regex_replace(word, std::regex(R"([.])"), R"(\.)") +
                      "(?![A-Za-z0-9])");
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re),
                                        std::sregex_iterator()));
}

class ReportBuilderTest : public PrintTest {};

TEST_F(ReportBuilderTest, SmallPivotPrintsEveryCellTextOnce) {
  PivotGrid grid;
  grid.header = "Quarterly fruit";
  grid.footer = "Closing remark";
  ASSERT_TRUE(Run(grid));
  ASSERT_EQ(pages.Count(), 1);
  // Texts and how many cells show them.
  std::map<std::string, int> expected = {{"Region", 1}, {"Fruit", 1}, {"North", 1}, {"South", 1},
                                         {"Apples", 1}, {"Pears", 1}, {"Plums", 1}, {"Qty", 3},
                                         {"Amount", 3}};
  for (int f = 1; f <= 2; ++f)
    for (int h = 1; h <= 3; ++h)
      for (int v = 1; v <= 2; ++v) expected[std::to_string(f * 100 + h * 10 + v) + ".5"] = 1;
  std::map<std::string, int> seen;
  for (const std::string& t : CellTexts(0))
    if (!t.empty()) ++seen[t];
  EXPECT_EQ(seen, expected);
  EXPECT_NE(pages[0].FindBox("richedit_header"), nullptr);
  EXPECT_NE(pages[0].FindBox("richedit_footer"), nullptr);
  EXPECT_EQ(pages[0].FindBox("date_cell"), nullptr);
  ASSERT_NE(pages[0].FindBox("page_no"), nullptr);
  EXPECT_EQ(pages[0].FindBox("page_no")->Text(), "1");

  if (const char* png = std::getenv("ZERVA_PRINT_PNG")) SavePreparedPageToPng(pages[0], png, 1.5);
  if (!have_tool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  char dir[] = "/tmp/zerva_print_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string pdf = std::string(dir) + "/pivot.pdf";
  SavePreparedPagesToPdf(pages, pdf);
  const std::string text = run("pdftotext '" + pdf + "' -");
  std::remove(pdf.c_str());
  rmdir(dir);
  expected["Quarterly"] = 1;
  expected["remark"] = 1;
  for (const auto& [word, n] : expected) EXPECT_EQ(count_words(text, word), n) << word << "\n" << text;
}

}  // namespace
