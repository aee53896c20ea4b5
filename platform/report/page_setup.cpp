/*
 * Provides global memory blocks and a page setup dialog whose user is a handler function. Blocks
 * live in a map keyed by handle, and each call looks its handle up there. PageSetupDlgA lets the
 * handler edit copies of the record and device mode, and writes them back only when it answers
 * true.
 */
#include "platform/report/page_setup.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/report/printer.h"

namespace {

constexpr size_t kMaxBlock = size_t{64} << 20;

struct TBlock {
  std::vector<uint8_t> data;
  int locks = 0;
};

// Live handles; a handle that is not here is refused, never dereferenced.
std::unordered_map<HGLOBAL, std::unique_ptr<TBlock>>& blocks() {
  // Never destroyed, so it can still be used while other static objects are torn down.
  static auto* map = new std::unordered_map<HGLOBAL, std::unique_ptr<TBlock>>();
  return *map;
}

TBlock* block_of(HGLOBAL handle) {
  auto it = blocks().find(handle);
  return it == blocks().end() ? nullptr : it->second.get();
}

struct TPageSetupState {
  std::function<bool(PAGESETUPDLGA&, DEVMODEA&)> handler;
  int calls = 0;
};

TPageSetupState& page_setup() {
  static auto* s = new TPageSetupState();
  return *s;
}

}  // namespace

HGLOBAL GlobalAlloc(unsigned, size_t bytes) {
  // The limit is 64 * 1048576 = 67108864 bytes; larger or empty requests get null.
  if (bytes == 0 || bytes > kMaxBlock) return nullptr;
  auto block = std::make_unique<TBlock>();
  block->data.assign(bytes, 0);
  // The handle is the block's address, not that of its data, and is taken before the move empties
  // block.
  HGLOBAL handle = block.get();
  blocks().emplace(handle, std::move(block));
  return handle;
}

void* GlobalLock(HGLOBAL handle) {
  TBlock* b = block_of(handle);
  if (!b) return nullptr;
  ++b->locks;
  return b->data.data();
}

BOOL GlobalUnlock(HGLOBAL handle) {
  TBlock* b = block_of(handle);
  if (!b || b->locks == 0) return 0;
  // Answers whether locks remain: after two locks, the first unlock gives 1 and the second 0.
  return --b->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  if (!handle) return nullptr;
  // Null means success. The lock count is not asked, so pointers from GlobalLock end here.
  return blocks().erase(handle) ? nullptr : handle;
}

size_t GlobalSize(HGLOBAL handle) {
  TBlock* b = block_of(handle);
  return b ? b->data.size() : 0;
}

void ReadDevNames(HGLOBAL handle, AnsiString& driver, AnsiString& device, AnsiString& port) {
  driver.clear();
  device.clear();
  port.clear();
  TBlock* b = block_of(handle);
  if (!b || b->data.size() < sizeof(DEVNAMES)) return;
  DEVNAMES names;
  std::memcpy(&names, b->data.data(), sizeof names);
  auto text = [&](WORD offset, AnsiString& out) {
    // An offset into the header or past the block leaves the name empty; strnlen stops at the
    // block's end when no zero byte follows.
    if (offset < sizeof(DEVNAMES) || offset >= b->data.size()) return;
    const char* start = reinterpret_cast<const char*>(b->data.data()) + offset;
    out.assign(start, strnlen(start, b->data.size() - offset));
  };
  text(names.wDriverOffset, driver);
  text(names.wDeviceOffset, device);
  text(names.wOutputOffset, port);
}

BOOL PageSetupDlgA(PAGESETUPDLGA* record) {
  TPageSetupState& s = page_setup();
  ++s.calls;
  if (!record || !s.handler || Printer()->PrinterIndex() < 0) return 0;
  // A missing, unknown or too small mode is replaced by one made from the current printer.
  const bool fresh = record->hDevMode == nullptr || GlobalSize(record->hDevMode) < sizeof(DEVMODEA);
  HGLOBAL mode = fresh ? MakeDevMode(Printer()->Device()) : record->hDevMode;
  // The user works on a copy: Cancel changes nothing.
  PAGESETUPDLGA working = *record;
  working.hDevMode = mode;
  DEVMODEA m = *static_cast<DEVMODEA*>(GlobalLock(mode));
  GlobalUnlock(mode);
  if (!s.handler(working, m)) {
    // Only a block made here is freed; the caller's own stays.
    if (fresh) GlobalFree(mode);
    return 0;
  }
  *static_cast<DEVMODEA*>(GlobalLock(mode)) = m;
  GlobalUnlock(mode);
  // The names of the device the mode names (the current one when unknown).
  TPrinterDevice device = Printer()->Device();
  const std::vector<AnsiString> names = Printer()->Printers();
  const AnsiString chosen(m.dmDeviceName, strnlen(m.dmDeviceName, sizeof m.dmDeviceName));
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == chosen) {
      // Device() describes the selected printer, so the chosen one is selected briefly and the old
      // choice restored.
      const int keep = Printer()->PrinterIndex();
      Printer()->SetPrinterIndex(static_cast<int>(i));
      device = Printer()->Device();
      Printer()->SetPrinterIndex(keep);
    }
  working.hDevMode = mode;
  // The old names are freed only after acceptance, so a cancelled record keeps a valid handle.
  if (working.hDevNames) GlobalFree(working.hDevNames);
  working.hDevNames = MakeDevNames(device);
  *record = working;
  return 1;
}

namespace headless {

void set_page_setup_handler(std::function<bool(PAGESETUPDLGA& record, DEVMODEA& mode)> handler) {
  page_setup().handler = std::move(handler);
}

int page_setup_calls() {
  return page_setup().calls;
}

}  // namespace headless
