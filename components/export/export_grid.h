// What the export layout reads of a pivot grid, besides the texts of its
// cells: its settings, the measures and sections of its view's axes, and
// the style of every data cell. The pivot grid answers it from its view,
// axes, facts and settings; tests answer it from hand-built pictures. What
// it answers may change while it is read (the pivot grid calls out to the
// application's code): its change stamp tells.
#pragma once

#include <cstdint>

#include "components/export/export_styles.h"
#include "components/export/export_text_provider.h"
#include "components/foundation/zerva_enums.h"

class export_grid_t : public export_text_provider_t {
 public:
  // The attributes of element style index: 0 body, 1 dimension titles,
  // 2 members and totals, 3 fact headings, 4 title, 5 header, 6 footer.
  virtual style_item_t element_style(int index) const = 0;
  virtual bool title_visible() const = 0;
  // Header (footer false) or footer settings.
  virtual bool use_on_export(bool footer) const = 0;
  virtual int band_height(bool footer) const = 0;  // -1 automatic
  virtual bool header_above_title() const = 0;
  virtual bool facts_heading_always_visible() const = 0;
  virtual int visible_fact_count() const = 0;

  // The view's axes (da_vertical or da_horizontal).
  virtual int axis_width(TDimAxis axis) const = 0;        // dimensions on the axis
  virtual int axis_length(TDimAxis axis) const = 0;       // sections
  virtual int drill_down_level(TDimAxis axis) const = 0;  // deepest level shown, -1 none
  // A section has members at levels 0 to section_level (a total has fewer
  // than its neighbours, the grand total -1).
  virtual int section_level(TDimAxis axis, int section) const = 0;
  // Its member at its deepest level is collapsed.
  virtual bool section_collapsed(TDimAxis axis, int section) const = 0;
  // The number of leading levels on which two sections have the same members.
  virtual int coincidence(TDimAxis axis, int a, int b) const = 0;
  // The value type of an axis level (oft_String for a mapped dimension).
  virtual TOLAPFieldType level_type(TDimAxis axis, int level) const = 0;

  // Whether data cell (column, row) exists (the grid lives and the view
  // covers it), and the style of its fact there (format and name included).
  virtual bool cell_valid(int column, int row) const = 0;
  virtual style_item_t cell_style(int column, int row) const = 0;

  // Moves whenever what the grid answers may have changed; a picture that
  // never changes keeps 0.
  virtual uint64_t change_stamp() const { return 0; }
};
