// The version stamps of TStorageHelper.
#include <cstdio>

#include "components/foundation/storage_helper.h"

namespace {

// Packed once, on first use; the texts never change.
unsigned no_resource_version() {
  static const unsigned packed = TStorageHelper::convert(TStorageHelper::NoVersion);
  return packed;
}

}  // namespace

unsigned TStorageHelper::convert(const AnsiString& text) {
  // Up to four decimal numbers separated by "."; the first that is missing
  // ends the scan, so later ones count 0 as well.
  uint32_t parts[4] = {0, 0, 0, 0};
  const char* p = text.c_str();
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (*p != '.') break;
      ++p;
    }
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') break;
    uint32_t value = 0;
    // A long number wraps modulo 2^32, which leaves its low 8 bits right, and the packing below
    // keeps no more than those: 258 ends up as 2.
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint32_t>(*p - '0');
    // Unsigned negation wraps as well, so -1 is packed as 255.
    parts[i] = negative ? 0u - value : value;
  }
  return (parts[0] & 0xFF) << 24 | (parts[1] & 0xFF) << 16 | (parts[2] & 0xFF) << 8 |
         (parts[3] & 0xFF);
}

AnsiString TStorageHelper::convert(unsigned packed) {
  char text[24];
  std::snprintf(text, sizeof text, "%u.%u.%u.%02u", packed >> 24, packed >> 16 & 0xFF,
                packed >> 8 & 0xFF, packed & 0xFF);
  return text;
}

unsigned TStorageHelper::GetCurrentResourceVersion() {
  static const unsigned packed = convert(ResourceVersion);
  return packed;
}

void TStorageHelper::InitVersions(AnsiString& comp_version, unsigned& res_version) {
  comp_version = ComponentVersion;
  res_version = GetCurrentResourceVersion();
}

void TStorageHelper::ResetCompVersion(AnsiString& comp_version) {
  comp_version = NoVersion;
}

void TStorageHelper::ResetResVersion(unsigned& res_version) {
  res_version = no_resource_version();
}

void TStorageHelper::DefineComponentVersion(TFiler* filer, AnsiString& comp_version) {
  // DefineProperty writes this text or overwrites it with the stored one, so a written stream gets
  // the current version whatever comp_version held; when the property is not in play, comp_version
  // stays as it is.
  AnsiString text = ComponentVersion;
  if (DefineProperty(filer, "CVer", text, true) != TStreamState::ssNone) comp_version = text;
}

void TStorageHelper::DefineResourceVersion(TFiler* filer, unsigned& res_version) {
  AnsiString text = ResourceVersion;
  if (DefineProperty(filer, "RVer", text, true) != TStreamState::ssNone) res_version = convert(text);
}
