// Test helpers for looking at forms: deliver what is posted and paint, then
// take the pixels of a control's window; saved as <name>.png into the folder
// ZERVA_FORM_PICTURES names, when it is set.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/controls/win_control.h"
#include "platform/controls/window_dc.h"
#include "platform/controls/window_system.h"

// Delivers posted messages and paints what is invalid.
inline void pump_windows() {
  while (DispatchPostedMessage()) {
  }
  PaintInvalidWindows();
}

inline std::shared_ptr<TPixelBuffer> form_picture(TControl* control, const char* name) {
  if (auto* window = dynamic_cast<TWinControl*>(control)) window->HandleNeeded();
  pump_windows();
  std::shared_ptr<TPixelBuffer> surface = window_dc::surface_of(control);
  if (!surface) {
    ADD_FAILURE() << name << ": no pixels";
    return surface;
  }
  if (const char* folder = std::getenv("ZERVA_FORM_PICTURES"))
    surface->SaveToPng(std::string(folder) + "/" + name + ".png", surface->BoundsRect());
  return surface;
}
