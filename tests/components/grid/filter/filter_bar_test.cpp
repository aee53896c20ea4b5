/*
 * Exercises the filter bar on a headless screen: its measured widths, the placement of its button,
 * its drawing and the opening of its drop-down list. A painting test changes the bar, calls pump()
 * so that posted messages and repaints are carried out, and then reads pixels or logged text from
 * the form's surface. The image test does without the fixture and registers the picture strips
 * itself. The last test sets a button's hover state against the cursor position.
 */
#include "components/grid/filter/filter_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "components/foundation/symbol_bitmap.h"
#include "components/grid/filter/filter_buttons.h"
#include "components/grid/filter/filter_draw.h"
#include "components/grid/filter/filter_images.h"
#include "filter_fixture.h"

namespace {

class FilterBarTest : public FilterTest {
 protected:
  // The base SetUp() has to run first, because the surface is looked up from the form it creates.
  void SetUp() override {
    FilterTest::SetUp();
    surface = window_dc::surface_of(form);
    pump();
  }
  uint32_t pixel(int x, int y) const { return surface->At(x, y); }
  // A COLORREF keeps red in the low byte while the surface keeps it in bits 16 to 23, so red and
  // blue trade places: 0x0000FF becomes 0xFF0000. ColorToRGB first resolves system colours such as
  // clBtnHighlight.
  static uint32_t rgb(TColor c) {
    COLORREF v = ColorToRGB(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  }
  // Measures with an italic copy of the bar's font, leaving the bar's own font alone. The natural
  // width is expected to fit the italic caption even while the bar is not filtered.
  int italic_width(const AnsiString& text) {
    TFont f;
    f.Assign(bar->Font());
    f.SetStyle(f.Style() << fsItalic);
    bar->Canvas()->SetFont(&f);
    return bar->Canvas()->TextWidth(text);
  }

  std::shared_ptr<TPixelBuffer> surface;
};

TEST_F(FilterBarTest, NaturalWidthLeavesRoomForTheButtonOnlyWhileFilteringIsAllowed) {
  bar->text = "";
  TOpenFilterButton* b = bar->open_filter_btn();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Width(), bar->Height() - 4);
  // The 10 is the margin of 8 that remains without a button, plus the 2 pixels kept between text
  // and button.
  EXPECT_EQ(bar->get_title_width(true), b->Width() + 10);
  bar->text = "Region";
  // With false the caption is left out, so the width is the same as for an empty text.
  EXPECT_EQ(bar->get_title_width(false), b->Width() + 10);
  EXPECT_EQ(bar->get_title_width(true), italic_width("Region  ") + b->Width() + 10);
  TRect with_button;
  bar->get_text_rect(with_button);
  EXPECT_EQ(with_button.Right, bar->Width() - 3 - b->Width() - 2);

