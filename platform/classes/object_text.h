// The text form of form streams, and the converters between it and the
// binary form ("TPF0").
//
// The text form, one item per line, two spaces of indent per level, CR LF:
//
//   object Name: TClass          ("inherited" for ffInherited, "inline" for
//     Count = 12                  ffInline, "[n]" after the class for ffChildPos)
//     Ratio = 1.5                 (vaExtended; suffixes s, c, d for vaSingle,
//     Caption = 'It''s'#13#10      vaCurrency, vaDate)
//     Options = [opA, opB]
//     Lines = (
//       'one'
//       'two')
//     Items = <
//       item
//         Value = 1
//       end>
//     Data = {
//       0A0B0C}
//     object Child: TChild
//     end
//   end
//
// Strings: printable ASCII in quotes (quote doubled), well-formed UTF-8
// sequences as they are, any other byte as #n; a literal with a character
// #n above 255 is a wide string (vaWString, #n are UTF-16 code units). A wide
// string without such a character is marked w'...', a vaUTF8String u'...'.
// Numbers use "." and read back to the same bits; identifiers True, False,
// nil and Null are their own tags. Converting binary to text and back gives
// the same bytes for every stream the writer produces; text to binary and
// back gives the same text for every text this converter writes.
//
// Both directions take untrusted input: malformed text raises EParserError
// (with the line), malformed binary EReadError; neither ever reads outside
// the input or nests without bound.
#pragma once

#include "platform/classes/stream.h"
#include "platform/rtl/exception.h"

class EParserError : public Exception {
 public:
  using Exception::Exception;
};

enum TStreamOriginalFormat { sofUnknown, sofBinary, sofText };

// Looks at the bytes at the stream's position (which it keeps): "TPF0" or a
// resource header before it is binary; "object", "inherited" or "inline"
// after blanks (and an optional UTF-8 byte order mark) is text.
TStreamOriginalFormat TestStreamFormat(TStream* stream);
// From the input's position (a signature) to the output's position.
void ObjectBinaryToText(TStream* input, TStream* output);
// From the input's position; the input is left after the final "end".
void ObjectTextToBinary(TStream* input, TStream* output);
