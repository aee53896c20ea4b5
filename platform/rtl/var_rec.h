// TVarRec: one typed argument of Format and of the exception constructors.
//
// An argument array is a pointer plus the index of its last element ("high",
// -1 for none), or an initializer list. Strings are copied in; a Variant
// argument points to the caller's Variant, which must outlive the call.
#pragma once

#include <concepts>
#include <cstdint>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/currency.h"

class Variant;
class TObject;
class TMetaClass;

enum : uint8_t {
  vtInteger = 0,
  vtBoolean = 1,
  vtChar = 2,
  vtExtended = 3,
  vtString = 4,
  vtPointer = 5,
  vtPChar = 6,
  vtObject = 7,
  vtClass = 8,
  vtWideChar = 9,
  vtPWideChar = 10,
  vtAnsiString = 11,
  vtCurrency = 12,
  vtVariant = 13,
  vtInterface = 14,
  vtWideString = 15,
  vtInt64 = 16,
};

struct TVarRec {
  // bool -> vtBoolean, char -> vtChar, integers up to 32 bits -> vtInteger
  // (unsigned ones keep their bits), 64-bit integers -> vtInt64.
  template <std::integral T>
  TVarRec(T value) {
    if constexpr (std::same_as<T, bool>) {
      VType = vtBoolean;
      VBoolean = value;
    } else if constexpr (std::same_as<T, char>) {
      VType = vtChar;
      VChar = value;
    } else if constexpr (sizeof(T) <= 4) {
      VType = vtInteger;
      VInteger = static_cast<int32_t>(value);
    } else {
      VType = vtInt64;
      VInt64 = static_cast<int64_t>(value);
    }
  }
  template <std::floating_point T>
  TVarRec(T value) : VType(vtExtended), VExtended(static_cast<long double>(value)) {}
  TVarRec(const char* value) : VType(vtPChar), VPChar(value) {}
  TVarRec(const AnsiString& value) : VType(vtAnsiString), VPointer(nullptr), VAnsiString(value) {}
  TVarRec(const std::string& value) : VType(vtAnsiString), VPointer(nullptr), VAnsiString(value) {}
  TVarRec(Currency value) : VType(vtCurrency), VCurrency(value.Val) {}
  TVarRec(const Variant& value) : VType(vtVariant), VVariant(&value) {}
  TVarRec(const void* value) : VType(vtPointer), VPointer(value) {}
  TVarRec(const TObject* value) : VType(vtObject), VObject(value) {}
  TVarRec(const TMetaClass* value) : VType(vtClass), VClass(value) {}

  uint8_t VType;
  union {
    int32_t VInteger;
    bool VBoolean;
    char VChar;
    long double VExtended;
    const char* VPChar;
    const void* VPointer;
    const TObject* VObject;
    const TMetaClass* VClass;
    const Variant* VVariant;
    int64_t VCurrency;  // ten-thousandths
    int64_t VInt64;
  };
  AnsiString VAnsiString;
};
