/*
 * Holds the settings of a chart title together with its frame pen and text list, which the
 * constructor creates, the destructor frees and the setters assign into without replacing the
 * objects.
 */
#include "platform/chart/chart_title.h"

#include "platform/chart/chart_color.h"
#include "platform/classes/string_list.h"
#include "platform/graphics/color_ident.h"

// FontColor is compared with the colour given to the constructor, since titles can start with
// different colours and no single default would fit.
ZERVA_PUBLISHED(TChartTitle,
  Property("Alignment", &TChartTitle::Alignment, &TChartTitle::SetAlignment).Default(ctaCenter),
  Property("Color", &TChartTitle::Color, &TChartTitle::SetColor).Type(TColorNumberTypeInfo()).Default(clChartNone),
  Property("FontColor", &TChartTitle::FontColor, &TChartTitle::SetFontColor).Type(TColorNumberTypeInfo()).Stored(&TChartTitle::stores_font_color),
  Property("Frame", &TChartTitle::Frame, &TChartTitle::SetFrame),
  Property("Text", &TChartTitle::Text, &TChartTitle::SetText),
  Property("Visible", &TChartTitle::Visible, &TChartTitle::SetVisible).Default(true))

TChartTitle::TChartTitle(TPersistent* owner, int32_t font_color)
    : TChartPersistent(owner),
      color_(clChartNone),
      font_color_(font_color),
      default_font_color_(font_color), frame_(new TChartPen(this, 0, false)), text_(new TStringList) {}

TChartTitle::~TChartTitle() {
  frame_->Free();
  text_->Free();
}

// Assigns into the title's own list, so the caller keeps its list.
void TChartTitle::SetText(TStringList* text) { text_->Assign(text); }
