/*
 * Merges a fact's own appearance with stylesheet rules into one cached style, and turns a value
 * into cell text. One listener sits on the chains of both the appearance and the current sheet, so
 * a change in either clears a flag and the next get_style refills.
 */
#include "components/views/fact_styler.h"

#include "components/cube/calc_formula.h"
#include "components/views/builtin_styles.h"
#include "platform/rtl/float_conversion.h"

TFactStyler::TFactStyler() {
  listener_.OnChange = [this](TObject*, unsigned) { valid_ = false; };
  appearance_.chain().add(listener_);
}

const TZervaStyle& TFactStyler::get_style(const TZervaStylesheet* sheet, const TStyledDatapoint& point,
                                          const TStyledFact* fact, uint64_t point_key) {
  if (!sheet) sheet = TZervaBuiltinStyles::Self()->stylesheet();
  TZervaStylesheet* live = const_cast<TZervaStylesheet*>(sheet);
  // The listener must leave the old sheet's chain first, or changes there would keep clearing the
  // cache.
  if (sheet_.peek() != live) {
    if (TZervaStylesheet* old = sheet_.peek()) old->chain().remove(listener_);
    live->chain().add(listener_);
    sheet_ = WRefPassive::TWeakRefBase<TZervaStylesheet>(live);
    valid_ = false;
  }
  // Only one cell is cached: a call with another key overwrites the style returned before.
  if (valid_ && key_ == point_key) return result_;
  result_.Assign(&appearance_);
  const TStyledProperties needed = AllStyledProperties - appearance_.get_enabled_properties();
  sheet->Fill(&result_, point, fact, needed);
  ++fills_;
  key_ = point_key;
  valid_ = true;
  return result_;
}

AnsiString StyledCellText(const TZervaStatusTexts& texts, const TZervaStyle& style, double value) {
  const int status = TCalcResult{value}.get_status();
  if (status != cscOK) return texts.get_status_text(status);
  const AnsiString& format = style.get_format().get_value();
  return format.empty() ? FloatToStr(value) : FormatFloat(format, value);
}
