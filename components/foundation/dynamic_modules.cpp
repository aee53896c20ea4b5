/*
 * Resolves functions of shared libraries by name, loading each library once and keeping its handle
 * in a list shared by the process.
 */
#include "components/foundation/dynamic_modules.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

#include "platform/rtl/exception.h"

namespace {

struct module_desc_t {
  AnsiString name;
  void* handle;
};

std::mutex& modules_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<module_desc_t>& modules() {
  static std::vector<module_desc_t> list;
  return list;
}

// The cached handle, or a new one that is cached; null (with the system's
// message in error) when the module does not load.
void* find_module(const AnsiString& name, AnsiString& error) {
  // The lock is held across dlopen as well, so two threads that ask for the same new module cannot
  // both load and append it.
  std::lock_guard<std::mutex> lock(modules_mutex());
  for (const module_desc_t& entry : modules())
    if (entry.name == name) return entry.handle;
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* message = dlerror();
    error = message ? message : "";
    return nullptr;
  }
  modules().push_back({name, handle});
  return handle;
}

}  // namespace

void* GetModuleProc(const AnsiString& module, const AnsiString& procedure, bool raise) {
  AnsiString error;
  void* handle = find_module(module, error);
  void* address = nullptr;
  if (handle) {
    // Clears any older error, so that the text read after a failed dlsym belongs to this lookup.
    dlerror();
    address = dlsym(handle, procedure.c_str());
    if (!address) {
      const char* message = dlerror();
      error = message ? message : "";
    }
  }
  if (address || !raise) return address;
  if (!handle) throw EOSError("Error loading module '" + module + "'.\r\n" + error, 0);
  throw EOSError(
      "Can not find procedure '" + procedure + "' in module '" + module + "'.\r\n" + error, 0);
}

int CachedModuleCount() {
  std::lock_guard<std::mutex> lock(modules_mutex());
  return static_cast<int>(modules().size());
}

void FreeCachedModules() {
  std::lock_guard<std::mutex> lock(modules_mutex());
  // Addresses obtained from these modules must not be called after this; emptying the list makes a
  // later lookup load the module again.
  for (const module_desc_t& entry : modules()) dlclose(entry.handle);
  modules().clear();
}
