// The objects a report page holds: bands, text objects and rich-text
// objects (all TfrView), the user data sets that drive the data bands, and
// the page itself with its paper and margins.
//
// A page owns its views; data sets are components owned by their owner and
// named by the bands that use them. Coordinates are engine units (3.6 per
// millimetre) from the paper's top left corner.
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/string_list.h"
#include "platform/graphics/font.h"
#include "platform/graphics/geometry.h"

class TRichEdit;

// Frame sides of a text object (FrameTyp bits).
inline constexpr int frRight = 1;
inline constexpr int frBottom = 2;
inline constexpr int frLeft = 4;
inline constexpr int frTop = 8;
inline constexpr int frAllSides = 15;

// Horizontal alignment of a text object; add frVCenter to centre vertically.
inline constexpr int frLeftAlign = 0;
inline constexpr int frRightAlign = 1;
inline constexpr int frCenterAlign = 2;
inline constexpr int frVCenter = 8;

// Where an object sits in its band when the band is printed.
ZERVA_ENUM(TfrBandAlign, uint8_t, baNone, baLeft, baWidth, baRight, baFillBand);

// Band kinds, by the engine's numbers.
enum TfrBandType : int {
  btReportTitle = 0,
  btReportSummary = 1,
  btPageHeader = 2,
  btPageFooter = 3,
  btMasterData = 5,
  btCrossData = 19,
};

enum class TfrViewKind : uint8_t { Band, Memo, Rich };

class TfrView {
 public:
  explicit TfrView(TfrViewKind kind) : kind_(kind) {}
  virtual ~TfrView() = default;
  TfrView(const TfrView&) = delete;
  TfrView& operator=(const TfrView&) = delete;

  TfrViewKind Kind() const { return kind_; }
  AnsiString Name;
  int x = 0, y = 0, dx = 0, dy = 0;
  TfrBandAlign BandAlign = baNone;
  // The object's text lines (a text object's memo; empty for others).
  TStringList Memo;

  TRect BoundsRect() const { return Bounds(x, y, dx, dy); }

 private:
  TfrViewKind kind_;
};

class TfrBandView : public TfrView {
 public:
  explicit TfrBandView(TfrBandType type) : TfrView(TfrViewKind::Band), BandType(type) {}
  TfrBandType BandType;
  // The user data set a data band runs over (by name).
  AnsiString DataSet;
  // A stretching band grows to its tallest object.
  bool Stretched = false;
};

class TfrMemoView : public TfrView {
 public:
  TfrMemoView();
  TFont Font;
  TColor FillColor = clNone;  // clNone: transparent
  int FrameTyp = 0;           // frLeft | frTop ...
  int Alignment = frLeftAlign;
  bool WordWrap = true;
  int GapX = 2, GapY = 1;

  // The object's look and text, kept and put back around each callback.
  struct TState {
    AnsiString Text;
    AnsiString FontName;
    int FontSize = 0;
    TFontStyles FontStyle;
    TColor FontColor = clBlack;
    TColor FillColor = clNone;
    int FrameTyp = 0, Alignment = 0, GapX = 0, GapY = 0, dx = 0;
    bool WordWrap = true;
  };
  TState Save() const;
  void Restore(const TState& state);
};

// Rich text: the content lives in an inner rich edit that has no parent
// window until someone gives it one.
class TfrRichView : public TfrView {
 public:
  TfrRichView();
  ~TfrRichView() override;
  TRichEdit* RichEdit() { return edit_; }
  // Replaces the content with rtf (plain text when it is not RTF).
  void LoadRtf(const AnsiString& rtf);
  // The content's height laid out at width (engine units = pixels at 96 dpi).
  int MeasureHeight(int width);

 private:
  TRichEdit* edit_;
};

// A data set the report walks by count: records 0 .. RangeEndCount - 1.
class TfrUserDataset : public TComponent {
  ZERVA_CLASS(TfrUserDataset, TComponent)
  explicit TfrUserDataset(TComponent* owner) : TComponent(owner) {}

  int RangeEndCount() const { return count_; }
  void SetRangeEndCount(int value) { count_ = value < 0 ? 0 : value; }
  // The record being printed (0-based), -1 outside a run.
  int RecNo() const { return rec_no_; }
  void SetRecNo(int value) { rec_no_ = value; }

 private:
  int count_ = 0;
  int rec_no_ = -1;
};

ZERVA_ENUM(TPrinterOrientation, uint8_t, poPortrait, poLandscape);

class TfrPage {
 public:
  TfrPage();
  TfrPage(const TfrPage&) = delete;
  TfrPage& operator=(const TfrPage&) = delete;

  AnsiString Name;
  // Paper number (0: user size), size in tenths of a millimetre as given
  // (portrait), bin and orientation.
  void ChangePaper(int paper, int width, int height, int bin, TPrinterOrientation orientation);
  int PaperSize() const { return paper_; }
  int PaperWidth() const { return paper_width_; }
  int PaperHeight() const { return paper_height_; }
  int Bin() const { return bin_; }
  TPrinterOrientation Orientation() const { return orientation_; }
  // The page in engine units, orientation applied.
  int PageWidth() const;
  int PageHeight() const;

  // Margins in engine units: Left, Top, Right, Bottom distances from the edges.
  TRect pgMargins;
  // The left and right margin positions L and R, and R - L.
  int LeftMargin() const { return pgMargins.Left; }
  int RightMargin() const { return PageWidth() - pgMargins.Right; }
  int PrintableWidth() const { return RightMargin() - LeftMargin(); }

  // The page owns what is added.
  template <class T, class... A>
  T* Add(A&&... args) {
    auto view = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = view.get();
    objects_.push_back(std::move(view));
    return raw;
  }
  int ObjectCount() const { return static_cast<int>(objects_.size()); }
  TfrView* Object(int index) const { return objects_[static_cast<size_t>(index)].get(); }
  TfrView* FindObject(const AnsiString& name) const;

 private:
  int paper_ = 9;
  int paper_width_ = 2100;
  int paper_height_ = 2970;
  int bin_ = 0;
  TPrinterOrientation orientation_ = poPortrait;
  std::vector<std::unique_ptr<TfrView>> objects_;
};
