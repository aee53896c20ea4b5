// libFuzzer target: registers arbitrary bytes as the stored form of a form
// class and reads it into a new form, as the library's forms and frames are
// read. The first byte gives the encoding (even: as stored, odd: base64);
// the rest is the form data (text form, binary form, or binary form after a
// resource header). Reading must either succeed or raise a library error;
// anything else (another exception, a sanitizer report, a hang) is a fault.
// Built with -DZERVA_FUZZ=ON under clang; see "Fuzzing" in README.md.
#include <cstddef>
#include <cstdint>

#include "components/foundation/forms/data_loader.h"
#include "platform/controls/form.h"
#include "platform/rtl/exception.h"

namespace {

class TStoredFuzzForm : public TForm {
  ZERVA_CLASS(TStoredFuzzForm, TForm)
  explicit TStoredFuzzForm(TComponent* owner) : TForm(owner) {}
};

}  // namespace

ZERVA_PUBLISHED(TStoredFuzzForm)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Zervautils::data_mem_storage_t storage(data + 1, static_cast<std::int32_t>(size - 1), "TStoredFuzzForm",
                                               static_cast<std::uint8_t>(data[0] & 1));
  TOwnedPtr<TStoredFuzzForm> form(new TStoredFuzzForm(nullptr));
  try {
    Zervautils::data_loader()->read_comp(form.get(), TForm::StaticClass());
  } catch (const Exception&) {
  }
  return 0;
}
