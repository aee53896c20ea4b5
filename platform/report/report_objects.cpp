/*
 * Implements the state that report objects and pages keep between callbacks and paper changes. A
 * text object can copy its settings out and back, a rich-text object passes its content to an
 * inner edit control it owns, and a page turns paper size and orientation into engine units.
 */
#include "platform/report/report_objects.h"

#include "platform/classes/memory_stream.h"
#include "platform/controls/rich_edit.h"
#include "platform/report/paper_sizes.h"

ZERVA_PUBLISHED(TfrUserDataset, Property("RangeEndCount", &TfrUserDataset::RangeEndCount,
                                         &TfrUserDataset::SetRangeEndCount)
                                    .Default(0))

TfrMemoView::TfrMemoView() : TfrView(TfrViewKind::Memo) {
  Font.SetName("Arial");
  Font.SetSize(10);
  Font.SetColor(clBlack);
}

// Save and Restore must list the same fields: one missing from either would let a callback's
// change carry over into the next call. Position and dy are not among them.
TfrMemoView::TState TfrMemoView::Save() const {
  TState s;
  s.Text = Memo.Text();
  s.FontName = Font.Name();
  s.FontSize = Font.Size();
  s.FontStyle = Font.Style();
  s.FontColor = Font.Color();
  s.FillColor = FillColor;
  s.FrameTyp = FrameTyp;
  s.Alignment = Alignment;
  s.GapX = GapX;
  s.GapY = GapY;
  s.dx = dx;
  s.WordWrap = WordWrap;
  return s;
}

void TfrMemoView::Restore(const TState& s) {
  Memo.SetText(s.Text);
  Font.SetName(s.FontName);
  Font.SetSize(s.FontSize);
  Font.SetStyle(s.FontStyle);
  Font.SetColor(s.FontColor);
  FillColor = s.FillColor;
  FrameTyp = s.FrameTyp;
  Alignment = s.Alignment;
  GapX = s.GapX;
  GapY = s.GapY;
  dx = s.dx;
  WordWrap = s.WordWrap;
}

TfrRichView::TfrRichView() : TfrView(TfrViewKind::Rich), edit_(new TRichEdit(nullptr)) {
  edit_->SetWordWrap(false);
  edit_->SetBorderStyle(bsNone);
}

TfrRichView::~TfrRichView() {
  // The edit was created without an owner, so it has to be freed here.
  edit_->Free();
}

void TfrRichView::LoadRtf(const AnsiString& rtf) {
  TMemoryStream stream;
  stream.Write(rtf.data(), static_cast<int32_t>(rtf.size()));
  // Writing leaves the position at the end; loading has to start from the beginning.
  stream.SetPosition(0);
  edit_->Lines()->LoadFromStream(&stream);
}

int TfrRichView::MeasureHeight(int width) {
  // The new width stays set on the edit after the measurement.
  edit_->SetWidth(width);
  return edit_->ContentHeight();
}

TfrPage::TfrPage() = default;

void TfrPage::ChangePaper(int paper, int width, int height, int bin,
                          TPrinterOrientation orientation) {
  paper_ = paper;
  const TfrPaperInfo* info = paper == kUserPaper ? nullptr : FindPaper(paper);
  // A known paper number decides the size; a user size (or one the table
  // lacks) keeps the size given, when there is one.
  if (info) {
    paper_width_ = info->Width;
    paper_height_ = info->Height;
  } else if (width > 0 && height > 0) {
    paper_width_ = width;
    paper_height_ = height;
  }
  bin_ = bin;
  orientation_ = orientation;
}

int TfrPage::PageWidth() const {
  // The stored size is portrait, so landscape swaps the sides here: 2100 tenths of a millimetre at
  // 3.6 units per millimetre make 756 units.
  return TenthsMMToUnits(orientation_ == poLandscape ? paper_height_ : paper_width_);
}

int TfrPage::PageHeight() const {
  return TenthsMMToUnits(orientation_ == poLandscape ? paper_width_ : paper_height_);
}

TfrView* TfrPage::FindObject(const AnsiString& name) const {
  // With duplicate names the object added first is found.
  for (const auto& v : objects_)
    if (v->Name == name) return v.get();
  return nullptr;
}