  bar->allow_filter = false;
  TRect without;
  bar->get_text_rect(without);
  EXPECT_EQ(without.Right, bar->Width() - 3);
  EXPECT_EQ(bar->open_filter_btn(), nullptr);
  EXPECT_EQ(bar->get_title_width(true), italic_width("Region  ") + 8);
  bar->text = "";
  EXPECT_EQ(bar->get_title_width(true), 8);
}

TEST_F(FilterBarTest, SizeFollowsTheFontAndTheButtonSitsAtTheRightEnd) {
  bar->Font()->SetHeight(-14);
  // The negative font height means characters 14 pixels high, so the bar becomes 22 high and the
  // button 22 - 4 = 18.
  EXPECT_EQ(bar->Height(), 14 + 8);
  TOpenFilterButton* b = bar->open_filter_btn();
  EXPECT_EQ(b->Parent(), form);
  EXPECT_EQ(b->Height(), bar->Height() - 4);
  EXPECT_EQ(b->Top(), bar->Top() + 2);
  EXPECT_EQ(b->BoundsRect().Right, bar->BoundsRect().Right - 2);
  // The button is a child of the form, not of the bar, so moving the bar has to move the button as
  // well.
  bar->SetLeft(50);
  EXPECT_EQ(b->BoundsRect().Right, bar->BoundsRect().Right - 2);
}

TEST_F(FilterBarTest, AFilteredBarPaintsItsCaptionInItalics) {
  surface->Log().Enabled = true;
  bar->Invalidate();
  pump();
  auto plain = surface->Log().FindText("Region");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_FALSE(plain[0]->FontItalic);
  EXPECT_TRUE(plain[0]->Flags & DT_WORD_ELLIPSIS);

  // Without this the plain caption would still be in the log and the next search would find two
  // entries.
  surface->Log().Clear();
  bar->filtered = true;
  bar->Invalidate();
  pump();
  auto italic = surface->Log().FindText("Region");
  ASSERT_EQ(italic.size(), 1u);
  EXPECT_TRUE(italic[0]->FontItalic);
  // The raised edge: white top-left, black bottom-right.
  EXPECT_EQ(pixel(bar->Left(), bar->Top() + 5), rgb(clBtnHighlight));
  // Bottom is one past the last row, hence the - 1.
  EXPECT_EQ(pixel(bar->Left() + 5, bar->BoundsRect().Bottom - 1), rgb(clBlack));
}

TEST_F(FilterBarTest, OpeningAsksBeforeOpenFilterOnlyWhenItCouldOpen) {
  // A bar without a parent has no form to free it, so the test deletes it itself.
  TTestFilterBar* orphan = new TTestFilterBar(static_cast<TWinControl*>(nullptr));
  orphan->show_filter_window();
  EXPECT_TRUE(orphan->journal.empty());
  EXPECT_EQ(orphan->filter_list(), nullptr);
  delete orphan;

  bar->allow_filter = false;
  bar->show_filter_window();
  EXPECT_TRUE(bar->journal.empty());

  bar->allow_filter = true;
  bar->allow_open = false;
  bar->show_filter_window();
  // There is no "fill" after "before": a refusal ends the opening before the list is created.
  EXPECT_EQ(bar->journal, (std::vector<std::string>{"before"}));
  EXPECT_EQ(bar->filter_list(), nullptr);

  bar->allow_open = true;
  bar->values = {"a"};
  headless::click(headless::screen_point(bar->open_filter_btn(), 3, 3));
  pump();
  ASSERT_NE(bar->filter_list(), nullptr);
  EXPECT_TRUE(bar->filter_list()->Visible());
  bar->journal.clear();
  // The journal was emptied just before, so an empty one afterwards shows that a second call does
  // not even ask BeforeOpenFilter().
  bar->show_filter_window();  // already showing
  EXPECT_TRUE(bar->journal.empty());
}

TEST_F(FilterBarTest, DragsOverTheButtonReachTheBarInItsCoordinates) {
  TPoint seen{-1, -1};
  bar->OnDragOver = [&](TObject*, TObject*, int x, int y, TDragState, bool& accept) {
    seen = {x, y};
    accept = true;
  };
  TOpenFilterButton* b = bar->open_filter_btn();
  bool accept = false;
  b->DragOver(nullptr, 1, 2, dsDragMove, accept);
  EXPECT_TRUE(accept);
  // Button and bar share the form as parent, so the difference of their corners turns the button's
  // point (1, 2) into the bar's coordinates.
  EXPECT_EQ(seen, (TPoint{b->Left() - bar->Left() + 1, b->Top() - bar->Top() + 2}));
}

TEST_F(FilterBarTest, DrawFrameLeavesOutTheSkippedEdges) {
  TBitmap bmp;
  bmp.SetSize(10, 10);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, 10, 10));
  // The bottom line is drawn on row 8, the rectangle's own Bottom, and not on the row before it.
  // The white background tells a skipped edge from a drawn one.
  draw_frame(c, Rect(1, 1, 8, 8), clRed, FRAME_SKIP_TOP | FRAME_SKIP_RIGHT, clBlue);
  EXPECT_EQ(c->Pixel(1, 4), clRed);    // left
  EXPECT_EQ(c->Pixel(4, 1), clWhite);  // top skipped
  EXPECT_EQ(c->Pixel(4, 8), clBlue);   // bottom
  EXPECT_EQ(c->Pixel(8, 4), clWhite);  // right skipped
  EXPECT_EQ(c->Pixel(8, 8), clWhite);  // LineTo stops short of its end
}

// The width is that of the whole strip: ZFILTER_BAR has 108 / 9 = 12 pixels for each frame.
struct ImageCase {
  const char* name;
  int width;
  int height;
  int frames;
  TColor transparent;
};

