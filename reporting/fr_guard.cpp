#include "reporting/fr_guard.h"

#include <typeinfo>

#include "platform/controls/rich_edit.h"
#include "platform/controls/win_control.h"
#include "platform/report/fr_globals.h"
#include "platform/report/report_objects.h"
#include "platform/rtl/exception.h"

namespace ZervaReporting {

namespace {
int users = 0;
}  // namespace

void release_fastreport_globals() {
  {
    // The engine's rich-text view leaves a window behind on its parent the
    // first time one is made; made and dropped here, it leaves none later.
    TfrRichView rich;
    if (TWinControl* parent = rich.RichEdit()->Parent())
      if (parent->HandleAllocated()) parent->DestroyHandle();
  }
  if (!frGlobals) return;
  if (typeid(*frGlobals) != typeid(TfrGlobals))
    throw Exception(
        "Error in FastReport crash guard! If you create Fr_class::frGlobals on your own, you "
        "must call Zervacube::init_fastreport() & Zervacube::deinit_fastreport().");
  FreeAndNil(frGlobals);
}

void init_fastreport() {
  if (users == 0 && !frGlobals) frGlobals = new TfrGlobals();
  ++users;
}

void deinit_fastreport() {
  if (--users < 0) {
    users = 0;
    return;
  }
  if (users == 0) release_fastreport_globals();
}

int fastreport_users() { return users; }

}  // namespace ZervaReporting
