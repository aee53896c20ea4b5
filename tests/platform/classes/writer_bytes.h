// The bytes a TWriter writes, for tests that build binary streams by hand.
#pragma once

#include <functional>
#include <string>

#include "platform/classes/memory_stream.h"
#include "platform/classes/writer.h"

namespace writer_bytes {

// What body writes through a writer, flushed.
inline std::string bytes_of(const std::function<void(TWriter&)>& body) {
  TMemoryStream memory;
  {
    TWriter w(&memory, 4096);
    body(w);
  }
  return std::string(static_cast<const char*>(memory.Memory()), static_cast<size_t>(memory.Size()));
}

}  // namespace writer_bytes
