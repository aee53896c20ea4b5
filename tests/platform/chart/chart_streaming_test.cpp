/*
 * Writes charts to the binary form format, reads them back and compares the results, then feeds
 * the reader damaged and out-of-range input. MakeChart builds a chart whose settings come from
 * kChartValues through dotted property paths, plus five series, and the round-trip and damage
 * tests start from it. WriteForm and ReadForm carry a component to and from bytes, while
 * TextToBinary and BinaryToText let tests state or inspect a form as text. Classes must be
 * registered before a form is read, because the reader creates objects by the class names stored
 * in it.
 */
#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/chart_shape.h"
#include "platform/chart/line_series.h"
#include "platform/chart/pie_series.h"
#include "platform/classes/class_registry.h"

using namespace chart_fixture;

namespace {

// The chart settings that stored charts carry, in this order.
const char* const kStoredNames[] = {
    "AllowPanning", "AllowZoom",  "AnimatedZoom", "AnimatedZoomSteps", "BackImage",    "BackImageInside",
    "BackImageMode", "BackWall",  "BottomWall",   "Foot",              "Gradient",     "LeftWall",
    "MarginBottom", "MarginLeft", "MarginRight",  "MarginTop",         "PrintProportional", "Title",
    "AxisVisible",  "BackColor",  "BottomAxis",   "Chart3DPercent",    "ClipPoints",   "DepthAxis",
    "Frame",        "LeftAxis",   "Legend",       "MaxPointsPerPage",  "Monochrome",   "Page",
    "RightAxis",    "ScaleLastPage", "TopAxis",   "View3D",            "View3DOptions", "View3DWalls"};

// A 2x3 PNG header: signature and IHDR chunk (pixels are not checked).
AnsiString TinyPng() {
  const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0,    0,   0,   2,   0,    0,    0,    3,    8, 6, 0, 0,  0,   0x12, 0x34, 0x56, 0x78};
  // The length is passed explicitly, since the zero bytes would end a C string early.
  return AnsiString(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Every chart setting away from its default, sub-objects included.
const std::pair<const char*, const char*> kChartValues[] = {
    {"AllowPanning", "pmVertical"},       {"AllowZoom", "False"},
    {"AnimatedZoom", "True"},             {"AnimatedZoomSteps", "20"},
    {"BackImageInside", "True"},          {"BackImageMode", "pbmTile"},
    {"BackWall.Color", "255"},            {"BackWall.Size", "6"},
    {"BackWall.Transparent", "True"},     {"BackWall.Pen.Width", "2"},
    {"BottomWall.Color", "65280"},        {"LeftWall.Pen.Visible", "False"},
    {"Foot.Text", "made by\nus"},         {"Foot.Alignment", "ctaRight"},
    {"Gradient.Visible", "True"},         {"Gradient.Direction", "gdRightLeft"},
    {"Gradient.StartColor", "1"},         {"Gradient.EndColor", "2"},
    {"MarginBottom", "0"},                {"MarginLeft", "10"},
    {"MarginRight", "50"},                {"MarginTop", "7"},
    {"PrintProportional", "False"},       {"Title.Text", "Sales\nby region"},
    {"Title.Color", "16777215"},          {"Title.FontColor", "255"},
    {"Title.Frame.Visible", "True"},      {"Title.Visible", "False"},
    {"AxisVisible", "False"},             {"BackColor", "12632256"},
    {"BottomAxis.Title.Caption", "Region"}, {"BottomAxis.LabelsAngle", "90"},
    {"BottomAxis.Automatic", "False"},    {"BottomAxis.Minimum", "-2.5"},
    {"BottomAxis.Maximum", "1e+20"},      {"BottomAxis.Increment", "0.25"},
    {"BottomAxis.AxisValuesFormat", "0.00"}, {"BottomAxis.Grid.Color", "128"},
    {"Chart3DPercent", "40"},             {"ClipPoints", "False"},
    {"DepthAxis.Visible", "True"},        {"DepthAxis.Title.Caption", "Depth"},
    {"Frame.Width", "3"},                 {"LeftAxis.Title.Caption", "Amount"},
    {"LeftAxis.Title.Angle", "270"},      {"LeftAxis.Logarithmic", "True"},
    {"LeftAxis.Inverted", "True"},        {"LeftAxis.Labels", "False"},
    {"Legend.Alignment", "laBottom"},     {"Legend.LegendStyle", "lsValues"},
    {"Legend.Visible", "False"},          {"Legend.MaxEntries", "5"},
    {"Legend.Inverted", "True"},          {"Legend.Frame.Color", "255"},
    {"MaxPointsPerPage", "12"},           {"Monochrome", "True"},
    {"Page", "3"},                        {"RightAxis.Visible", "False"},
    {"ScaleLastPage", "False"},           {"TopAxis.Title.Visible", "False"},
    {"View3D", "False"},                  {"View3DOptions.Elevation", "300"},
    {"View3DOptions.HorizOffset", "-20"}, {"View3DOptions.Orthogonal", "False"},
    {"View3DOptions.Perspective", "60"},  {"View3DOptions.Rotation", "10"},
    {"View3DOptions.VertOffset", "5"},    {"View3DOptions.Zoom", "250"},
    {"View3DWalls", "False"},
};

class ChartStreamingTest : public ::testing::Test {
 protected:
  void SetUp() override { Register(); }

  // A chart with every setting changed and three series of three classes.
  static TTestChart* MakeChart() {
    // The chart has no owner, so the caller must free it. The series are owned by the chart and go
    // with it, which also places them inside its form when it is written.
    auto* chart = new TTestChart(nullptr);
    chart->SetName("Chart1");
    // A dotted path walks into sub-objects: BackWall.Pen.Width goes through the wall and its pen
    // before 2 is parsed for the last property.
    for (const auto& [path, value] : kChartValues) SetPath(chart, path, value);
    chart->BackImage()->LoadFromBytes(TinyPng());
    auto* bars = new TBarSeries(chart);
    bars->SetName("Bars");
    bars->SetTitle("Bars");
    bars->SetMultiBar(mbStacked100);
    bars->SetBarWidthPercent(33);
    bars->SetSeriesColor(0x0000FF);
    bars->Marks()->SetVisible(true);
    bars->Marks()->SetStyle(smsValue);
    // Both handlers are methods of the chart, the root of the form. A form stores a handler by
    // name, so reading has to find that name again on the new root.
    bars->OnClick = TNotifyEvent(chart, &TTestChart::SeriesClick);
    bars->OnGetMarkText = TSeriesOnGetMarkText(chart, &TTestChart::GetMark);
    auto* line = new TLineSeries(chart);
    line->SetName("Line");
    line->SetActive(false);
    line->Pointer()->SetVisible(true);
    line->Pointer()->SetStyle(spsDiamond);
    line->LinePen()->SetWidth(4);
    line->SetValueFormat("0.0");
    auto* shape = new TChartShape(chart);
    shape->SetName("Shape");
    shape->SetStyle(chasTriangle);
    shape->Text()->SetText("inside\nthe shape");
    shape->SetX0(-1.5);
    shape->SetShowInLegend(false);
    // Settings whose default depends on the class.
    auto* pie = new TPieSeries(chart);
    pie->SetName("Pie");
    pie->SetColorEachPoint(false);
    auto* points = new TPointSeries(chart);
    points->SetName("Points");
    points->Pointer()->SetVisible(false);
    // Attached in another order than created: the shape was made third but goes first. A reader
    // that rebuilt the chart by creation order would put it at index 2 and fail the comparison by
    // index.
    shape->SetParentChart(chart);
    bars->SetParentChart(chart);
    line->SetParentChart(chart);
    pie->SetParentChart(chart);
    points->SetParentChart(chart);
    return chart;
  }
};

TEST_F(ChartStreamingTest, StoredChartPropertiesArePublishedInOrder) {
  std::vector<AnsiString> names;
  // Events are skipped, and so is whatever TCustomControl already publishes, which leaves the
  // properties the chart classes add.
  for (const TPropInfo* prop : GetPropList(TChart::StaticClass()))
    if (prop->PropType->Kind != tkMethod && !GetPropInfo(TCustomControl::StaticClass(), prop->Name))
      names.push_back(prop->Name);
  EXPECT_EQ(names, std::vector<AnsiString>(std::begin(kStoredNames), std::end(kStoredNames)));
  EXPECT_TRUE(TChart::StaticClass()->InheritsFrom(TCustomChart::StaticClass()));
  EXPECT_TRUE(TCustomChart::StaticClass()->InheritsFrom(TCustomAxisPanel::StaticClass()));
  EXPECT_EQ(GetClass("TChart"), TChart::StaticClass());
}

TEST_F(ChartStreamingTest, EveryStoredPropertyRoundTripsThroughAForm) {
  TOwnedPtr<TTestChart> chart(MakeChart());
  const AnsiString binary = WriteForm(chart.get());
  // The text form converts back to the same bytes.
  EXPECT_EQ(TextToBinary(BinaryToText(binary)), binary);

  TOwnedPtr<TComponent> read(ReadForm(binary));
  auto* copy = dynamic_cast<TTestChart*>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(DumpSettings(copy), DumpSettings(chart.get()));
  for (const auto& [path, value] : kChartValues) {
    // Title.Text and Foot.Text are lists of lines rather than single values, so they are passed
    // over here and the title's second line is read directly below.
    if (AnsiString(path).ends_with("Text")) continue;
    EXPECT_EQ(GetPath(copy, path), GetPath(chart.get(), path)) << path;
  }
  EXPECT_EQ(copy->Title()->Text()->Strings(1), "by region");
  EXPECT_EQ(copy->BackImage()->Bytes(), TinyPng());
  EXPECT_EQ(copy->BackImage()->Width(), 2);
  EXPECT_EQ(copy->BackImage()->Height(), 3);

  // Series come back in chart order, with their class, settings and handlers.
  ASSERT_EQ(copy->SeriesCount(), 5);
  for (int i = 0; i < 5; ++i) {
    TChartSeries* was = chart->GetSeries(i);
    TChartSeries* now = copy->GetSeries(i);
    EXPECT_EQ(now->Name(), was->Name());
    EXPECT_EQ(now->ClassType(), was->ClassType());
    EXPECT_EQ(now->Owner(), copy);
    EXPECT_EQ(DumpSettings(now), DumpSettings(was)) << was->Name();
  }
  // Bars sits at index 1 because MakeChart attaches the shape first.
  auto* bars = dynamic_cast<TBarSeries*>(copy->GetSeries(1));
  ASSERT_NE(bars, nullptr);
  // Calling the event shows what it is bound to: the click must be counted on the copy, not on the
  // chart that was written.
  bars->OnClick(bars);
  EXPECT_EQ(copy->clicks, 1);
  // The stored smsValue style gives 2 for the new point, and the chart's GetMark handler puts it
  // in angle brackets.
  bars->AddY(2);
  EXPECT_EQ(bars->MarkText(0), "<2>");

  // Writing the copy again gives the same bytes.
  EXPECT_EQ(WriteForm(copy), binary);
}

TEST_F(ChartStreamingTest, DefaultsAreNotWritten) {
  TOwnedPtr<TChart> chart(new TChart(nullptr));
  chart->SetName("Plain");
  // The search finds parts of words, so Page also rules out MaxPointsPerPage and ScaleLastPage.
  const AnsiString text = BinaryToText(WriteForm(chart.get()));
  for (const char* name : {"AllowZoom", "MarginTop", "View3D", "Page", "BackImage.Data", "Legend.Visible"})
    EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
}

// Damaged forms raise an error; none crashes or leaks (the sanitizers watch).
TEST_F(ChartStreamingTest, TruncatedOrCorruptedFormsRaiseErrors) {
  TOwnedPtr<TTestChart> chart(MakeChart());
  const AnsiString binary = WriteForm(chart.get());
  // n runs from the empty form to one byte short of the whole. The full length is left out because
  // it reads without error. The temporary owner frees the component should a cut form be read
  // after all.
  for (size_t n = 0; n < binary.size(); ++n) {
    EXPECT_THROW(TOwnedPtr<TComponent>(ReadForm(binary.substr(0, n))), Exception) << n;
  }
  // Every byte replaced by a few values: read or refused, never a crash.
  int refused = 0;
  // The first four bytes are left as they are; from there on, each position is tried with three
  // values, on a fresh copy, so damage does not add up.
  for (size_t at = 4; at < binary.size(); ++at) {
    for (unsigned char value : {0x00, 0x7F, 0xFF}) {
      AnsiString damaged = binary;
      damaged[at] = static_cast<char>(value);
      try {
        // A damaged form may still be read, for instance when the new value equals the old byte or
        // changes a character in a title; the owner then frees the result.
        TOwnedPtr<TComponent> read(ReadForm(damaged));
      } catch (const Exception&) {
        // Only the library's own Exception is caught, so an error of another type ends the test as
        // a failure.
        ++refused;
      }
    }
  }
  EXPECT_GT(refused, 0);
}

TEST_F(ChartStreamingTest, ValuesOutOfRangeInAFormAreRefused) {
  struct Case {
    const char* body;
    // Has to occur somewhere in the message, so a bare name is enough where the wording around it
    // does not matter.
    const char* message;
  };
  // The limits in the messages are inclusive: kChartValues uses margins of 0 and 50, and those are
  // read back. Several cases sit right outside a limit, such as Page = 0 and BackWall.Size = 101.
  // Near the end, TChart shows that a registered class is still refused where a series is
  // expected.
  const Case cases[] = {
      {"MarginTop = 250", "Chart margin must be between 0 and 50: 250"},
      {"AnimatedZoomSteps = 0", "Zoom steps must be between 1 and 100: 0"},
      {"Chart3DPercent = -1", "3D percent must be between 0 and 100: -1"},
      {"Page = 0", "Page must be between 1 and 1000000: 0"},
      {"LeftAxis.LabelsAngle = 45", "Axis labels angle must be 0, 90, 180 or 270: 45"},
      {"LeftAxis.Increment = -1", "Axis increment must not be negative"},
      {"Legend.MaxEntries = 100000", "Legend entries must be between 1 and 1000: 100000"},
      {"Frame.Width = 0", "Pen width must be between 1 and 100: 0"},
      {"View3DOptions.Zoom = 0", "3D zoom must be between 1 and 10000: 0"},
      {"BackWall.Size = 101", "Wall size must be between 0 and 100: 101"},
      {"BackImage.Data = {00112233}", "Invalid background picture: not a PNG or BMP file"},
      {"BackImage.Data = {89504E470D0A1A0A0000000D49484452000000000000000308060000}",
       "Invalid background picture: no PNG header"},
      {"BackImage.Data = {89504E470D0A1A0A0000000D494844520000000000000003080600000000000000}",
       "Invalid background picture: dimensions out of range"},
      {"BackImage.Data = {424D000000000000000036000000}", "Invalid background picture: truncated BMP header"},
      {"AllowPanning = pmSideways", "pmSideways"},
      {"NoSuchSetting = 1", "NoSuchSetting"},
      {"object S: TBarSeries\n BarWidthPercent = 0\nend", "Bar width percent must be between 1 and 100: 0"},
      {"object S: TPieSeries\n RotationAngle = 360\nend", "Pie rotation angle must be between 0 and 359: 360"},
      {"object S: TArrowSeries\n ArrowWidth = 5000\nend", "Arrow width must be between 1 and 1000: 5000"},
      {"object S: TBarSeries\n Marks.ArrowLength = -3\nend", "Mark arrow length must be between 0 and 1000: -3"},
      {"object S: TBarSeries\n OnClick = NoSuchHandler\nend", "NoSuchHandler"},
      {"object S: TEvilSeries\nend", "Class TEvilSeries not found"},
      {"object S: TChart\nend", "Class TChart not found"},
      {"object S: TCustomBarSeries\nend", "Class TCustomBarSeries not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // For the first case this gives object C: TTestChart, MarginTop = 250 and end on three lines.
    const AnsiString text = AnsiString("object C: TTestChart\n") + c.body + "\nend\n";
    try {
      TOwnedPtr<TComponent> read(ReadForm(TextToBinary(text)));
      // Reached just when nothing was raised; it records a failure and lets the loop go on to the
      // next case.
      ADD_FAILURE() << "read without error";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message.find(c.message), std::string::npos) << e.Message;
    }
  }
}

// Stored charts of the original name their colours; they read back, and
// this chart writes numbers.
TEST_F(ChartStreamingTest, ColourNamesOfStoredChartsReadBack) {
  const AnsiString text =
      "object C: TTestChart\n"
      "  BackColor = clWhite\n"
      "  BackWall.Color = clBlue\n"
      "  Gradient.StartColor = clYellow\n"
      "  Legend.Color = clAqua\n"
      "  Title.FontColor = clNavy\n"
      "  Frame.Color = clGray\n"
      "  object S: TBarSeries\n"
      "    SeriesColor = clRed\n"
      "    Marks.BackColor = clCream\n"
      "  end\n"
      "end\n";
  TOwnedPtr<TComponent> read(ReadForm(TextToBinary(text)));
  // The numbers keep red in the lowest byte and blue in the third: clRed is 255, clBlue is 255 *
  // 65536 = 16711680, and clYellow, red plus green, is 255 + 255 * 256 = 65535.
  const std::pair<const char*, const char*> expected[] = {
      {"BackColor", "16777215"},          {"BackWall.Color", "16711680"}, {"Gradient.StartColor", "65535"},
      {"Legend.Color", "16776960"},      {"Title.FontColor", "8388608"},  {"Frame.Color", "8421504"}};
  for (const auto& [path, value] : expected) EXPECT_EQ(GetPath(read.get(), path), value) << path;
  auto* series = dynamic_cast<TPersistent*>(read->FindComponent("S"));
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(GetPath(series, "SeriesColor"), "255");
  EXPECT_EQ(GetPath(series, "Marks.BackColor"), "15793151");
  // A colour name would be written after an equals sign, so no value may start with cl.
  EXPECT_EQ(BinaryToText(WriteForm(read.get())).find("= cl"), AnsiString::npos);
}

TEST_F(ChartStreamingTest, AcceptedPicturesKeepTheirSize) {
  TChartPicture picture;
  // BMP: file header, 40-byte info header of a 3x2 24-bit image, pixels.
  AnsiString bmp("BM", 2);
  // Lengths are given throughout because of embedded zeros. Three 24-bit pixels take 9 bytes,
  // padded to 12 per row, so two rows make the 24 bytes at the end.
  bmp += AnsiString(8, '\0') + AnsiString("\x36\0\0\0", 4) + AnsiString("\x28\0\0\0", 4) +
         AnsiString("\x03\0\0\0", 4) + AnsiString("\xFE\xFF\xFF\xFF", 4) + AnsiString("\x01\0\x18\0", 4) +
         AnsiString(24, '\0') + AnsiString(24, '\x7F');
  picture.LoadFromBytes(bmp);
  EXPECT_EQ(picture.Width(), 3);
  // The height is stored as -2, which marks the rows as running from the top; Height() returns it
  // without the sign.
  EXPECT_EQ(picture.Height(), 2);  // stored top-down
  picture.LoadFromBytes(TinyPng());
  EXPECT_EQ(picture.Width(), 2);
  AnsiString deep = bmp;
  // Offset 28 is the colour depth: 14 bytes of file header plus 14 into the info header.
  deep[28] = 7;  // no such depth
  EXPECT_THROW(picture.LoadFromBytes(deep), EChartException);
  EXPECT_EQ(picture.Bytes(), TinyPng());  // a refused picture changes nothing
  picture.Clear();
  EXPECT_TRUE(picture.Empty());
}

}  // namespace
