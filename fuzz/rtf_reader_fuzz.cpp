// libFuzzer target: reads arbitrary bytes as RTF into a rich-edit document,
// writes the document as RTF again and reads that back. The reader must
// accept or refuse with a reason, and must accept what the writer wrote;
// anything else (an exception, a sanitizer report, a hang) is a fault.
// Built with -DZERVA_FUZZ=ON under clang; see "Fuzzing" in README.md.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/controls/rtf_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const AnsiString rtf(reinterpret_cast<const char*>(data), size);
  const TRichCharFormat base;
  TRichDocument doc;
  AnsiString error;
  (void)IsRtf(rtf);
  if (!ReadRtf(rtf, base, doc, error)) return 0;
  const AnsiString written = WriteRtf(doc, 0, doc.Length());
  TRichDocument again;
  if (!ReadRtf(written, base, again, error)) {
    std::fprintf(stderr, "the RTF reader refuses what the writer wrote: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
