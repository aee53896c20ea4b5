// libFuzzer target: reads arbitrary bytes as a form holding the built-in
// components (cube, slices, views, grids, charts, stylesheets with rules and
// conditions, style holders), then writes the form again and shows it as
// text. Input starting with "TPF0" is the binary form, anything else the
// text form. Every step must either succeed or raise a library error;
// anything else (another exception, a sanitizer report, a hang) is a fault.
// Built with -DZERVA_FUZZ=ON under clang; see "Fuzzing" in README.md.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chart/chart_meta_objects.h"
#include "chart/chart_view.h"
#include "components/grid/pivot_grid/zerva_register.h"
#include "components/views/zerva_view.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "platform/controls/custom_control.h"
#include "platform/rtl/exception.h"

namespace {

// A window that streams its child controls and every component it owns
// that has no parent of its own.
class TComponentFuzzForm : public TCustomControl {
  ZERVA_CLASS(TComponentFuzzForm, TCustomControl)
  explicit TComponentFuzzForm(TComponent* owner) : TCustomControl(owner) {}
  void GetChildren(const TGetChildProc& proc, TComponent* root) override {
    TCustomControl::GetChildren(proc, root);
    for (int i = 0; i < ComponentCount(); ++i)
      if (Components(i)->Owner() == root && !Components(i)->HasParent()) proc(Components(i));
  }
};

void register_form_classes() {
  Zervacube::Register();
  Zchartbuilder::StartChartPackage();
  RegisterClasses({TComponentFuzzForm::StaticClass(), TZervaView::StaticClass(), TExternalView::StaticClass()});
}

}  // namespace

ZERVA_PUBLISHED(TComponentFuzzForm)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (register_form_classes(), true);
  (void)registered;
  TMemoryStream in;
  in.Write(data, static_cast<std::int32_t>(size));
  in.SetPosition(0);
  TComponentFuzzForm form(nullptr);
  try {
    TMemoryStream binary;
    if (size >= 4 && std::memcmp(data, "TPF0", 4) == 0) {
      binary.CopyFrom(&in, 0);
    } else {
      ObjectTextToBinary(&in, &binary);
    }
    binary.SetPosition(0);
    binary.ReadComponent(&form);
    TMemoryStream written;
    written.WriteComponent(&form);
    written.SetPosition(0);
    TMemoryStream text;
    ObjectBinaryToText(&written, &text);
  } catch (const Exception&) {
  }
  return 0;
}
