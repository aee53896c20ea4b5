// Shared types of the base data grid (zcustom_grid.h): cell coordinates and
// ranges, grid states and options, draw states, the per-axis drawing
// geometry, and the grid's exception with its texts.
#pragma once

#include "platform/classes/type_info.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/set.h"

// A cell: X the column, Y the row.
struct TZGridCoord {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TZGridCoord&, const TZGridCoord&) = default;
};

// A range of cells, inclusive on every side.
struct TZGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TZGridRect&, const TZGridRect&) = default;
};

ZERVA_ENUM(TZGridState, uint8_t, gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving,
           gsColMoving);
ZERVA_ENUM(TZGridOption, uint8_t, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
           goRangeSelect, goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving,
           goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking);
using TZGridOptions = Set<TZGridOption, goFixedVertLine, goThumbTracking>;
ZERVA_ENUM(TZGridDrawStateItem, uint8_t, gdSelected, gdFocused, gdFixed);
using TZGridDrawState = Set<TZGridDrawStateItem, gdSelected, gdFixed>;
ZERVA_ENUM(TZEditStyle, uint8_t, esSimple, esEllipsis, esPickList);

// Scroll directions of a timed scroll while selecting past an edge.
ZERVA_ENUM(TZGridScrollDirection, uint8_t, sdLeft, sdRight, sdUp, sdDown);
using TZGridScrollDirections = Set<TZGridScrollDirection, sdLeft, sdDown>;

class TZCustomGrid;
// The extent in pixels of cell index of one axis.
using TZGetExtentsFunc = int (TZCustomGrid::*)(int index);

// Drawing geometry of one axis for a client extent, in pixels. Boundaries
// include the line after each cell.
struct TZGridAxisDrawInfo {
  int EffectiveLineWidth = 0;
  int FixedBoundary = 0;  // end of the fixed cells
  int GridBoundary = 0;   // end of the last cell shown (at most GridExtent)
  int GridExtent = 0;     // the client extent
  int LastFullVisibleCell = 0;
  int FullVisBoundary = 0;  // end of the last fully visible cell
  int FixedCellCount = 0;
  int FirstGridCell = 0;  // the first scrolling cell shown
  int GridCellCount = 0;
  TZGetExtentsFunc GetExtent = nullptr;
};

struct TZGridDrawInfo {
  TZGridAxisDrawInfo Horz;
  TZGridAxisDrawInfo Vert;
};

// Errors of grid operations; the message is one of the texts below.
class EInvalidZGridOperation : public Exception {
 public:
  using Exception::Exception;
};

inline constexpr const char* SIndexOutOfRange = "Grid index out of range";
inline constexpr const char* STooManyDeleted = "Too many rows or columns deleted";
inline constexpr const char* SGridTooLarge = "Grid too large for operation";
inline constexpr const char* SFixedColTooBig = "Fixed column count must be less than column count";
inline constexpr const char* SFixedRowTooBig = "Fixed row count must be less than row count";

// The F2 key (starts editing), next to the platform's VK_F1.
inline constexpr uint16_t kKeyF2 = 0x71;
