/*
 * Answers resource lookups with nothing found, so constructing a TResourceStream ends in
 * EResNotFound.
 */
#include "platform/classes/resource_stream.h"

#include "platform/classes/filer_const.h"

HINSTANCE FindClassHInstance(TMetaClass*) {
  // Its address is the handle: non-null and the same on each call.
  static char main_module;
  return &main_module;
}

HINSTANCE FindResourceHInstance(HINSTANCE module) { return module; }

HRSRC FindResourceA(HINSTANCE, const char*, const char*) { return nullptr; }

TResourceStream::TResourceStream(HINSTANCE module, const AnsiString& name, const char* type) {
  if (!FindResourceA(module, name.c_str(), type)) throw EResNotFound(SResNotFound, {name});
}

int32_t TResourceStream::Write(const void*, int32_t) { throw EStreamError(SCantWriteResourceStream); }
