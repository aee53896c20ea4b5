/*
 * Checks the two text representations, character arrays of fixed capacity and pointers to C
 * strings, through the scalar descriptors that handle them. For an array the count passed with the
 * data is its capacity in bytes; for string_ptr it is the number of pointers, so the tests pass
 * the address of a pointer. Arrays own their bytes and truncate to fit, while pointer fields copy
 * just the pointer and refuse to be filled from text. Mixed comparisons and conversions are tried
 * in both the accepted and the refused combinations.
 */
#include "support/ovt/string_type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "support/ovt/ovt_error.h"

namespace {

using namespace ovt;

const SScalarDesc& string_desc(int id) {
  return *scalar_desc(id);
}

// A character array of a capacity, filled with a text (not terminated when full).
std::string chars(const char* text, size_t capacity) {
  // Zero bytes fill the rest, so a text shorter than the capacity ends in a terminator; one that
  // is as long or longer is cut and has none.
  std::string s(capacity, '\0');
  std::memcpy(s.data(), text, std::min(std::strlen(text), capacity));
  return s;
}

// The string's size, padding included, is passed as the capacity; it is not the length of the
// text.
int compare_chars(const std::string& a, const std::string& b, int modifiers = 0) {
  return string_desc(id_char).compare(string_desc(id_char), a.data(), static_cast<int>(a.size()), b.data(),
                               static_cast<int>(b.size()), modifiers);
}

TEST(CharType, Compares) {
  EXPECT_LT(compare_chars(chars("abc", 10), chars("abd", 10)), 0);
  // When the texts are equal the capacities decide: 10 - 20 = -10.
  EXPECT_EQ(compare_chars(chars("abc", 10), chars("abc", 20)), -10);
  EXPECT_NE(compare_chars(chars("ABC", 10), chars("abc", 10)), 0);
  EXPECT_EQ(compare_chars(chars("ABC", 10), chars("abc", 10), cmp_abs), 0);
  // 0xE9 is 233 as an unsigned byte and sorts after 'z' (122); as a signed char it would be -23
  // and sort before it.
  EXPECT_GT(compare_chars(chars("\xE9", 4), chars("z", 4)), 0);  // bytes compare unsigned

  // byte[3] "abc" against char[5] "abc": the counts differ, so the char side
  // compares as text (capacity difference 2) and the result is negated.
  const std::string bytes = "abc", text = chars("abc", 5);
  EXPECT_EQ(string_desc(id_byte).compare(string_desc(id_char), bytes.data(), 3, text.data(), 5, 0), -2);
  // With equal counts, 5 and 5, the text comparison used above does not apply and the byte type
  // refuses the char operand.
  EXPECT_THROW(string_desc(id_byte).compare(string_desc(id_char), text.data(), 5, text.data(), 5, 0),
               incompatible_error);
  EXPECT_THROW(string_desc(id_char).compare(string_desc(id_int32), text.data(), 5, text.data(), 5, 0),
               incompatible_error);
}

TEST(CharType, ConvertsAndParses) {
  std::string dest(4, 'x');
  const char* source = "abcdef";
  // The source is one pointer, hence the count of 1. Copying from a pointer may use the full
  // capacity of 4.
  string_desc(id_char).convert(string_desc(id_string_ptr), dest.data(), 4, &source, 1);
  EXPECT_EQ(dest, "abcd");  // full: no terminator
  std::ostringstream out;
  // Without a terminator, the count of 4 is what ends the output.
  string_desc(id_char).print(out, dest.data(), 4);
  EXPECT_EQ(out.str(), "abcd");
  EXPECT_EQ(string_desc(id_char).to_string(dest.data(), 4), "abcd");

  const char* null_text = nullptr;
  // A null pointer clears the whole array, including the letters left from the conversion above.
  string_desc(id_char).convert(string_desc(id_string_ptr), dest.data(), 4, &null_text, 1);
  EXPECT_EQ(dest, std::string(4, '\0'));

  const std::string from = chars("hello", 8);
  std::string small(4, 'x');
  // Between char arrays the last byte is kept for a terminator, so 4 bytes hold "hel". This
  // differs from the conversion from a pointer, which filled all 4.
  string_desc(id_char).convert(string_desc(id_char), small.data(), 4, from.data(), 8);
  EXPECT_EQ(small, std::string("hel\0", 4));

  std::string field(8, 'x');
  // The result is the number of characters stored: 8 bytes less one for the terminator gives 7 of
  // the 10 offered.
  EXPECT_EQ(string_desc(id_char).from_string(field.data(), 8, "abcdefghij", 10), 7);
  EXPECT_EQ(field, std::string("abcdefg\0", 8));
  EXPECT_EQ(string_desc(id_char).from_string(field.data(), 8, "ab", 2), 2);
  EXPECT_EQ(string_desc(id_char).to_string(field.data(), 8), "ab");
  // A null text yields 0 even though a length of 2 is claimed.
  EXPECT_EQ(string_desc(id_char).from_string(field.data(), 8, nullptr, 2), 0);
}

TEST(CharType, FillsAssignsReadsAndBlanks) {
  std::string v(5, 'x');
  // The largest value is still a terminated text: four 0xFF bytes and a zero.
  string_desc(id_char).fill(v.data(), 5, fill_max);
  EXPECT_EQ(v, std::string("\xFF\xFF\xFF\xFF\0", 5));
  EXPECT_TRUE(string_desc(id_char).fill(v.data(), 5, fill_zero));
  EXPECT_TRUE(string_desc(id_char).is_blank(v.data(), 5));
  // An unknown fill code is reported by a null result, where a successful fill returns non-null.
  EXPECT_EQ(string_desc(id_char).fill(v.data(), 5, 9), nullptr);

  string_desc(id_char).assign(v.data(), 5, "abcdefg");
  EXPECT_EQ(v, std::string("abcd\0", 5));
  EXPECT_FALSE(string_desc(id_char).is_blank(v.data(), 5));

  std::istringstream in("word rest");
  std::string r(8, 'x');
  // Reading stops at whitespace. The buffer started full of 'x', so the matching C string also
  // shows that a terminator was written.
  string_desc(id_char).read(in, r.data(), 8);
  EXPECT_STREQ(r.c_str(), "word");
}

TEST(StringPtrType, ComparesTextsAndCharFields) {
  const char* a = "apple";
  const char* b = "banana";
  const char* none = nullptr;
  const char* empty = "";
  // The parameters are pointers by value, and their addresses serve as one-element arrays. Results
  // here are exactly -1, 0 or 1, unlike the capacity differences of char arrays.
  auto cmp = [](const char* x, const char* y) {
    return string_desc(id_string_ptr).compare(string_desc(id_string_ptr), &x, 1, &y, 1, 0);
  };
  EXPECT_EQ(cmp(a, b), -1);
  EXPECT_EQ(cmp(b, a), 1);
  EXPECT_EQ(cmp(a, a), 0);
  EXPECT_EQ(cmp(none, empty), 0);  // a null pointer reads as the empty text
  EXPECT_EQ(cmp(none, a), -1);

  const std::string field = chars("apple", 5);  // full, no terminator
  // The field's 5 bytes contain no terminator, so its count marks where the text ends.
  EXPECT_EQ(string_desc(id_string_ptr).compare(string_desc(id_char), &a, 1, field.data(), 5, 0), 0);
  EXPECT_EQ(string_desc(id_string_ptr).compare(string_desc(id_char), &b, 1, field.data(), 5, 0), 1);
  const char* pair[2] = {a, b};
  // A char field holds one text, so it can be compared with a single pointer but not with an array
  // of two.
  EXPECT_THROW(string_desc(id_string_ptr).compare(string_desc(id_char), pair, 2, field.data(), 5, 0),
               incompatible_error);
  EXPECT_THROW(string_desc(id_string_ptr).compare(string_desc(id_string_ptr), pair, 2, pair, 1, 0),
               incompatible_error);
}

TEST(StringPtrType, CopiesPointersAndRefusesText) {
  const char* src[2] = {"x", nullptr};
  const char* dest[2] = {};
  string_desc(id_string_ptr).convert(string_desc(id_string_ptr), dest, 2, src, 2);
  // Addresses are compared, not texts: the copy shares the source's characters, which must
  // therefore outlive it.
  EXPECT_EQ(dest[0], src[0]);
  EXPECT_EQ(string_desc(id_string_ptr).to_string(&dest[0], 1), "x");
  EXPECT_EQ(string_desc(id_string_ptr).to_string(&dest[1], 1), "<NULL>");
  // Characters in an array cannot become a pointer field; the opposite direction, pointer to
  // array, is supported.
  EXPECT_THROW(string_desc(id_string_ptr).convert(string_desc(id_char), dest, 1, "abc", 1), incompatible_error);

  // Null and empty both count as blank, and every element has to be blank for the array to be so.
  const char* blank[2] = {nullptr, ""};
  EXPECT_TRUE(string_desc(id_string_ptr).is_blank(blank, 2));
  EXPECT_FALSE(string_desc(id_string_ptr).is_blank(src, 2));
  // Pointers have no largest text to point at, so fill_max leaves null.
  string_desc(id_string_ptr).fill(dest, 2, fill_max);
  EXPECT_EQ(dest[0], nullptr);

  try {
    string_desc(id_string_ptr).from_string(dest, 1, "abc", 3);
    FAIL();
  } catch (const ovt_error& e) {
    EXPECT_EQ(e.code(), 0x406);
    EXPECT_STREQ(e.what(),
                 "Conversion from string is not supported for fields of type <string_ptr>");
  }
  std::istringstream in("abc");
  EXPECT_THROW(string_desc(id_string_ptr).read(in, dest, 1), ovt_error);
}

}  // namespace
