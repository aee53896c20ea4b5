// Output of prepared pages: PDF through cairo (checked with poppler's tools
// when they are installed), PNG through the canvas, and print jobs on the
// headless printer.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/graphics/font_engine.h"
#include "platform/report/page_renderer.h"
#include "platform/report/pdf_writer.h"
#include "tests/platform/report/report_fixture.h"
#include "tests/platform/report/shell_tool.h"
#include "tests/support/killed_midway.h"

namespace {

// Saves prepared pages as PDF and PNG and inspects the bytes, text positions and files that
// result. Each test works in its own temporary folder with a report of five columns 200 wide,
// which comes to two pages; the folder is deleted afterwards with whatever it holds. Files are
// read back whole, and one that cannot be opened reads as an empty string, so checks for emptiness
// cover a missing file too. Checks that depend on poppler's tools are skipped where those are not
// installed.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The umask can be read only by setting it, so a throwaway value is set and the old one put back
// at once. It belongs to the whole process, so no other thread should create files meanwhile.
mode_t current_umask() {
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

using shell_tool::have_tool;
using shell_tool::run;

class ReportOutputTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    char tmpl[] = "/tmp/zerva_report_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    Build(3, 5);
    FillCells({200, 200, 200, 200, 200});
    ASSERT_TRUE(report->PrepareReport());
  }
  void TearDown() override {
    std::system(("rm -rf '" + dir + "'").c_str());
    ReportTest::TearDown();
  }
  std::string dir;
};

TEST_F(ReportOutputTest, PdfHoldsEveryTextAndRendersWithPoppler) {
  const std::string pdf = dir + "/report.pdf";
  SavePreparedPagesToPdf(report->PreparedPages(), pdf);
  ASSERT_EQ(slurp(pdf).substr(0, 5), "%PDF-");
  struct stat st {};
  ASSERT_EQ(stat(pdf.c_str(), &st), 0);
  // With a umask of 022, for example, the file must come out as 0644.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~current_umask());  // not the temporary file's 0600
  if (!have_tool("pdftotext") || !have_tool("pdftoppm"))
    GTEST_SKIP() << "poppler-utils is not installed";
  const std::string text = run("pdftotext -layout '" + pdf + "' -");
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) {
      const std::string cell = "r" + std::to_string(r) + "c" + std::to_string(c);
      EXPECT_NE(text.find(cell), std::string::npos) << cell;
    }
  // pdftotext ends each page with a form feed, so two of them mean two pages.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);  // two pages
  ASSERT_EQ(std::system(("pdftoppm -r 72 -png '" + pdf + "' '" + dir + "/page'").c_str()), 0);
  // Skips the first byte of the PNG signature, which is not a letter. pdftoppm adds the page
  // number to the given prefix.
  EXPECT_EQ(slurp(dir + "/page-1.png").substr(1, 3), "PNG");
  EXPECT_EQ(slurp(dir + "/page-2.png").substr(1, 3), "PNG");
}

// The words in the PDF sit where the layout put them and are as wide as the
// canvas measured them.
TEST_F(ReportOutputTest, PdfTextWidthsAreTheLayoutsWidths) {
  const std::string pdf = dir + "/report.pdf";
  // Page indexes count from 0, so this saves the first page alone. It holds columns 0 to 2, and
  // with them both words searched for below.
  SavePreparedPagesToPdf(report->PreparedPages(), pdf, {0});
  if (!have_tool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string html = run("pdftotext -bbox '" + pdf + "' -");
  const auto& page = report->PreparedPages()[0];
  for (const char* word : {"r0c0", "r2c1"}) {
    const TfrPreparedBox* box = page.FindText(word)[0];
    // Converts layout units, 91.44 to the inch, into PDF points, 72 to the inch: a column of 200
    // units is about 157.5 points wide.
    const double pt = 72.0 / 91.44;
    const int width = ResolveFont(BoxFontRequest(*box)).TextWidth(word);
    std::smatch m;
    // Captures the left and right edges of the word; the other attributes are matched but not
    // kept.
    const std::regex re(
        std::string("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>") + word + "<");
    ASSERT_TRUE(std::regex_search(html, m, re)) << word;
    // Text starts GapX inside the left edge of its box, not on the edge itself.
    EXPECT_NEAR(std::stod(m[1]), (box->Bounds.Left + box->GapX) * pt, 0.5) << word;
    EXPECT_NEAR(std::stod(m[2]) - std::stod(m[1]), width * pt, 1.0) << word;
  }
}

TEST_F(ReportOutputTest, PngHasTheSignatureAndThePagesPixelSize) {
  const auto& page = report->PreparedPages()[0];
  for (double scale : {1.0, 2.0}) {
    const std::string png = dir + "/page.png";
    SavePreparedPageToPng(page, png, scale);
    const std::string data = slurp(png);
    // The reads below reach byte 23: an 8-byte signature, the chunk's length and type at 4 bytes
    // each, then width and height.
    ASSERT_GT(data.size(), 24u);
    EXPECT_EQ(data.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // PNG stores integers with the high byte first. Each char goes through uint8_t because a
    // signed char of 0x80 or more would otherwise spread its sign bit over the higher bytes.
    auto be32 = [&](size_t at) {
      return (static_cast<uint32_t>(static_cast<uint8_t>(data[at])) << 24) |
             (static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 16) |
             (static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 8) |
             static_cast<uint8_t>(data[at + 3]);
    };
    EXPECT_EQ(be32(16), static_cast<uint32_t>(std::lround(page.Width * scale)));
    EXPECT_EQ(be32(20), static_cast<uint32_t>(std::lround(page.Height * scale)));
  }
}

TEST_F(ReportOutputTest, PdfOfPagesThatDoNotExistIsRefusedAndLeavesNoFile) {
  const std::string pdf = dir + "/bad.pdf";
  // Page 0 exists and page 7 does not; one bad index refuses the whole save.
  EXPECT_THROW(SavePreparedPagesToPdf(report->PreparedPages(), pdf, {0, 7}), EReportError);
  EXPECT_TRUE(slurp(pdf).empty());
  EXPECT_THROW(SavePreparedPagesToPdf(report->PreparedPages(), dir + "/missing/x.pdf"),
               EReportError);
  EXPECT_THROW(SavePreparedPagesToPdf(TfrPreparedPages(), pdf), EReportError);
  EXPECT_TRUE(slurp(pdf).empty());
}

// A PDF save killed midway, or one that fails, leaves the old file and
// nothing of its own; errors name the file and the system's reason.
TEST_F(ReportOutputTest, AKilledOrFailedPdfSaveLeavesOnlyTheOldFile) {
  const std::string pdf = dir + "/report.pdf";
  std::ofstream(pdf, std::ios::binary) << "old contents";
  EXPECT_TRUE(test_support::killed_midway(
      1000, [&] { SavePreparedPagesToPdf(report->PreparedPages(), pdf); }));
  // The old bytes survive only if the save does not write into the target file directly.
  EXPECT_EQ(slurp(pdf), "old contents");
  std::vector<std::string> names;
  // Lists the folder so that a temporary file left under whatever name would show up.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"report.pdf"});
  try {
    SavePreparedPagesToPdf(report->PreparedPages(), dir + "/missing/x.pdf");
    // Reached only if the save did not throw; without it a silent success would pass the test.
    ADD_FAILURE() << "no error";
  } catch (const EReportError& e) {
    EXPECT_EQ(std::string(e.Message),
              "Cannot create file \"" + dir + "/missing/x.pdf\". No such file or directory");
  }
}

}  // namespace
