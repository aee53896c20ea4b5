// A form of class Form on the screen for a benchmark, freed with the input
// state when the benchmark ends.
#pragma once

#include "platform/controls/form.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_system.h"

template <class Form = TForm>
struct ShownForm {
  ShownForm() { form->SetBounds(100, 100, 400, 300); }
  ~ShownForm() {
    form->Free();
    headless::reset();
  }
  ShownForm(const ShownForm&) = delete;
  ShownForm& operator=(const ShownForm&) = delete;
  Form* form = new Form(nullptr);
};
