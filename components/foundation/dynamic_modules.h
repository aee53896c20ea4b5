// Run-time bound calls: entry points of shared libraries bound on first use
// through a process-wide cache of loaded modules, so the library does not
// link them.
//
// Only modules that load are cached (a failed load is tried again next
// time); names are compared exactly. The cache is used from the main
// thread and the loader thread and is guarded by a lock. The callers name
// the modules (never user input).
#pragma once

#include "platform/rtl/ansi_string.h"

// The address of procedure in module (a shared-library name dlopen finds).
// On failure with raise set: EOSError "Error loading module '%s'.\r\n%s"
// (module, system message) or "Can not find procedure '%s' in module
// '%s'.\r\n%s" (procedure, module, system message); without raise: null.
void* GetModuleProc(const AnsiString& module, const AnsiString& procedure, bool raise);

// Number of modules in the cache.
int CachedModuleCount();
// Releases every cached module, in loading order (library shut-down).
void FreeCachedModules();
