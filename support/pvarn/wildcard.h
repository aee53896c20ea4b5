// Conversion of file-name style wildcards into anchored regular expressions.
//
// Texts are UTF-8, and a character is one code point, whatever its bytes.
// "*" matches any run of characters, "?" one character, "[set]" one character
// of the set ("[!set]" or "[^set]" negated, as bang_negation chooses; the
// other of "!" and "^" is an ordinary member, so "[^ab]" with "!" as the
// negation matches "^", "a" or "b"). Every
// other character stands for itself: the pattern escapes each character that
// means something to the regular-expression compiler, so a typed text never
// changes the pattern's structure. Members of a set are bytes: a set
// stands for one character when its members are ASCII.
#pragma once

#include <string>

namespace pvarn {

// The pattern text for wildcard; "^$" for a null wildcard.
std::string wildcard_to_pattern(const char* wildcard, bool bang_negation);

}  // namespace pvarn
