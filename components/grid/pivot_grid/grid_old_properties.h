// Reading the pivot grid's properties that older versions stored under
// other names (kept apart from the grid's own file, whose control headers
// would clash with the streaming helper's names).
#pragma once

class TFiler;
class TPersistent;

// What read_old_grid_properties read that the grid must copy further.
enum : unsigned {
  kOldDimTitleBkColor = 1,  // also the facts list's background
  kOldDimTitleFont = 2,     // also the facts list's font
};

// Reads the property being read by grid's reader when it carries a former
// name; returns the kOld... bits of the renames that need a copy.
unsigned read_old_grid_properties(TFiler* filer, TPersistent* grid);
