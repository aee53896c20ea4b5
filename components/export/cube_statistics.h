// The texts and files of the grid's diagnostic window that do not need the
// window itself: the memo's text (library versions, then the text forms of
// the engine view and slice behind the grid) and the "Out view" dump file.
// The window (and the grid that opens it) are built on top of these.
#pragma once

#include "engine/views/view.h"
#include "platform/rtl/ansi_string.h"

// "ZervaCube VCL 2.0.2.11", "Library versions:" and one line per library
// (engine, support, type and data-set libraries); with a view, an empty
// line, "View: ", its text form, an empty line, "Slice: " and its slice's.
AnsiString statistic_text(const KVOLAP::View* view);

// Writes the dump of view (nothing without a view) into file, replacing it
// only when the whole dump was written. EFCreateError when the file cannot
// be created; the dump's and the disk's errors pass through.
void write_view_dump(const AnsiString& file, KVOLAP::View* view);
