// The rich edit: streaming through callbacks, RTF written and read back,
// hostile RTF, the 60-byte character format, layout measures and
// rendering by EM_FORMATRANGE, undo.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/classes/memory_stream.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/rtf_format.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/gdi.h"

namespace {

// A source of bytes for EM_STREAMIN that records how it was asked.
struct TSource {
  AnsiString data;
  size_t at = 0;
  int calls = 0;
  // Calls are counted from 1, so -1 matches none and the source never fails.
  int fail_at_call = -1;  // answers an error at that call

  // The cookie carries the address of the TSource, so the source has to live until EM_STREAMIN
  // returns. A nonzero answer ends the streaming and turns up as dwError.
  static DWORD read(DWORD_PTR cookie, uint8_t* buffer, LONG count, LONG* done) {
    auto* s = reinterpret_cast<TSource*>(cookie);
    if (++s->calls == s->fail_at_call) return 42;
    // Hands over what is left when that is less than the buffer. At the end this gives 0 bytes
    // with no error, which is how the reader learns that the data is finished.
    const size_t n = std::min(static_cast<size_t>(count), s->data.size() - s->at);
    std::memcpy(buffer, s->data.data() + s->at, n);
    s->at += n;
    *done = static_cast<LONG>(n);
    return 0;
  }
};

struct TSink {
  AnsiString data;
  // Reports the whole count as written, so the editor goes on until its output is complete.
  static DWORD write(DWORD_PTR cookie, uint8_t* buffer, LONG count, LONG* done) {
    reinterpret_cast<TSink*>(cookie)->data.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    *done = count;
    return 0;
  }
};

class RichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The form owns each editor that make() creates, so resetting it in TearDown frees the extra
    // copies of a test too.
    form.reset(new TForm(nullptr));
    form->SetBounds(0, 0, 500, 400);
    form->Show();
    edit = make();
  }
  void TearDown() override {
    form.reset();
    headless::reset();
  }
  TRichEdit* make() {
    auto* e = new TRichEdit(form.get());
    e->SetParent(form.get());
    e->SetBounds(10, 10, 300, 200);
    return e;
  }
  // Streams data in; answers dwError.
  DWORD stream_in(TRichEdit* e, const AnsiString& data, UINT format, TSource* source = nullptr) {
    TSource local;
    // A caller passes its own source to preset a failure or to read the call count afterwards. Its
    // data is overwritten here, while at and fail_at_call stay as they were.
    TSource& s = source ? *source : local;
    s.data = data;
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&s);
    es.pfnCallback = &TSource::read;
    e->Perform(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
    return es.dwError;
  }
  AnsiString stream_out(TRichEdit* e, UINT format) {
    TSink sink;
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&sink);
    es.pfnCallback = &TSink::write;
    e->Perform(EM_STREAMOUT, format, reinterpret_cast<LPARAM>(&es));
    return sink.data;
  }
  SCROLLINFO vertical(TRichEdit* e) {
    SCROLLINFO info;
    // GetScrollInfo fills in the parts that the mask asks for, so it is set before the call.
    info.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(e->Handle(), SB_VERT, &info));
    return info;
  }

  TOwnedPtr<TForm> form;
  TRichEdit* edit = nullptr;
};

TEST_F(RichEditTest, StreamInAsksUntilNoBytesAndStopsOnAnError) {
  edit->SetStreamBufferSize(4);
  TSource source;
  EXPECT_EQ(stream_in(edit, "one\r\ntwo", SF_TEXT, &source), 0u);
  EXPECT_EQ(source.calls, 3);  // 4 bytes, 4 bytes, then the empty answer
  EXPECT_EQ(edit->Text(), "one\r\ntwo");
  EXPECT_EQ(edit->Lines()->Count(), 2);

  TSource failing;
  failing.fail_at_call = 2;
  // The callback's own error number comes through unchanged. The first call had already delivered
  // 4 bytes, and they must not show in the text.
  EXPECT_EQ(stream_in(edit, "replacement text", SF_TEXT, &failing), 42u);
  EXPECT_EQ(failing.calls, 2);
  EXPECT_EQ(edit->Text(), "one\r\ntwo");  // the content stays as it was
}

