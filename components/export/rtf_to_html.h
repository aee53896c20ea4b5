// Rich text (RTF) to an HTML fragment, for grid headers and footers that are
// kept as RTF.
//
// One left-to-right pass with a brace counter: paragraphs, alignment,
// bullets, line breaks, tabs, bold, italic, underline, font face, size and
// colour become P, DIV, UL/LI, BR, FONT, B, I and U tags; the font and colour
// tables are read, a few destinations are skipped and every other control
// word is ignored. The tags are not balanced at the end. Attribute values
// taken from the text (font names) are escaped. Stateless between calls.
#pragma once

#include "platform/rtl/ansi_string.h"

// The HTML of rtf; "" for "". Exception "Error processing rtf: StackUnderflow"
// when a "}" closes more groups than were opened, "Error processing rtf:
// UnmatchedBrace" when groups are left open at the end. Never reads past the
// end of the text, whatever it holds.
AnsiString RtfToHtml(const AnsiString& rtf);

// Whether text looks like RTF: at least 7 characters, begins with "{\rtf" and
// its last character other than CR and LF is "}".
bool is_rtf_text(const AnsiString& text);
