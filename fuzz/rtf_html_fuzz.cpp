// libFuzzer target: converts arbitrary bytes as RTF to HTML. The converter
// must either return a text or raise a library error; anything else (another
// exception, a sanitizer report, a hang) is a fault. Built with
// -DZERVA_FUZZ=ON under clang; see "Fuzzing" in README.md.
#include <cstddef>
#include <cstdint>

#include "components/export/rtf_to_html.h"
#include "platform/rtl/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const AnsiString rtf(reinterpret_cast<const char*>(data), size);
  (void)is_rtf_text(rtf);
  try {
    (void)RtfToHtml(rtf);
  } catch (const Exception&) {
  }
  return 0;
}
