// What the export model reads of the grid it pictures: the texts and values
// behind its cells. The pivot grid answers them from its view, axes, facts
// and settings; tests and other sources answer them from a model built by
// hand; the export layout answers them to the reporters from what it read
// (export_snapshot.h). The provider must not change while a reporter runs,
// since texts are read lazily and in any order.
#pragma once

#include "components/foundation/zerva_enums.h"
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/variant.h"

// A data cell's value and its calculation status (0 for an ordinary value).
struct exp_cell_value_t {
  double value = 0;
  int status = 0;
};

class export_text_provider_t {
 public:
  virtual ~export_text_provider_t() = default;

  // The data cell at (column, row) of the data area.
  virtual exp_cell_value_t data_value(int column, int row) const = 0;
  // The text its fact's stylesheet shows for a non-zero status there.
  virtual AnsiString status_text(int column, int row, int status) const = 0;
  // The display label of visible fact number fact.
  virtual AnsiString fact_label(int fact) const = 0;
  // The text and the value of a section's member at a level of an axis.
  virtual AnsiString member_text(TDimAxis axis, int section, int level) const = 0;
  virtual Variant member_value(TDimAxis axis, int section, int level) const = 0;
  // The display label of the dimension at a level of an axis.
  virtual AnsiString dim_title(TDimAxis axis, int level) const = 0;
  // The caption of totals.
  virtual AnsiString totals_text() const = 0;
  virtual AnsiString title_text() const = 0;
  // Header and footer texts as stored: plain or RTF.
  virtual AnsiString header_text() const = 0;
  virtual AnsiString footer_text() const = 0;
};