TEST(FilterImages, EveryImageIsRegisteredAsABmpWithItsTransparentColour) {
  filter_images::register_images();
  const ImageCase cases[] = {
      {"ZFILTER_FACT_BMP", 16, 14, 1, static_cast<TColor>(0x808000)},
      {"ZFILTER_BAR", 108, 12, 9, clLime},
      {"ZCOLLAPSE_BMP", 20, 10, 2, clLime},
      {"ZGRID_BMP_MINUS", 20, 10, 2, clSilver},
      {"ZGRID_BMP_PLUS", 10, 10, 1, clSilver},
      {"CUBE_IMAGE", 16, 16, 1, clWhite},
      {"FILTER_EDIT_TB", 24, 12, 2, clLime},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Zervautils::bitmap_t strip(c.name, c.frames, false);
    TBitmap* b = strip.bitmap();
    EXPECT_EQ(b->Width(), c.width);
    EXPECT_EQ(b->Height(), c.height);
    EXPECT_EQ(b->TransparentColor(), c.transparent);
  }
  // The tick of the panel's OK button (frame 5) is black where the picture has it.
  Zervautils::bitmap_t bar(filter_images::FILTER_BAR, 9, false);
  EXPECT_EQ(bar.bitmap()->Canvas()->Pixel(5 * 12 + 2, 5), clBlack);
  EXPECT_EQ(bar.bitmap()->Canvas()->Pixel(5 * 12 + 2, 4), clLime);

  filter_images::unregister_images();
  // The last argument decides what a missing image does: true gives an empty bitmap, false throws.
  Zervautils::bitmap_t missing(filter_images::FILTER_BAR, 9, true);
  EXPECT_TRUE(missing.bitmap()->Empty());
  EXPECT_THROW(Zervautils::bitmap_t(filter_images::FILTER_BAR, 9, false), Exception);
  // The registration outlasts this test, so it is restored for whatever runs later.
  filter_images::register_images();
}

TEST_F(FilterBarTest, PicturesOfTheBarAndAnOpenList) {
  bar->values = {"North", "South", "East", "West (hidden)", "Central"};
  bar->show_filter_window();
  TDropDownFilterList* list = bar->filter_list();
  list->set_allow_filter(true);
  list->set_allow_ch_order(true);
  // Both switches were set on a list already open, so it is closed and opened again to be laid out
  // with them.
  list->DoClose(2);
  bar->show_filter_window();  // sized for the mask bar and the order buttons
  // FillFilter() inserts its values as fs_Visible, so the hidden mark is set directly in the
  // store.
  list->filter_list()->store().value(3).hidden = true;
  list->Check(1, false);
  bar->filtered = true;
  bar->Invalidate();
  list->Invalidate();
  pump();
  // The open list's OK tick sits in its slot of the strip.
  const TRect ok = list->button(5)->BoundsRect();
  // The offsets of list and button add up to a place on the surface. The first 2 is the picture's
  // inset in the button, and (2, 5) is the black pixel of frame 5 that the image test reads.
  EXPECT_EQ(pixel(list->Left() + ok.Left + 2 + 2, list->Top() + ok.Top + 2 + 5), rgb(clBlack));
  // A picture is written only when the variable names a file; no expectation depends on it.
  if (const char* shot = std::getenv("ZERVA_FILTER_SNAPSHOT")) surface->SaveToPng(shot, Rect(0, 0, 400, 300));

  list->set_disallow_multiple_checks(true);
  list->Invalidate();
  pump();
  if (const char* shot = std::getenv("ZERVA_FILTER_SNAPSHOT_RADIO")) surface->SaveToPng(shot, Rect(0, 0, 400, 300));
}

}  // namespace

namespace {

// Opens the inherited hover state to the test.
class THoverButton : public TFilterListButton {
 public:
  explicit THoverButton(TWinControl* parent) : TFilterListButton(parent, 0, TNotifyEvent()) {}
  bool hot() const { return MouseInControl(); }
};

TEST_F(FilterBarTest, AFlatButtonThatMissedTheMouseLeavingCoolsDownAtTheHoverCheck) {
  auto* b = new THoverButton(form);
  b->SetBounds(200, 100, 16, 16);
  headless::mouse_move(headless::screen_point(b, 5, 5));
  pump();
  ASSERT_TRUE(b->hot());
  Zervautils::refresh_child_hover(form);
  EXPECT_TRUE(b->hot());  // still under the mouse

  SetCursorPos(0, 0);  // the mouse left without a move message
  // No message told the button, so its state is stale until refresh_child_hover() compares it with
  // the cursor, now outside the form at (100, 100).
  EXPECT_TRUE(b->hot());
  Zervautils::refresh_child_hover(form);
  EXPECT_FALSE(b->hot());
}

}  // namespace
