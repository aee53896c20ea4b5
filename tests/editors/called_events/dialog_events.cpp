// The common dialogs' OnShow and OnClose, fired by Execute while the
// scripted user confirms a choice.
#include "called_events.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/form.h"

namespace called_events::dialogs {
namespace {

// A dialog of class cls owned by a form, as an application keeps it.
void set_up(Scene& scene, TMetaClass* cls) {
  auto* form = scene.root(new TForm(nullptr));
  scene.sender = static_cast<TComponent*>(cls->CreateInstance(form));
}

// The user picks a file name (the file dialogs), else confirms as it is.
void execute(Scene& scene) {
  struct TUser {
    TUser() {
      headless::set_dialog_handler([](TCommonDialog* dialog) {
        if (auto* files = dynamic_cast<TOpenDialog*>(dialog)) files->SetFileName("chosen.txt");
        return true;
      });
    }
    ~TUser() { headless::set_dialog_handler(nullptr); }
    TUser(const TUser&) = delete;
    TUser& operator=(const TUser&) = delete;
  } user;
  static_cast<TCommonDialog*>(scene.sender)->Execute();
}

const Firers dialog_firers({
    {TCommonDialog::StaticClass(), "OnShow", set_up, execute, false, true},
    {TCommonDialog::StaticClass(), "OnClose", set_up, execute, false, true},
});

}  // namespace
}  // namespace called_events::dialogs