// A stream that cannot tell its size and holds more than the editor's
// 256 MB is refused once that much was read, saying so.
TEST_F(RichEditTest, AStreamPastTheLimitIsRefusedSayingSo) {
  class Endless : public TStream {
   public:
    // Whatever the buffer holds: its contents never matter here.
    int32_t Read(void*, int32_t count) override { return count; }
    int32_t Write(const void*, int32_t) override { return 0; }
    // A failed seek is what hides the size, so the limit can only be noticed while reading.
    int64_t Seek(int64_t, TSeekOrigin) override { return -1; }
    using TStream::Seek;
  } endless;
  // With 16 MB a read, 16 reads reach the 256 MB limit; a small buffer would need a great many
  // more.
  edit->SetStreamBufferSize(16 << 20);
  edit->Lines()->SetText("kept");
  try {
    edit->Lines()->LoadFromStream(&endless);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "Cannot read the stream. It is too large; a rich edit takes at most 256 MB");
  }
  EXPECT_EQ(edit->Text(), "kept");
}

TEST_F(RichEditTest, ScrollRangeIsTheContentHeight) {
  // The text is emptied first because the editor refuses to change its text mode while it holds
  // any.
  edit->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  edit->Perform(EM_SETTEXTMODE, TM_PLAINTEXT);
  stream_in(edit, "only", SF_TEXT);
  // The height of one line serves as the unit for the checks below, so they don't depend on the
  // font's exact size.
  const int line = vertical(edit).nMax;
  EXPECT_GT(line, 8);
  stream_in(edit, "first\r\nsecond\r\nthird", SF_TEXT);
  const SCROLLINFO info = vertical(edit);
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 3 * line);
  // The page is the 200 pixel height that make() gives the editor.
  EXPECT_EQ(info.nPage, 200u);
  TRect r;
  edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r, edit->ClientRect());

  // Narrower, the long line wraps and the content grows.
  stream_in(edit, "a few words that will not fit on one line of a narrow box", SF_TEXT);
  edit->SetWidth(60);
  // At 60 pixels instead of 300 the single line has to break into at least three.
  EXPECT_GT(vertical(edit).nMax, 2 * line);
}

TEST_F(RichEditTest, RtfWrittenReadsBackToTheSameTextAndAttributes) {
  edit->Lines()->Add("Plain start, bold end");
  edit->Lines()->Add("Centred bullet with {braces} and \\ backslash");
  edit->Lines()->Add("Caf\xC3\xA9 \xE2\x82\xAC 12\tnext");
  // Position 13 is the b of bold, and 8 characters reach the end of the first line.
  edit->SetSelStart(13);
  edit->SetSelLength(8);
  edit->SelAttributes()->SetStyle({fsBold, fsUnderline});
  edit->SelAttributes()->SetSize(14);
  edit->SelAttributes()->SetColor(clRed);
  edit->SelAttributes()->SetName("Times New Roman");
  edit->SetSelStart(30);
  // Paragraph settings need no selected text: the caret at 30 is in the second line, and that
  // whole paragraph takes them.
  edit->SetSelLength(0);
  edit->Paragraph()->SetAlignment(taCenter);
  edit->Paragraph()->SetNumbering(nsBullet);
  edit->Paragraph()->SetLeftIndent(20);
  edit->Paragraph()->SetFirstIndent(-10);
  // These 4 characters lie inside the word backslash of the second line, well away from the bold
  // run, so the document ends up with two separate styled stretches.
  edit->SetSelStart(60);
  edit->SetSelLength(4);
  edit->SelAttributes()->SetStyle({fsItalic, fsStrikeOut});

  const AnsiString rtf = stream_out(edit, SF_RTF);
  // Stops here if the header is wrong, since input that is not RTF is accepted as plain text and
  // would only confuse the later checks.
  ASSERT_TRUE(IsRtf(rtf));
  TRichEdit* copy = make();
  EXPECT_EQ(stream_in(copy, rtf, SF_RTF), 0u);
  EXPECT_EQ(copy->Text(), edit->Text());
  // Compares the whole document model; the checks after it read single attributes through the
  // public properties.
  EXPECT_TRUE(copy->Document() == edit->Document());
  copy->SetSelStart(15);
  EXPECT_EQ(copy->SelAttributes()->Size(), 14);
  EXPECT_EQ(copy->SelAttributes()->Name(), "Times New Roman");
  EXPECT_EQ(copy->SelAttributes()->Style(), TFontStyles({fsBold, fsUnderline}));
  EXPECT_EQ(ColorToRGB(copy->SelAttributes()->Color()), ColorToRGB(clRed));
  copy->SetSelStart(30);
  EXPECT_EQ(copy->Paragraph()->Alignment(), taCenter);
  EXPECT_EQ(copy->Paragraph()->Numbering(), nsBullet);
  EXPECT_EQ(copy->Paragraph()->LeftIndent(), 20);

  // Lines load and save through RTF as well.
  TMemoryStream stream;
  edit->Lines()->SaveToStream(&stream);
  // Saving leaves the stream at its end, so without this the load would find nothing to read.
  stream.SetPosition(0);
  TRichEdit* third = make();
  third->Lines()->LoadFromStream(&stream);
  EXPECT_TRUE(third->Document() == edit->Document());
}

