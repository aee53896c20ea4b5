// TChartGradient: a two-colour background fill. Stored only: the chart is
// drawn with its plain background colour.
#pragma once

#include <cstdint>

#include "platform/chart/chart_persistent.h"
#include "platform/classes/type_info.h"

ZERVA_ENUM(TGradientDirection, uint8_t, gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft);

class TChartGradient : public TChartPersistent {
  ZERVA_CLASS(TChartGradient, TChartPersistent)

  explicit TChartGradient(TPersistent* owner = nullptr) : TChartPersistent(owner) {}

  TGradientDirection Direction = gdTopBottom;
  int32_t StartColor = 0xFFFFFF;
  int32_t EndColor = 0xFFFF00;
  bool Visible = false;
};
