// A small RTF reader and writer for the rich edit: groups, the font and
// colour tables, paragraphs and line breaks, tabs, bold, italic,
// underline, strike-out, font size, face and colour, alignment, indents,
// bullets, \'hh and \uN characters; other destinations are skipped.
//
// The input is untrusted: nesting deeper than kMaxRtfDepth groups is
// refused with an error, numbers are clamped to their field's range, and a
// truncated text keeps what was read before the end. Text is UTF-8 in the
// document; bytes written as \'hh are taken as Latin-1.
#pragma once

#include "platform/controls/rich_document.h"

inline constexpr int kMaxRtfDepth = 256;

// True when data starts (after blanks) with "{\rtf".
bool IsRtf(const AnsiString& data);
// Reads rtf into doc (replacing its content); characters take base where
// the text says nothing. False, with the reason in error, for input refused.
bool ReadRtf(const AnsiString& rtf, const TRichCharFormat& base, TRichDocument& doc, AnsiString& error);
// The RTF of [start, end) of doc (whole paragraphs' formats).
AnsiString WriteRtf(const TRichDocument& doc, int start, int end);
