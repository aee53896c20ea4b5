#include "components/foundation/storage_helper.h"

#include <charconv>

#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

namespace {

unsigned packed(const char* text) {
  unsigned value = 0;
  TStorageHelper::PackVersion(text, value);
  return value;
}

}  // namespace

bool TStorageHelper::PackVersion(const AnsiString& text, unsigned& result) {
  const char* p = text.data();
  const char* const end = p + text.size();
  unsigned value = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (p == end || *p != '.') return false;
      ++p;
    }
    unsigned number = 0;
    const auto [next, error] = std::from_chars(p, end, number);
    if (error != std::errc() || number > 255) return false;
    value = value << 8 | number;
    p = next;
  }
  if (p != end) return false;
  result = value;
  return true;
}

void TStorageHelper::InitVersions(AnsiString& comp_version, unsigned& res_version) {
  comp_version = ComponentVersion;
  res_version = packed(ResourceVersion);
}

void TStorageHelper::ResetCompVersion(AnsiString& comp_version) { comp_version = NoVersion; }

void TStorageHelper::ResetResVersion(unsigned& res_version) { res_version = packed(NoVersion); }

void TStorageHelper::DefineComponentVersion(TFiler* filer, AnsiString& comp_version) {
  filer->DefineProperty(
      "CVer", [&comp_version](TReader* reader) { comp_version = reader->ReadString(); },
      [](TWriter* writer) { writer->WriteString(ComponentVersion); }, true);
}

void TStorageHelper::DefineResourceVersion(TFiler* filer, unsigned& res_version) {
  filer->DefineProperty(
      "RVer",
      [&res_version](TReader* reader) {
        if (!PackVersion(reader->ReadString(), res_version)) throw EReadError(SInvalidPropertyValue);
      },
      [](TWriter* writer) { writer->WriteString(ResourceVersion); }, true);
}
