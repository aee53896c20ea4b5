// TStorageHelper: the version properties every stored component carries.
// "CVer" holds the component version as text; "RVer" the resource version,
// streamed as text and kept packed (major << 24 | minor << 16 | release << 8
// | build). A stream without them reads as version "1.3.0.00".
#pragma once

#include "platform/rtl/ansi_string.h"

class TFiler;

class TStorageHelper {
 public:
  static constexpr const char* ComponentVersion = "2.0.2.11";
  static constexpr const char* ResourceVersion = "2.0.0.03";
  static constexpr const char* NoVersion = "1.3.0.00";

  // The versions of a new component.
  static void InitVersions(AnsiString& comp_version, unsigned& res_version);
  static void ResetCompVersion(AnsiString& comp_version);
  static void ResetResVersion(unsigned& res_version);
  // Writing stores the current version; reading replaces comp_version.
  static void DefineComponentVersion(TFiler* filer, AnsiString& comp_version);
  // Writing stores the current version; reading packs the stored text
  // (EReadError "Invalid property value" for a text that is no version).
  static void DefineResourceVersion(TFiler* filer, unsigned& res_version);

  // "a.b.c.d" with parts 0..255 packed; false for any other text.
  static bool PackVersion(const AnsiString& text, unsigned& packed);
};
