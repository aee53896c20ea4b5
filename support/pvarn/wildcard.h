// Conversion of file-name style wildcards into anchored regular expressions.
//
// Texts are UTF-8, read character by character: a character is a
// well-formed sequence (one code point) or else one byte alone, such as a
// Latin-1 letter or a stray continuation byte. "*" matches any run of
// characters, "?" one character, "[set]" one character of the set ("[!set]"
// or "[^set]" negated, as bang_negation chooses; the other of "!" and "^" is
// an ordinary member wherever it stands, so "[^ab]" and "[^^ab]" with "!" as
// the negation match "^", "a" or "b"). A set spans at least two characters
// ("[a]" is the literal text). Its members are characters too, and "a-z"
// between two of them is the range of code points from the one before the
// '-' to the one after it; a '-' first or last is a member. A negated set
// matches every character that is not a member, lone bytes included. Every
// other character stands for itself: the pattern escapes each character
// that means something to the regular-expression compiler, so a typed text
// never changes the pattern's structure. The pattern uses the compiler's
// UTF-8 mode, in which a set takes about as many bytes as its members.
//
// Ignoring case, the pattern is for texts folded as letter_case.h folds
// them: the characters outside sets are folded too, while a set keeps its
// members and ranges as typed and also takes the folding of each member, so
// that a character of the text matches the set when any character that
// folds as it does is a member ("[Z-a]" takes "z" and "_", "[A-z]" also
// "^", "[ſx]" takes "S"; "[!Z-a]" takes neither "z" nor "A"). A set's ranges
// are checked as typed whatever the case mode.
#pragma once

#include <string>

namespace pvarn {

// The pattern text for wildcard; "^$" for a null wildcard. Throws
// regexp_error (7) for a range whose ends are reversed or not characters.
std::string wildcard_to_pattern(const char* wildcard, bool bang_negation, bool ignore_case = false);

}  // namespace pvarn
