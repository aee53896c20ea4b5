// TChartAxis and its title: one of the chart's axes (left, right, top,
// bottom and the stored-only depth axis), owned by the chart.
//
// An automatic axis takes its range from the series drawn on it; otherwise
// Minimum and Maximum fix it (Minimum < Maximum). Labels are written with
// AxisValuesFormat through FormatFloat.
#pragma once

#include <cstdint>

#include "platform/chart/chart_pen.h"
#include "platform/rtl/ansi_string.h"

class TChartAxisTitle : public TChartPersistent {
  ZERVA_CLASS(TChartAxisTitle, TChartPersistent)

  // angle: this title's default angle.
  explicit TChartAxisTitle(TPersistent* owner = nullptr, int angle = 0)
      : TChartPersistent(owner), angle_(angle), default_angle_(angle) {}

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption) { caption_ = caption; }
  // Degrees: 0, 90, 180 or 270.
  int Angle() const { return angle_; }
  void SetAngle(int angle);
  bool stores_angle() const { return angle_ != default_angle_; }
  int32_t FontColor() const { return font_color_; }
  void SetFontColor(int32_t color) { font_color_ = color; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

 private:
  AnsiString caption_;
  int angle_;
  int default_angle_;
  int32_t font_color_ = 0;
  bool visible_ = true;
};

class TChartAxis : public TChartPersistent {
  ZERVA_CLASS(TChartAxis, TChartPersistent)

  // vertical: the title is turned by 90 degrees; visible: the default.
  explicit TChartAxis(TPersistent* owner = nullptr, bool vertical = false, bool visible = true);
  ~TChartAxis() override;

  bool Automatic() const { return automatic_; }
  void SetAutomatic(bool automatic) { automatic_ = automatic; }
  const AnsiString& AxisValuesFormat() const { return format_; }
  void SetAxisValuesFormat(const AnsiString& format) { format_ = format; }
  bool stores_format() const { return format_ != kDefaultFormat; }
  static constexpr const char* kDefaultFormat = "#,##0.###";
  TChartPen* Grid() const { return grid_; }
  void SetGrid(TChartPen* grid) { grid_->Assign(grid); }
  // Step between labels; 0 chooses one.
  double Increment() const { return increment_; }
  void SetIncrement(double increment);
  bool Inverted() const { return inverted_; }
  void SetInverted(bool inverted) { inverted_ = inverted; }
  bool Labels() const { return labels_; }
  void SetLabels(bool labels) { labels_ = labels; }
  // 0, 90, 180 or 270.
  int LabelsAngle() const { return labels_angle_; }
  void SetLabelsAngle(int angle);
  bool Logarithmic() const { return logarithmic_; }
  void SetLogarithmic(bool logarithmic) { logarithmic_ = logarithmic; }
  // EChartException for a value that is not finite; the pair is checked
  // when it is used, so that stored forms may set them in either order.
  double Maximum() const { return maximum_; }
  void SetMaximum(double value);
  double Minimum() const { return minimum_; }
  void SetMinimum(double value);
  TChartAxisTitle* Title() const { return title_; }
  void SetTitle(TChartAxisTitle* title) { title_->Assign(title); }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool stores_visible() const { return visible_ != default_visible_; }

 private:
  bool automatic_ = true;
  AnsiString format_ = kDefaultFormat;
  TChartPen* grid_;
  double increment_ = 0;
  bool inverted_ = false;
  bool labels_ = true;
  int labels_angle_ = 0;
  bool logarithmic_ = false;
  double maximum_ = 0;
  double minimum_ = 0;
  TChartAxisTitle* title_;
  bool visible_;
  bool default_visible_;
};
