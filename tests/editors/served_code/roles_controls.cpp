/*
 * Makes a named finder for each extra control of the scene; a finder reads the scene it is handed
 * at each call and answers null once that control is no longer alive.
 */
#include "roles_controls.h"

namespace served_code {
namespace found_controls {
namespace {

template <class Part>
Role control(const char* name, Part* ControlParts::*member) {
  // Keeps the member pointer, not a control, because Roles() builds its list once and scenes come
  // and go.
  return {name, [member](Scene& s) -> TComponent* {
            Part* part = s.controls.*member;
            return s.alive(part) ? part : nullptr;
          }};
}

Role sheet(const char* name, int index) {
  // The index is used unchecked and counts from 0, so sheet_2 reads sheets[1].
  return {name, [index](Scene& s) -> TComponent* {
            TTabSheet* part = s.controls.sheets[index];
            return s.alive(part) ? part : nullptr;
          }};
}

}  // namespace
}  // namespace found_controls

std::vector<Role> ControlRoles() {
  using namespace found_controls;
  return {
      control("panel", &ControlParts::panel),
      control("panel_edit", &ControlParts::panel_edit),
      control("panel_button", &ControlParts::panel_button),
      control("status", &ControlParts::status),
      control("anchored_button", &ControlParts::anchored_button),
      control("anchored_label", &ControlParts::anchored_label),
      control("page_control", &ControlParts::pages),
      sheet("sheet_1", 0),
      sheet("sheet_2", 1),
      sheet("sheet_3", 2),
  };
}

}  // namespace served_code
