/*
 * Keeps a simulated set of printers and a record of the jobs sent to them, all in one state object
 * built on first use. TPrinter holds the device list and the current index, while TfrPrinter holds
 * a copy of the current device's paper settings and a device-mode block. The copy does not follow
 * by itself: after a change of device or settings, Update has to run, as set_printers and
 * reset_printers make it do. Print turns a page list into the order of the sheets, writes a PDF
 * when an output folder is set, and records the job.
 */
#include "platform/report/printer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/report/paper_sizes.h"
#include "platform/report/pdf_writer.h"

namespace {

struct TPrinterState {
  TPrinter printer;
  TfrPrinter engine_printer;
  std::vector<TPrintJob> jobs;
  AnsiString output_dir;
  int os_major = 5;
  bool ready = false;
};

TPrinterState& state() {
  static TPrinterState* s = new TPrinterState();
  // The flag goes up before the set-up because Update calls state() again; raised afterwards, that
  // inner call would start the set-up over and recurse without end.
  if (!s->ready) {
    s->ready = true;
    s->printer.SetDevices({TPrinterDevice{}});
    s->engine_printer.Update();
  }
  return *s;
}

// More copies than a job may ask for are printed as this many.
constexpr int kMaxCopies = 999;

[[noreturn]] void invalid_printer() {
  throw EPrinter("Printer selected is not valid");
}

}  // namespace

std::vector<AnsiString> TPrinter::Printers() const {
  std::vector<AnsiString> names;
  for (const TPrinterDevice& d : devices_) names.push_back(d.Name);
  return names;
}

void TPrinter::SetPrinterIndex(int index) {
  if (index < 0 || index >= static_cast<int>(devices_.size())) invalid_printer();
  index_ = index;
}

const TPrinterDevice& TPrinter::Device() const {
  if (index_ < 0 || index_ >= static_cast<int>(devices_.size())) invalid_printer();
  return devices_[static_cast<size_t>(index_)];
}

TPrinterDevice& TPrinter::Device() {
  // Shares the range check with the const overload; casting const away is valid because this
  // object is not const here.
  return const_cast<TPrinterDevice&>(static_cast<const TPrinter*>(this)->Device());
}

int TPrinter::PageWidth() const {
  const TPrinterDevice& d = Device();
  const int tenths = d.Orientation == poLandscape ? d.PaperHeight : d.PaperWidth;
  // Tenths of a millimetre times 600 over 254 gives pixels at 600 dpi, cut to a whole number: 2100
  // gives 4960, and landscape with 2970 gives 7015. The product is 64-bit so that it cannot
  // overflow.
  return static_cast<int>(static_cast<int64_t>(tenths) * 600 / 254);
}

void TPrinter::SetPrinter(const AnsiString& device, const AnsiString& driver,
                          const AnsiString& port, HGLOBAL mode) {
  for (size_t i = 0; i < devices_.size(); ++i) {
    if (devices_[i].Name != device) continue;
    index_ = static_cast<int>(i);
    TPrinterDevice& d = devices_[i];
    // A null handle, or a block smaller than the structure, leaves the paper settings alone, but
    // the device is still selected.
    if (mode && GlobalSize(mode) >= sizeof(DEVMODEA)) {
      const DEVMODEA m = *static_cast<const DEVMODEA*>(GlobalLock(mode));
      GlobalUnlock(mode);
      if (m.dmFields & DM_ORIENTATION)
        d.Orientation = m.dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
      if (m.dmFields & DM_PAPERSIZE) d.PaperSize = m.dmPaperSize;
      if (m.dmFields & DM_PAPERWIDTH) d.PaperWidth = m.dmPaperWidth;
      if (m.dmFields & DM_PAPERLENGTH) d.PaperHeight = m.dmPaperLength;
      if (m.dmFields & DM_DEFAULTSOURCE) d.Bin = m.dmDefaultSource;
      // Runs after the explicit sizes so that a paper number found in the table overrides them;
      // for a number the table lacks, the width and length read above stand.
      if ((m.dmFields & DM_PAPERSIZE) && m.dmPaperSize != 0)
        if (const TfrPaperInfo* info = FindPaper(m.dmPaperSize)) {
          d.PaperWidth = info->Width;
          d.PaperHeight = info->Height;
        }
    }
    if (!driver.empty()) d.Driver = driver;
    if (!port.empty()) d.Port = port;
    return;
  }
  invalid_printer();
}

void TPrinter::SetDevices(std::vector<TPrinterDevice> devices) {
  devices_ = std::move(devices);
  index_ = devices_.empty() ? -1 : 0;
}

