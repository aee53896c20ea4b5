// Regular expressions: compiler, matcher and program dump.
//
// rx_compile turns a pattern into an rx_program: a compact program of linked
// nodes (kept for regdump and for the start-position hints) and the matcher's
// code derived from it. regexec finds the leftmost match, preferring earlier
// alternatives and longer repetitions, and reports the whole match and the
// groups as offsets ("(...)" groups and captures, "(?:...)" only groups). It
// runs all candidate paths side by side, so its time is linear in the
// subject for a given pattern, whatever the pattern. A compiled
// program is immutable: one program may be matched on several threads at once.
// The record owns its buffers; rx_free_program releases them.
//
// A pattern that starts with "(?u)" reads the subject and itself as UTF-8
// characters: a character is a well-formed sequence (no overlong form, no
// surrogate, nothing past U+10FFFF) or else one byte alone. Then "." is one
// character, "[set]" one character of the set and "[^set]" one character
// outside it (a lone byte included), where the members are characters and
// "x-y" is the range of code points from x to y; a repetition applies to
// the last character; a match starts only where a character does.
#pragma once

#include <bitset>
#include <cstddef>
#include <utility>
#include <vector>

namespace pvarn {

// Offsets of a match or group from the subject's start; -1, -1 when unset.
struct reg_match {
  long start;
  long end;
};

// One instruction of the matcher's code.
struct rx_inst {
  // cls takes the first byte of a UTF-8 character of its class; the three
  // "any" after it take the character's further bytes (a shorter character
  // goes on past the first of them).
  enum op_t : unsigned char { byte, any, set, cls, split, jump, save, bol, eol, match };
  op_t op;
  unsigned char c;  // byte
  int x;            // set, cls: set or class index; split, jump: target; save: slot half
  int y;            // split: second target (lower priority)
};

// A set of UTF-8 characters: ASCII members and lone bytes (0x80 on) as
// bits, code points from U+0080 on as sorted, disjoint ranges.
struct rx_class {
  std::bitset<256> bytes;
  std::vector<std::pair<char32_t, char32_t>> ranges;
  bool negated = false;
};

struct rx_program {
  const char* must = nullptr;        // must-have literal, inside program
  unsigned char* program = nullptr;  // node program, starting with the magic byte
  int mustlen = 0;
  char first = 0;  // the first character of every match, 0 when unknown
  bool anchored = false;
  bool utf8 = false;  // the pattern started with "(?u)"
  int captures = 0;   // match offsets kept by the matcher: 2 per group and 2 for the match
  std::vector<rx_inst> code;
  std::vector<std::bitset<256>> sets;
  std::vector<rx_class> classes;
};

// Called with (code, message, pattern start, current parse position) before a
// compile gives up; it may throw.
using rx_error_callback = void (*)(int code, const char* message, const char* pattern,
                                   const char* position);

// 0, or the error code: 1 null argument, 2 too big, 3 out of space, 4 too many
// groups, 5 unmatched (), 6 unmatched [], 7 invalid range, 8 bad repetition,
// 9 trailing backslash. REQUIRES: the record is cleared.
int rx_compile(rx_program* r, const char* pattern, rx_error_callback on_error);
// Frees the buffers and clears the record.
void rx_free_program(rx_program* r);
// 1 when the program matches somewhere in subject, else 0. On a match, count
// slots are filled: slot 0 the match, slot i group i (-1, -1 when it took no
// part or i >= 32).
int regexec(const rx_program* r, const char* subject, int count, reg_match* slots);
// Throws regexp_error (regexp.h).
void rx_throw_error(int code, const char* message, const char* pattern, const char* position);
// Writes the error to standard error.
void rx_print_error(int code, const char* message, const char* pattern, const char* position);
// Prints the node program to standard output.
void regdump(const rx_program* r);

}  // namespace pvarn