TEST_F(RichEditTest, HostileRtfGivesAnErrorOrPlainTextNeverACrash) {
  // Nests 100000 groups, closed correctly, so it is the depth alone that gets it refused.
  const AnsiString deep = "{\\rtf1 " + AnsiString(100000, '{') + "x" + AnsiString(100000, '}') + "}";
  const struct {
    const char* name;
    AnsiString rtf;
    bool accepted;
    // A null text means that just the acceptance is checked. In stray_closing the first brace
    // closes the outer group and ends the reading, so b is lost; in control_bytes the escaped
    // codes 0d, 00 and 0a are left out, which gives abc.
    const char* text;
  } cases[] = {
      {"deep_groups", deep, false, "kept"},
      {"huge_numbers", "{\\rtf1\\fs99999999999999999999999 big\\u-99999999999999? \\cf123456789 x\\f-2147483649 y}", true,
       nullptr},
      {"truncated", "{\\rtf1{\\fonttbl{\\f0 Ari", true, ""},
      {"truncated_text", "{\\rtf1 {\\b bold", true, "bold"},
      {"dangling_escapes", "{\\rtf1 a\\'z\\'4", true, "az"},
      {"backslash_at_end", "{\\rtf1 a\\", true, "a"},
      {"not_rtf", "just text", true, "just text"},
      {"stray_closing", "{\\rtf1 a}}}}b", true, "a"},
      {"control_bytes", "{\\rtf1 a\\'0db\\'00c\\'0a}", true, "abc"},
  };
  for (const auto& c : cases) {
    // Put back for each case, so a refused input shows as kept and an accepted one as its own
    // text, even when that is empty.
    edit->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("kept"));
    const DWORD error = stream_in(edit, c.rtf, SF_RTF);
    EXPECT_EQ(error == 0, c.accepted) << c.name;
    if (c.text) {
      EXPECT_EQ(edit->Text(), c.text) << c.name;
    }
    // Whatever was read can be laid out and written again.
    EXPECT_GE(edit->ContentHeight(), 0) << c.name;
    EXPECT_TRUE(IsRtf(stream_out(edit, SF_RTF))) << c.name;
  }
  // The same refusal reaches callers of LoadFromStream as an exception instead of an error number.
  EXPECT_THROW(
      {
        TMemoryStream stream;
        stream.Write(deep.data(), static_cast<int32_t>(deep.size()));
        stream.SetPosition(0);
        edit->Lines()->LoadFromStream(&stream);
      },
      EReadError);
}

TEST_F(RichEditTest, CharFormatRecordSetsTheWholeText) {
  edit->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("some text"));
  CHARFORMAT cf;
  // The mask says which fields count; those it leaves out are not applied.
  cf.dwMask = CFM_SIZE | CFM_FACE | CFM_BOLD | CFM_COLOR | CFM_CHARSET;
  cf.dwEffects = CFE_BOLD;
  // Heights are in twips, 20 to the point, so 240 / 20 = 12.
  cf.yHeight = 240;  // 12 pt
  cf.crTextColor = 0x0000FF;
  cf.bCharSet = 0;
  std::strcpy(cf.szFaceName, "Courier New");
  EXPECT_EQ(edit->Perform(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf)), 1);
  edit->SetSelStart(3);
  EXPECT_EQ(edit->SelAttributes()->Size(), 12);
  EXPECT_EQ(edit->SelAttributes()->Name(), "Courier New");
  EXPECT_TRUE(edit->SelAttributes()->Style().Contains(fsBold));
  EXPECT_EQ(edit->SelAttributes()->Charset(), 0);

  CHARFORMAT short_record;
  // A record that claims only 40 bytes is refused as a whole: the answer is 0, and the size stays
  // 12 although 400 twips would have meant 20 points.
  short_record.cbSize = 40;
  short_record.dwMask = CFM_SIZE;
  short_record.yHeight = 400;
  EXPECT_EQ(edit->Perform(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&short_record)), 0);
  EXPECT_EQ(edit->SelAttributes()->Size(), 12);

  CHARFORMAT read;
  edit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&read));
  EXPECT_EQ(read.yHeight, 240);
  EXPECT_STREQ(read.szFaceName, "Courier New");

  // The answer is the colour that was in force before: first the window default, then the one set
  // by this call.
  EXPECT_EQ(edit->Perform(EM_SETBKGNDCOLOR, 0, 0x00FFEEDD), static_cast<LRESULT>(ColorToRGB(clWindow)));
  EXPECT_EQ(edit->Perform(EM_SETBKGNDCOLOR, 0, 0x000000FF), 0x00FFEEDD);
}

