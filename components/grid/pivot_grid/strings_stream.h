// Streaming a string list into a rich edit window: the text of the grid's
// header and footer. The lines are joined by CR LF (none after the last);
// a first line that opens an RTF group ("{\rtf...") makes the whole text
// rich text, anything else is plain text shown in the element's font.
// The reader state borrows its list. Main thread only.
#pragma once

#include <cstdint>

#include "platform/controls/rich_edit.h"
#include "platform/controls/window_handle.h"

class TStrings;
class TFont;

struct strings_stream_t {
  // Starts at the first line of list (which may be null: no text).
  explicit strings_stream_t(TStrings* list);

  TStrings* list;
  int index = 0;   // the current line
  int length = 0;  // its length
  int pos = 0;     // within it; length + 1: only the LF is still owed
  int last = -1;   // the last line's index
};

// Fills buffer with up to room bytes of the text; the count written, 0 at
// the end. A line break that does not fit is split over two calls.
int read_strings(strings_stream_t& state, char* buffer, int room);

// The rich edit's stream-in callback over a strings_stream_t (cookie): 1
// when the list fails, which stops the control with an error.
DWORD strings_stream_callback(DWORD_PTR cookie, uint8_t* buffer, LONG count, LONG* done);

// Loads state's list (or list, in its place for this call) into the window
// and answers the format used: SF_TEXT (the window then in plain-text mode)
// or SF_RTF. Exception "Error rtf string loading." when the window refuses
// a plain text.
UINT stream_strings_in(strings_stream_t& state, HWND window, TStrings* list = nullptr);

// The character format of font for the whole text: size, colour, face,
// character set, bold, italic and underline.
CHARFORMAT charformat_of(const TFont& font);
