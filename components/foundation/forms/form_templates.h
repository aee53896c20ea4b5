// Form class templates over a platform form class T, for dialogs whose
// layout comes from T itself rather than from stored form data.
//
// parented_form_t<T> keeps the window handle the dialog belongs to and
// makes it the owner window of the window it creates (when not null).
// form_localizer_t<T> translates the captions and hints of the form and of
// the components it owns once the form has loaded (and whenever localize is
// called): the text is looked up under the context
// "<form name>.<component name>.<property>" ("<form name>.<property>" for
// the form itself), else as a term, else kept.
//
//   class TfrmStatistic : public form_localizer_t<parented_form_t<TForm>> {...};
#pragma once

#include "components/foundation/message_catalogue.h"
#include "platform/classes/prop_info.h"
#include "platform/controls/win_control.h"

namespace Zervautils {

template <class T>
class parented_form_t : public T {
 public:
  parented_form_t(TComponent* owner, HWND parent_wnd) : T(owner), parent_wnd_(parent_wnd) {}

  HWND parent_wnd() const { return parent_wnd_; }

 protected:
  void CreateParams(TCreateParams& params) override {
    T::CreateParams(params);
    if (parent_wnd_) params.WndParent = parent_wnd_;
  }

 private:
  HWND parent_wnd_;
};

template <class T>
class form_localizer_t : public T {
 public:
  using T::T;

  void localize() {
    localize_component(this, this->Name());
    for (int i = 0; i < this->ComponentCount(); ++i) {
      TComponent* component = this->Components(i);
      if (!component->Name().IsEmpty())
        localize_component(component, this->Name() + "." + component->Name());
    }
  }

 protected:
  void Loaded() override {
    T::Loaded();
    localize();
  }

 private:
  static void localize_component(TComponent* component, const AnsiString& path) {
    for (const char* name : {"Caption", "Hint"}) {
      const TPropInfo* prop = GetPropInfo(component, name);
      if (!prop || prop->Category() != TPropCategory::String || !prop->Writable()) continue;
      AnsiString text = GetStrProp(component, prop);
      if (text.IsEmpty()) continue;
      AnsiString translated = Zervacube::LocalizeTextMessage(text, path + "." + name);
      if (translated != text) SetStrProp(component, prop, translated);
    }
  }
};

}  // namespace Zervautils
