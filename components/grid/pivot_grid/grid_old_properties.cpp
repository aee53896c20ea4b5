/*
 * Translates property names found in older streams into the names the grid uses now, one read at a
 * time. Plain renames go through a single table pass. Two more names are read on their own,
 * because the caller must learn that they were met and act on it; they come back as bits in the
 * result.
 */
#include "components/grid/pivot_grid/grid_old_properties.h"

#include "components/foundation/storage_helper.h"

// A result of 0 means that neither of the two title names was matched, even if the table pass
// matched something, since that pass reports nothing to the caller.
unsigned read_old_grid_properties(TFiler* filer, TPersistent* grid) {
  // Each row pairs an old name with its present path. A dotted path reaches into a nested object,
  // so "TitleFont" becomes Font of TitleSettings. Rows with a null second entry are old names
  // without a present counterpart. The call passes no row count, so the row with a null first
  // entry must stay last.
  static const TRenamePropMap renames[] = {{"DimOutsideBkColor", "OutsideBarBkColor"},
                                           {"Title", "TitleSettings.Text"},
                                           {"AllowTitle", "TitleSettings.Visible"},
                                           {"TitleAlign", "TitleSettings.Alignment"},
                                           {"TitleBkColor", "TitleSettings.BkColor"},
                                           {"TitleFont", "TitleSettings.Font"},
                                           {"AllowFilter", "DimFilter.AllowFilter"},
                                           {"FilterShowHiddenValues", "DimFilter.ShowHiddenValues"},
                                           {"DimFilterBkColor", "DimFilter.BkColor"},
                                           {"DimFilterFont", "DimFilter.Font"},
                                           {"DimBkColor", "DimValueStyle.BkColor"},
                                           {"DimFont", "DimValueStyle.Font"},
                                           {"DimTitleInactiveBkColor", "DimTitleInactiveStyle.BkColor"},
                                           {"DimTitleInactiveFont", "DimTitleInactiveStyle.Font"},
                                           {"DimTitleDraggingBkColor", "DimTitleDraggingStyle.BkColor"},
                                           {"DimTitleDraggingFont", "DimTitleDraggingStyle.Font"},
                                           {"HeadingBkColor", "FactsHeading.BkColor"},
                                           {"HeadingFont", "FactsHeading.Font"},
                                           {"ShowSingleFactCaption", "FactsHeading.AlwaysVisible"},
                                           {"FactsCaption", "FactsList.Caption"},
                                           {"ShowFactsBitmap", "FactsList.ShowBitmap"},
                                           {"AllowFactFilter", "FactsList.AllowFilter"},
                                           {"FactsFilter", "FactsList"},
                                           {"OnFactValueClick", "OnFactCellClick"},
                                           {"OnFactValueDblClick", "OnFactCellDblClick"},
                                           {"DataBkColor", nullptr},
                                           {"DataFont", nullptr},
                                           {"DataGridColor", nullptr},
                                           {"GrandTotalBkColor", nullptr},
                                           {"GrandTotalFont", nullptr},
                                           {"PercentState", nullptr},
                                           {"TotalBkColor", nullptr},
                                           {"TotalFont", nullptr},
                                           {nullptr, nullptr}};
  TStorageHelper helper;
  helper.ReadRenamedProperty(filer, grid, renames);
  unsigned copies = 0;
  // These two names stay out of the table because their match has to set a bit; moved into it,
  // they would leave copies at 0.
  if (helper.ReadRenamedProperty(filer, grid, "DimTitleBkColor", "DimTitleStyle.BkColor"))
    copies |= kOldDimTitleBkColor;
  if (helper.ReadRenamedProperty(filer, grid, "DimTitleFont", "DimTitleStyle.Font")) copies |= kOldDimTitleFont;
  return copies;
}