void TPrinter::Print(const TfrPreparedPages& pages, const std::vector<int>& page_list, int copies,
                     bool collate, const AnsiString& title) {
  TPrinterState& s = state();
  TPrintJob job;
  // Without a current device this throws, before a file is written or a job recorded.
  job.Printer = Device().Name;
  job.Title = title;
  job.Pages = page_list;
  job.Copies = std::clamp(copies, 1, kMaxCopies);
  job.Collate = collate;
  // Pages 1 and 2 in two copies come out as 1, 2, 1, 2 when collated and as 1, 1, 2, 2 otherwise.
  if (collate) {
    for (int c = 0; c < job.Copies; ++c)
      job.Sheets.insert(job.Sheets.end(), page_list.begin(), page_list.end());
  } else {
    for (int p : page_list) job.Sheets.insert(job.Sheets.end(), static_cast<size_t>(job.Copies), p);
  }
  if (!s.output_dir.empty()) {
    // The number follows the size of the record, so it starts again at 1 once reset_printers has
    // emptied it.
    job.PdfPath = s.output_dir + "/job" + std::to_string(s.jobs.size() + 1) + ".pdf";
    std::vector<int> indexes;
    for (int p : job.Sheets) indexes.push_back(p - 1);
    SavePreparedPagesToPdf(pages, job.PdfPath, indexes);
  }
  s.jobs.push_back(std::move(job));
}

TPrinter* Printer() {
  return &state().printer;
}

TfrPrinter::~TfrPrinter() {
  GlobalFree(dev_mode_);
}

void TfrPrinter::Update() {
  TPrinter& p = state().printer;
  // A handle taken from DevMode() earlier is no longer valid after this.
  GlobalFree(dev_mode_);
  dev_mode_ = nullptr;
  // Without a device the handle stays null and the paper fields keep their last values.
  if (p.PrinterIndex() < 0) return;
  const TPrinterDevice& d = p.Device();
  dev_mode_ = MakeDevMode(d);
  PaperSize = d.PaperSize;
  PaperWidth = d.PaperWidth;
  PaperHeight = d.PaperHeight;
  Orientation = d.Orientation;
  Bin = d.Bin;
}

HGLOBAL MakeDevMode(const TPrinterDevice& d) {
  HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODEA));
  auto* m = new (GlobalLock(h)) DEVMODEA();
  std::snprintf(m->dmDeviceName, sizeof m->dmDeviceName, "%s", d.Name.c_str());
  // These flags name the five fields filled in below, the same ones SetPrinter reads back.
  m->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_DEFAULTSOURCE;
  m->dmOrientation = d.Orientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  m->dmPaperSize = static_cast<short>(d.PaperSize);
  m->dmPaperWidth = static_cast<short>(d.PaperWidth);
  m->dmPaperLength = static_cast<short>(d.PaperHeight);
  m->dmDefaultSource = static_cast<short>(d.Bin);
  GlobalUnlock(h);
  return h;
}

HGLOBAL MakeDevNames(const TPrinterDevice& d) {
  const size_t head = sizeof(DEVNAMES);
  const size_t bytes = head + 3 * 256;
  HGLOBAL h = GlobalAlloc(GHND, bytes);
  auto* base = static_cast<char*>(GlobalLock(h));
  auto* names = new (base) DEVNAMES();
  size_t at = head;
  // Each name is cut to 255 bytes, so every offset fits the record's 16 bits.
  auto put = [&](const AnsiString& s) {
    const WORD offset = static_cast<WORD>(at);
    const size_t n = std::min<size_t>(s.size(), 255);
    std::memcpy(base + at, s.data(), n);
    base[at + n] = '\0';
    at += n + 1;
    return offset;
  };
  // Each call packs one terminated name behind the last: after an 8-byte record, a 5-letter driver
  // takes bytes 8 to 13 and the device name starts at 14.
  names->wDriverOffset = put(d.Driver);
  names->wDeviceOffset = put(d.Name);
  names->wOutputOffset = put(d.Port);
  GlobalUnlock(h);
  return h;
}

TfrPrinter* Prn() {
  return &state().engine_printer;
}

int OSMajorVersion() {
  return state().os_major;
}

namespace headless {

void set_printers(std::vector<TPrinterDevice> devices) {
  TPrinterState& s = state();
  s.printer.SetDevices(std::move(devices));
  // Without this, Prn() would go on showing the paper of the device that was just replaced.
  s.engine_printer.Update();
}

void reset_printers() {
  TPrinterState& s = state();
  s.printer.SetDevices({TPrinterDevice{}});
  s.engine_printer.Update();
  s.jobs.clear();
  s.output_dir.clear();
  s.os_major = 5;
  set_page_setup_handler(nullptr);
}

const std::vector<TPrintJob>& print_jobs() {
  // This is the live record, so a later Print may move its elements and reset_printers empties it.
  return state().jobs;
}

void set_print_output_dir(const AnsiString& folder) {
  state().output_dir = folder;
}

void set_os_major_version(int version) {
  state().os_major = version;
}

}  // namespace headless
