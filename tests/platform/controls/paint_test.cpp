/*
 * Checks painting from invalidation to pixels: which areas are repainted and how they are clipped,
 * where child controls land on the form's surface, how colours and fonts are inherited, and how a
 * control is saved as a PNG. TPainter controls record the clip box of each Paint and draw a filled
 * frame with their name, so a test can look at clips, logged text or pixels. The fixture paints
 * the form once and clears its clips before a test starts, and pump then delivers queued messages
 * and paints what is invalid.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "headless_fixture.h"
#include "platform/controls/application.h"
#include "platform/controls/snapshot.h"
#include "platform/controls/window_dc.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics_error.h"

namespace {

// Paints a frame and its name, and notes the clip box of each paint.
template <class Base>
class TPainter : public Base {
 public:
  TPainter(TComponent* owner, const char* name, TColor fill) : Base(owner), fill_(fill) {
    this->SetName(name);
  }
  std::vector<TRect> clips;

 protected:
  void Paint() override {
    TCanvas* c = this->Canvas();
    // The box is in the control's own coordinates, which is why a child's clip starts at 0, 0
    // wherever it sits.
    clips.push_back(c->ClipRect());
    c->Brush()->SetColor(fill_);
    c->Pen()->SetColor(clBlack);
    c->Rectangle(this->ClientRect());
    c->TextOut(4, 4, this->Name());
  }

 private:
  TColor fill_;
};

class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TPainter<TCustomControl>(nullptr, "Form", clSilver);
    form->SetBounds(100, 100, 240, 160);
    // Without a window there would be nothing to paint; the first full paint is then run and
    // forgotten.
    form->HandleNeeded();
    Application->ProcessMessages();
    form->clips.clear();
  }
  void TearDown() override {
    FreeAndNil(form);
    headless::reset();
  }
  // Messages go first, since handling them may invalidate more; the paint pass then covers it
  // together with the rest.
  static void pump() {
    while (DispatchPostedMessage()) {
    }
    PaintInvalidWindows();
  }

  TApplication app{nullptr};
  // Declared after app, so the global is swapped once app exists. The destructor body puts the old
  // value back before app is destroyed, and TearDown has freed the form by then.
  TApplication* keep = std::exchange(Application, &app);
  ~PaintTest() override { Application = keep; }
  TPainter<TCustomControl>* form = nullptr;
};

TEST_F(PaintTest, InvalidAreasAreCollectedAndPaintedOnceWithTheirClipBox) {
  TRect a = Rect(10, 10, 30, 20), b = Rect(50, 40, 60, 50);
  InvalidateRect(form->Handle(), &a, false);
  InvalidateRect(form->Handle(), &b, false);
  TRect pending;
  EXPECT_TRUE(GetUpdateRect(form->Handle(), &pending, false));
  // The pending area is the box round both rectangles: left and top from a, right and bottom from
  // b.
  EXPECT_EQ(pending, Rect(10, 10, 60, 50));
  pump();
  EXPECT_EQ(form->clips, (std::vector<TRect>{Rect(10, 10, 60, 50)}));
  EXPECT_FALSE(GetUpdateRect(form->Handle(), &pending, false));
  pump();
  EXPECT_EQ(form->clips.size(), 1u);

  form->Invalidate();
  // Takes back the invalidation before it was painted, so the pump adds no clip.
  ValidateRect(form->Handle(), nullptr);
  pump();
  EXPECT_EQ(form->clips.size(), 1u);
}

TEST_F(PaintTest, ChildrenPaintAtTheirPlaceWithinTheirBoundsAndWindowsClipTheirParent) {
  auto* label = new TPainter<TGraphicControl>(form, "Label", clYellow);
  label->SetParent(form);
  label->SetBounds(20, 30, 80, 40);
  auto* panel = new TPainter<TCustomControl>(form, "Panel", clAqua);
  panel->SetParent(form);
  panel->SetBounds(120, 30, 100, 100);
  auto* inner = new TPainter<TGraphicControl>(form, "Inner", clLime);
  inner->SetParent(panel);
  inner->SetBounds(50, 50, 80, 80);  // sticks out of the panel: cut at its edge
  std::shared_ptr<TPixelBuffer> surface = window_dc::surface_of(form);
  // Switched on before the paint, because the text entries looked up below come from that pass.
  surface->Log().Enabled = true;
  app.ProcessMessages();

  EXPECT_EQ(label->clips, (std::vector<TRect>{Rect(0, 0, 80, 40)}));
  // The panel is 100 wide and high and inner starts at 50, 50, so 50 of its 80 pixels remain each
  // way.
  EXPECT_EQ(inner->clips, (std::vector<TRect>{Rect(0, 0, 50, 50)}));
  auto label_text = surface->Log().FindText("Label");
  ASSERT_EQ(label_text.size(), 1u);
  EXPECT_EQ(label_text[0]->Origin, Point(20, 30));
  auto inner_text = surface->Log().FindText("Inner");
  ASSERT_EQ(inner_text.size(), 1u);
  // Origins add up through the parents: 120 + 50 across and 30 + 50 down.
  EXPECT_EQ(inner_text[0]->Origin, Point(170, 80));
  EXPECT_EQ(surface->At(60, 60), static_cast<uint32_t>(0xFFFF00));    // yellow label
  EXPECT_EQ(surface->At(125, 120), static_cast<uint32_t>(0x00FFFF));  // aqua panel
  EXPECT_EQ(surface->At(200, 120), static_cast<uint32_t>(0x00FF00));  // lime inner
  EXPECT_EQ(surface->At(230, 150), static_cast<uint32_t>(0xC0C0C0));  // silver form

  form->clips.clear();
  panel->clips.clear();
  label->clips.clear();
  label->Invalidate();  // repaints the form under the label and the label, not the panel
  pump();
  // The form's clip is the label's bounds in form coordinates: 20 + 80 = 100 and 30 + 40 = 70.
  EXPECT_EQ(form->clips, (std::vector<TRect>{Rect(20, 30, 100, 70)}));
  EXPECT_EQ(label->clips.size(), 1u);
  EXPECT_TRUE(panel->clips.empty());

  // Set the variable to a file path to keep a picture of the surface; unset, nothing is written.
  const char* shot = std::getenv("ZERVA_PAINT_SNAPSHOT");
  if (shot) surface->SaveToPng(shot, surface->BoundsRect());
}

TEST_F(PaintTest, AParentColourAndFontAreFollowedUntilAChildSetsItsOwn) {
  auto* child = new TGraphicControl(form);
  child->SetParent(form);
  form->SetColor(clNavy);
  form->Font()->SetName("Times New Roman");
  EXPECT_EQ(child->Color(), clNavy);
  EXPECT_EQ(child->Font()->Name(), "Times New Roman");
  EXPECT_TRUE(child->ParentFont());
  // Changing one property detaches the whole font, so the form's later switch to Arial no longer
  // arrives.
  child->Font()->SetSize(12);
  EXPECT_FALSE(child->ParentFont());
  child->SetColor(clRed);
  form->SetColor(clGreen);
  form->Font()->SetName("Arial");
  EXPECT_EQ(child->Color(), clRed);
  EXPECT_EQ(child->Font()->Name(), "Times New Roman");
  // Following the parent again takes its current colour at once, not at its next change.
  child->SetParentColor(true);
  EXPECT_EQ(child->Color(), clGreen);
}

TEST_F(PaintTest, ACanvasOutsideThePaintPassDrawsOnTheWindowWhenItHasOne) {
  TCustomControl loose(nullptr);
  EXPECT_THROW(loose.Canvas()->FillRect(Rect(0, 0, 1, 1)), EInvalidGraphicOperation);
  auto* panel = new TCustomControl(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 20, 20);
  panel->Canvas()->Brush()->SetColor(clRed);
  panel->Canvas()->FillRect(Rect(0, 0, 100, 100));  // clipped to the panel
  std::shared_ptr<TPixelBuffer> surface = window_dc::surface_of(form);
  EXPECT_EQ(surface->At(10, 10), 0xFF0000u);
  // The panel covers 10 up to but not including 30, so 29 is its last pixel and 30 belongs to the
  // form.
  EXPECT_EQ(surface->At(29, 29), 0xFF0000u);
  EXPECT_NE(surface->At(30, 30), 0xFF0000u);
  HDC dc = GetDC(panel->Handle());
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(ReleaseDC(panel->Handle(), dc), 1);
  EXPECT_EQ(GetDC(NewWindowHandle()), nullptr);
}

TEST_F(PaintTest, OneCallSnapshotsAControlAsItsWindowShowsIt) {
  auto* label = new TPainter<TGraphicControl>(form, "Label", clYellow);
  label->SetParent(form);
  label->SetBounds(20, 30, 80, 40);
  auto* panel = new TPainter<TCustomControl>(form, "Panel", clAqua);
  panel->SetParent(form);
  panel->SetBounds(120, 30, 100, 100);
  // The process id keeps test runs going on side by side from writing the same file.
  std::string path = ::testing::TempDir() + "snapshot_" + std::to_string(getpid()) + ".png";

  struct Case {
    TControl* control;
    unsigned width, height;
    uint8_t r, g, b;  // the pixel inside the frame at (10, 20)
  };
  for (Case c : {Case{label, 80, 40, 255, 255, 0}, Case{panel, 100, 100, 0, 255, 255},
                 Case{form, static_cast<unsigned>(form->ClientWidth()), static_cast<unsigned>(form->ClientHeight()),
                      192, 192, 192}}) {
    SnapshotPng(c.control, path);  // paints what is pending first
    png_image image;
    // libpng's simplified reader wants a zeroed structure with its version filled in before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, c.width) << c.control->Name();
    EXPECT_EQ(image.height, c.height) << c.control->Name();
    // Rows are packed at three bytes a pixel: for the 80 wide label the offset is (20 * 80 + 10) *
    // 3 = 4830. On the form this point lies left of the label, so the form's own silver shows.
    const uint8_t* p = &rgb[(20 * image.width + 10) * 3];
    EXPECT_EQ(RGB(p[0], p[1], p[2]), RGB(c.r, c.g, c.b)) << c.control->Name();
    p = rgb.data();  // the black frame of Rectangle(ClientRect)
    EXPECT_EQ(RGB(p[0], p[1], p[2]), 0u) << c.control->Name();
  }
  // Removed before the failing call, so that a file found afterwards could only have come from it.
  std::remove(path.c_str());

  TCustomControl loose(nullptr);
  EXPECT_THROW(SnapshotPng(&loose, path), EInvalidGraphicOperation);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
