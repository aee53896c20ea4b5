/*
 * Registers the chart's published properties, builds and frees the objects behind them, and passes
 * painting to DrawChart. The axis panel is constructed first, then the walls, titles, legend,
 * gradient and picture, each given the chart as its owner; destruction runs the other way. The
 * property table uses the same getters and setters as other code, so a value set by property name
 * meets the same range checks. Object setters copy into the existing object, so the getters return
 * the same pointers for the chart's whole life.
 */
#include "platform/chart/custom_chart.h"

#include "platform/chart/chart_error.h"
#include "platform/chart/chart_renderer.h"
#include "platform/graphics/color_ident.h"

// TCustomChart publishes nothing itself; TChart lists the properties, those of the axis panel
// included. The margin defaults 4, 3, 3 and 4 repeat the initialiser of margins_ in the header.
// Such a pair must be changed together, or a new chart starts with a value that differs from its
// declared default.
ZERVA_PUBLISHED(TCustomChart)

ZERVA_PUBLISHED(TChart,
  Property("AllowPanning", &TChart::AllowPanning, &TChart::SetAllowPanning).Default(pmBoth),
  Property("AllowZoom", &TChart::AllowZoom, &TChart::SetAllowZoom).Default(true),
  Property("AnimatedZoom", &TChart::AnimatedZoom, &TChart::SetAnimatedZoom).Default(false),
  Property("AnimatedZoomSteps", &TChart::AnimatedZoomSteps, &TChart::SetAnimatedZoomSteps).Default(8),
  Property("BackImage", &TChart::BackImage, &TChart::SetBackImage),
  Property("BackImageInside", &TChart::BackImageInside, &TChart::SetBackImageInside).Default(false),
  Property("BackImageMode", &TChart::BackImageMode, &TChart::SetBackImageMode).Default(pbmStretch),
  Property("BackWall", &TChart::BackWall, &TChart::SetBackWall),
  Property("BottomWall", &TChart::BottomWall, &TChart::SetBottomWall),
  Property("Foot", &TChart::Foot, &TChart::SetFoot),
  Property("Gradient", &TChart::Gradient, &TChart::SetGradient),
  Property("LeftWall", &TChart::LeftWall, &TChart::SetLeftWall),
  Property("MarginBottom", &TChart::MarginBottom, &TChart::SetMarginBottom).Default(4),
  Property("MarginLeft", &TChart::MarginLeft, &TChart::SetMarginLeft).Default(3),
  Property("MarginRight", &TChart::MarginRight, &TChart::SetMarginRight).Default(3),
  Property("MarginTop", &TChart::MarginTop, &TChart::SetMarginTop).Default(4),
  Property("PrintProportional", &TChart::PrintProportional, &TChart::SetPrintProportional).Default(true),
  Property("Title", &TChart::Title, &TChart::SetTitle),
  Property("AxisVisible", &TChart::AxisVisible, &TChart::SetAxisVisible).Default(true),
  Property("BackColor", &TChart::BackColor, &TChart::SetBackColor).Type(TColorNumberTypeInfo()).Default(clTeeColor),
  Property("BottomAxis", &TChart::BottomAxis, &TChart::SetBottomAxis),
  Property("Chart3DPercent", &TChart::Chart3DPercent, &TChart::SetChart3DPercent).Default(15),
  Property("ClipPoints", &TChart::ClipPoints, &TChart::SetClipPoints).Default(true),
  Property("DepthAxis", &TChart::DepthAxis, &TChart::SetDepthAxis),
  Property("Frame", &TChart::Frame, &TChart::SetFrame),
  Property("LeftAxis", &TChart::LeftAxis, &TChart::SetLeftAxis),
  Property("Legend", &TChart::Legend, &TChart::SetLegend),
  Property("MaxPointsPerPage", &TChart::MaxPointsPerPage, &TChart::SetMaxPointsPerPage).Default(0),
  Property("Monochrome", &TChart::Monochrome, &TChart::SetMonochrome).Default(false),
  Property("Page", &TChart::Page, &TChart::SetPage).Default(1),
  Property("RightAxis", &TChart::RightAxis, &TChart::SetRightAxis),
  Property("ScaleLastPage", &TChart::ScaleLastPage, &TChart::SetScaleLastPage).Default(true),
  Property("TopAxis", &TChart::TopAxis, &TChart::SetTopAxis),
  Property("View3D", &TChart::View3D, &TChart::SetView3D).Default(true),
  Property("View3DOptions", &TChart::View3DOptions, &TChart::SetView3DOptions),
  Property("View3DWalls", &TChart::View3DWalls, &TChart::SetView3DWalls).Default(true),
  Property("OnAfterDraw", &TChart::OnAfterDraw))

TCustomChart::TCustomChart(TComponent* owner)
    : TCustomAxisPanel(owner),
      back_image_(new TChartPicture(this)),
      walls_{new TChartWall(this), new TChartWall(this), new TChartWall(this)},
      foot_(new TChartTitle(this, 0x000080)),
      gradient_(new TChartGradient(this)),
      legend_(new TChartLegend(this)),
      title_(new TChartTitle(this)) {}

// Runs before the axis panel's destructor, so the panel's own teardown must not reach for the
// legend, walls or titles.
TCustomChart::~TCustomChart() {
  back_image_->Free();
  for (TChartWall* wall : walls_) wall->Free();
  foot_->Free();
  gradient_->Free();
  legend_->Free();
  title_->Free();
}

void TCustomChart::SetAnimatedZoomSteps(int steps) {
  chart_detail::CheckRange("Zoom steps", steps, 1, 100);
  animated_zoom_steps_ = steps;
}

void TCustomChart::Paint() { DrawChart(this, Canvas(), ClientRect()); }

// index selects the side in the order bottom 0, left 1, right 2, top 3, which the header's
// accessors share. Each side is checked alone, so left and right may both be 50 and together take
// up 100 percent.
void TCustomChart::set_margin(int index, int percent) {
  chart_detail::CheckRange("Chart margin", percent, 0, 50);
  margins_[index] = percent;
}
