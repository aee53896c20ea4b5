// The header and footer text: joining the lines for the rich edit, the
// rich-versus-plain decision, the height the text needs and its drawing.
#include <string>
#include <vector>

#include "components/grid/pivot_grid/strings_stream.h"
#include "pivot_fixture.h"
#include "platform/classes/string_list.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

using slice_test::message_of;

namespace {

// A list whose lines after the first cannot be read.
class TFailingStrings : public TStringList {
 public:
  // The first line stays readable so that the choice between rich and plain text can still be
  // made; the failure then comes while the text is being streamed.
  AnsiString Strings(int index) const override {
    if (index > 0) throw Exception("unreadable");
    return TStringList::Strings(index);
  }
};

// What the callback hands the control, pulled through buffers of size cb.
std::string pull(TStrings* list, LONG cb) {
  strings_stream_t state(list);
  std::string out;
  std::vector<uint8_t> buffer(static_cast<size_t>(cb));
  // Bounds the loop, so a callback that never reports the end fails the comparison instead of
  // hanging the test.
  for (int guard = 0; guard < 1000; ++guard) {
    // Starting from -1 ends the loop if the callback leaves the count untouched.
    LONG done = -1;
    EXPECT_EQ(strings_stream_callback(reinterpret_cast<DWORD_PTR>(&state), buffer.data(), cb, &done), 0u);
    if (done <= 0) break;
    EXPECT_LT(done, cb);                     // room for the zero byte
    EXPECT_EQ(buffer[static_cast<size_t>(done)], 0);
    // The count excludes the zero byte, so the pieces join without gaps.
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(done));
  }
  return out;
}

// A list of the texts (a list cannot be copied).
struct Lines : TStringList {
  Lines(std::initializer_list<const char*> texts) {
    for (const char* t : texts) Add(t);
  }
};

}  // namespace

TEST(StringsStream, LinesAreJoinedByCrLfWhateverTheBufferSize) {
  Lines three{"L1", "L2", "L3"};
  Lines blanks{"", "x", ""};
  TStringList none;
  // Two bytes are the least that can carry one character and the zero byte. The joined text of the
  // first list has 10 characters, so sizes up to 10 split it, 11 just holds it and 12 leaves a
  // byte over; small sizes also cut a line break in half.
  for (LONG cb = 2; cb <= 12; ++cb) {
    SCOPED_TRACE(cb);
    EXPECT_EQ(pull(&three, cb), "L1\r\nL2\r\nL3");
    // Three lines have two separators: the empty first and last lines show up as a leading and a
    // trailing break, and none is added after the last line.
    EXPECT_EQ(pull(&blanks, cb), "\r\nx\r\n");
    EXPECT_EQ(pull(&none, cb), "");
  }
}

TEST(StringsStream, AFailingListStopsTheControl) {
  TFailingStrings list;
  list.Add("first");
  list.Add("second");
  strings_stream_t state(&list);
  uint8_t buffer[64];
  LONG done = 0;
  // The exception must not leave the callback, which is called from the control; a nonzero result
  // is how a stream callback tells a rich edit to stop.
  EXPECT_EQ(strings_stream_callback(reinterpret_cast<DWORD_PTR>(&state), buffer, 64, &done), 1u);
}

TEST_F(PivotTest, FirstLineDecidesBetweenRichAndPlainText) {
  TCustomRichEdit* edit = grid->richedit(200);
  struct Case {
    const char* first;
    UINT format;
  };
  // The text is rich when its first line begins with the five characters {\rtf. One character
  // less, or anything in front of them, makes it plain.
  for (const Case& c : {Case{"{\\rtf1 {\\b bold}}", SF_RTF}, Case{"{\\rtf", SF_RTF}, Case{"x{\\rtf1}", SF_TEXT},
                        Case{"rtf", SF_TEXT}, Case{"", SF_TEXT}, Case{"{\\rt", SF_TEXT}}) {
    SCOPED_TRACE(c.first);
    Lines list{c.first};
    strings_stream_t state(&list);
    EXPECT_EQ(stream_strings_in(state, edit->Handle()), c.format);
    // The same edit serves all cases, so each load must also switch the control's text mode in
    // both directions.
    EXPECT_EQ(SendMessage(edit->Handle(), EM_GETTEXTMODE, 0, 0),
              static_cast<LRESULT>(c.format == SF_TEXT ? TM_PLAINTEXT : TM_RICHTEXT));
  }
  Lines rich{"{\\rtf1 {\\b bold} text}"};
  strings_stream_t state(&rich);
  stream_strings_in(state, edit->Handle());
  EXPECT_EQ(edit->Lines()->Strings(0), "bold text");  // a plain text before left rich mode intact
}

