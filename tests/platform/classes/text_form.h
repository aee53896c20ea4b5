// Reading and writing components through their text form, for the tests of
// every layer that stores components in forms.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classes/component.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"

namespace text_form {

// The form of component in text form.
inline std::string write(TComponent* component) {
  TMemoryStream binary;
  binary.WriteComponent(component);
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(&binary, &text);
  return std::string(static_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
}

// Reads a form given in text form into component.
inline void read(const std::string& form, TComponent* component) {
  TMemoryStream text;
  text.Write(form.data(), static_cast<int32_t>(form.size()));
  text.SetPosition(0);
  TMemoryStream binary;
  ObjectTextToBinary(&text, &binary);
  binary.SetPosition(0);
  binary.ReadComponent(component);
}

}  // namespace text_form
