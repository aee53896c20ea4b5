// AnsiString: the byte string of the run-time library, with its helpers.
//
// An AnsiString is a std::string (the process code page is UTF-8) with the
// 1-based members the component code is written with. The free helpers below
// are pure functions over byte strings. Case is Unicode's
// (support/pvarn/letter_case.h): the "Ansi" case functions map every letter
// of a UTF-8 text, the text comparisons that ignore case compare foldings;
// UpperCase and LowerCase change only ASCII letters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class AnsiString : public std::string {
 public:
  using std::string::string;
  AnsiString() = default;
  AnsiString(const std::string& s) : std::string(s) {}
  AnsiString(std::string&& s) : std::string(std::move(s)) {}

  int Length() const { return static_cast<int>(size()); }
  bool IsEmpty() const { return empty(); }
  // Up to count bytes from the 1-based index; a range outside the text is clipped.
  AnsiString SubString(int index, int count) const;
  // 1-based position of the first occurrence of sub, 0 when absent or empty.
  int Pos(const AnsiString& sub) const;
  AnsiString Trim() const;
  AnsiString TrimLeft() const;
  AnsiString TrimRight() const;
  AnsiString UpperCase() const;
  AnsiString LowerCase() const;
};

template <>
struct std::hash<AnsiString> : std::hash<std::string> {};

// 1-based position of sub in s, 0 when absent.
int Pos(const AnsiString& sub, const AnsiString& s);

// Removes characters with codes <= 32 from the ends.
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);

// ASCII letters only.
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
// Ignoring case: equal when the texts fold alike, character by character.
// ASCII texts are ordered as their upper-case forms are.
int CompareText(const AnsiString& a, const AnsiString& b);
bool SameText(const AnsiString& a, const AnsiString& b);
// Keys of unordered containers compared as SameText compares.
struct TTextHash {
  size_t operator()(const AnsiString& text) const;
};
struct TTextEqual {
  bool operator()(const AnsiString& a, const AnsiString& b) const { return SameText(a, b); }
};

// Unicode's simple case mapping of every character.
AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);
int AnsiCompareStr(const AnsiString& a, const AnsiString& b);
// The byte order of the folded texts; equal exactly when SameText is.
int AnsiCompareText(const AnsiString& a, const AnsiString& b);
bool AnsiSameText(const AnsiString& a, const AnsiString& b);

// A match is a run of whole characters: the pattern's bytes, or with
// rfIgnoreCase characters that fold as the pattern's do.
enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
AnsiString StringReplace(const AnsiString& s, const AnsiString& old_pattern,
                         const AnsiString& new_pattern, TReplaceFlags flags);

enum TTextLineBreakStyle { tlbsLF, tlbsCRLF };
// Turns every CR, LF, CR LF and LF CR into the chosen line break.
AnsiString AdjustLineBreaks(const AnsiString& s, TTextLineBreakStyle style = tlbsCRLF);

// Replaces the extension (from the last '.' after the last '/') with ext.
AnsiString ChangeFileExt(const AnsiString& file_name, const AnsiString& ext);

// The process code page is UTF-8: these are identities.
inline AnsiString Utf8ToAnsi(const AnsiString& s) { return s; }
inline AnsiString AnsiToUtf8(const AnsiString& s) { return s; }

AnsiString IntToStr(int64_t value);
// Upper-case hexadecimal, at least digits digits.
AnsiString IntToHex(int64_t value, int digits);
// Decimal or "$"/"0x" hexadecimal with optional sign and surrounding blanks;
// StrToInt raises EConvertError "'%s' is not a valid integer value".
bool TryStrToInt(const AnsiString& s, int& value);
int StrToInt(const AnsiString& s);
int StrToIntDef(const AnsiString& s, int def);
bool TryStrToInt64(const AnsiString& s, int64_t& value);
int64_t StrToInt64(const AnsiString& s);

// A letter or '_' followed by letters, digits and '_' (ASCII).
bool IsValidIdent(const AnsiString& s);