TEST_F(RichEditTest, FormatRangeMeasuresPagesAndRenders) {
  edit->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("line one\r\nline two\r\nline three\r\nline four"));
  TBitmap page;
  page.SetSize(400, 300);
  page.Canvas()->Brush()->SetColor(clWhite);
  page.Canvas()->FillRect(Rect(0, 0, 400, 300));
  HDC dc = page.Canvas()->Handle();
  // The content is four lines high. At 96 pixels and 1440 twips to the inch a pixel is 15 twips,
  // so a 16 pixel line would be 240.
  const int line_twips = MulDiv(edit->ContentHeight() / 4, 1440, 96);

  FORMATRANGE fr;
  fr.hdc = fr.hdcTarget = dc;
  // The 5 extra twips are a third of a pixel: slack for rounding, but far too little for a third
  // line.
  fr.rc = Rect(0, 0, 1440 * 3, line_twips * 2 + 5);  // room for two lines
  fr.rcPage = fr.rc;
  // An end of -1 stands for the end of the text.
  fr.chrg = {0, -1};
  const LRESULT next = edit->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&fr));
  // The answer is the position of the first character that did not fit. A line break counts as one
  // character although the text was set with two, so this is 9 + 9 = 18.
  EXPECT_EQ(next, static_cast<LRESULT>(AnsiString("line one\rline two\r").size()));
  // The call shrinks the rectangle to the height it used; 30 twips allow for two pixels of
  // rounding.
  EXPECT_NEAR(fr.rc.Bottom, 2 * line_twips, 30);
  // A null range releases what the editor cached for this device.
  edit->Perform(EM_FORMATRANGE, 0, 0);

  // Something dark was drawn inside the rectangle and nothing below it.
  auto dark_rows = [&](int top, int bottom) {
    // Counts rows, not pixels: the first dark pixel among the leftmost 200 settles a row and the
    // scan moves to the next.
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 200; ++x)
        if ((ColorToRGB(page.Canvas()->Pixel(x, y)) & 0xFF) < 0x80) {
          ++n;
          break;
        }
    return n;
  };
  const int bottom_px = MulDiv(fr.rc.Bottom, 96, 1440);
  EXPECT_GT(dark_rows(0, bottom_px), 4);
  // Starts one row lower, because converting twips to pixels may round the edge by a pixel.
  EXPECT_EQ(dark_rows(bottom_px + 1, 300), 0);

  // Measuring the rest without rendering reaches the end.
  fr.rc = Rect(0, 0, 1440 * 3, 1440 * 3);
  // Goes on from where the first page ended, the way a caller prints page after page.
  fr.chrg = {static_cast<LONG>(next), -1};
  EXPECT_EQ(edit->Perform(EM_FORMATRANGE, 0, reinterpret_cast<LPARAM>(&fr)), edit->Document().Length());
}

TEST_F(RichEditTest, UndoTextModeAndTyping) {
  edit->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
  EXPECT_NE(edit->Perform(EM_SETTEXTMODE, TM_PLAINTEXT), 0);  // refused while not empty
  // Typed text goes to the control with the focus, so this has to come before type_text.
  edit->SetFocus();
  edit->SetSelStart(3);
  edit->SelAttributes()->SetStyle({fsBold});  // for what is typed next
  headless::type_text("de");
  EXPECT_EQ(edit->Text(), "abcde");
  // The caret reports the style of the character before it: d, typed in bold, at 4, and the
  // original a at 1.
  edit->SetSelStart(4);
  EXPECT_TRUE(edit->SelAttributes()->Style().Contains(fsBold));
  edit->SetSelStart(1);
  EXPECT_FALSE(edit->SelAttributes()->Style().Contains(fsBold));
  // One step takes back one typed character, here the e.
  EXPECT_EQ(edit->Perform(EM_UNDO), 1);
  EXPECT_EQ(edit->Text(), "abcd");
  // These two take back the d and then the text set at the start; choosing bold for the next
  // typing was no step of its own.
  edit->Perform(EM_UNDO);
  edit->Perform(EM_UNDO);
  EXPECT_EQ(edit->Text(), "");
  while (edit->Perform(EM_CANUNDO)) edit->Perform(EM_UNDO);
  EXPECT_EQ(edit->Perform(EM_UNDO), 0);
}

}  // namespace
