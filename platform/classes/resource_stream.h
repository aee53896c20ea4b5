// Module resources and TResourceStream.
//
// Linux executables carry no Win32 resource section: a module has no
// resources, so FindResourceA finds nothing and TResourceStream raises
// EResNotFound. Stored forms reach the components through the registry of
// stored form data instead; the calls stay so that code that falls back to
// resources reads as it was written and takes its "not found" branch.
#pragma once

#include "platform/classes/memory_stream.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/win32.h"

class TMetaClass;

using HINSTANCE = HMODULE;
using HRSRC = void*;
inline const char* const RT_RCDATA = reinterpret_cast<const char*>(10);

class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// The module that holds the class's code: this process's main module.
HINSTANCE FindClassHInstance(TMetaClass* cls);
// The module holding the resources of module: the module itself.
HINSTANCE FindResourceHInstance(HINSTANCE module);
// Always null: a module has no resources.
HRSRC FindResourceA(HINSTANCE module, const char* name, const char* type);

class TResourceStream : public TCustomMemoryStream {
 public:
  // EResNotFound "Resource %s not found" when the module has no such resource.
  TResourceStream(HINSTANCE module, const AnsiString& name, const char* type);
  int32_t Write(const void*, int32_t) override;
};