TEST_F(PivotTest, PlainTextTheWindowRefusesRaisesRichTextDoesNot) {
  TCustomRichEdit* edit = grid->richedit(200);
  TFailingStrings plain;
  plain.Add("a");
  plain.Add("b");
  strings_stream_t state(&plain);
  // Both lists fail at their second line, after the format has been chosen. Plain text turns that
  // failure into an exception, while rich text returns its format as usual.
  EXPECT_EQ(message_of([&] { stream_strings_in(state, edit->Handle()); }), "Error rtf string loading.");
  TFailingStrings rich;
  rich.Add("{\\rtf1 a");
  rich.Add("}");
  strings_stream_t rich_state(&rich);
  EXPECT_EQ(stream_strings_in(rich_state, edit->Handle()), SF_RTF);
}

TEST_F(PivotTest, FooterHeightCases) {
  TFooterSettings* footer = grid->get_footer();
  HWND edit = grid->richedit(300)->Handle();
  // A height of 0 wins over the text: nothing is measured even though the footer has a line.
  footer->set_height_prop(0);
  footer->get_text()->Add("text");
  EXPECT_EQ(footer->GetHeight(edit), 0);
  footer->set_height_prop(-1);
  // A height of -1 asks for the text to be measured, which takes an edit window; without one the
  // -1 comes back unchanged.
  EXPECT_EQ(footer->GetHeight(nullptr), -1);
  footer->get_text()->Clear();
  // An empty text needs no height, even when measured.
  EXPECT_EQ(footer->GetHeight(edit), 0);
  footer->get_text()->Add("one");
  const int one = footer->GetHeight(edit);
  EXPECT_GT(one, 5);
  footer->get_text()->Add("two");
  const int two = footer->GetHeight(edit);
  EXPECT_GT(two, one);
}

TEST_F(PivotTest, HeaderLinesDoNotWrapInANarrowFrame) {
  THeaderSettings* header = grid->get_header();
  header->get_text()->Add("several words that would need more than one line in a narrow frame");
  const int wide = grid->header_footer_height(header, 600);
  // Equal heights at 600 and 80 pixels show that the long line is cut and not wrapped; a real
  // second line does add height.
  EXPECT_EQ(grid->header_footer_height(header, 80), wide);
  header->get_text()->Add("a second line");
  EXPECT_GT(grid->header_footer_height(header, 80), wide);
  // The measuring edit keeps no undo copies of what it is given.
  TCustomRichEdit* edit = grid->richedit(80);
  EXPECT_FALSE(edit->WordWrap());
  EXPECT_EQ(edit->Perform(EM_CANUNDO), 0);
}

TEST_F(PivotTest, HeaderIsDrawnIntoItsRectangleOnly) {
  THeaderSettings* header = grid->get_header();
  header->get_text()->Add("Quarterly sales");
  // The marker stands on the second line, so the text remains plain and is drawn in the header's
  // red font.
  header->get_text()->Add("{\\rtf not at the start}");
  header->get_font()->SetColor(clRed);
  TBitmap bitmap;
  bitmap.SetSize(240, 80);
  TCanvas* canvas = bitmap.Canvas();
  // A white background makes any other colour outside the rectangle count as spilled drawing.
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(Rect(0, 0, 240, 80));
  const TRect rect = Rect(10, 10, 230, 70);
  grid->draw_header_footer(header, canvas, rect);
  int red_inside = 0;
  int marked_outside = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 240; ++x) {
      const TColor c = canvas->Pixel(x, y);
      if (rect.Contains(Point(x, y))) {
        // The low byte of a colour is red and the next one green. Pure red (255, 0) passes, white
        // (255, 255) fails on green, and the loose limits admit strongly red edge pixels of
        // smoothed letters.
        if ((c & 0xFF) > 0x80 && ((c >> 8) & 0xFF) < 0x60) ++red_inside;  // the element's font colour
      } else if (c != clWhite) {
        ++marked_outside;
      }
    }
  }
  EXPECT_GT(red_inside, 20);
  EXPECT_EQ(marked_outside, 0);
}

TEST_F(PivotTest, EditorsChangeHeaderSettingsThroughTheGridsInterface) {
  THeaderFooterGridIntf* intf = grid;
  THeaderFooterSettingsIntf* header = intf->header_settings();
  // The interface must hand out the grid's own settings object, because the checks at the end read
  // the changes back through the grid.
  ASSERT_EQ(header, grid->get_header());
  EXPECT_EQ(intf->footer_settings(), grid->get_footer());
  slice_test::ChainRecorder seen(grid->chain());
  header->SetHeight(40);
  header->SetVisible(true);
  header->SetAboveTitle(true);
  EXPECT_TRUE(seen.bits.empty());  // set directly; the editor reports once
  // The bits given here arrive unchanged on the grid's chain, as one report for the three settings
  // above.
  header->changed(0x100);
  EXPECT_EQ(seen.bits, std::vector<unsigned>{0x100});
  EXPECT_EQ(grid->get_header()->get_height_prop(), 40);
  EXPECT_TRUE(grid->get_header()->get_above_title());
  // A fixed height is returned as it is, without measuring the text: the header here has no lines
  // and still takes 40 pixels.
  EXPECT_EQ(grid->header_footer_height(grid->get_header(), 300), 40);
}
