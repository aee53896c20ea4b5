// Printers, headless: the platform's printer list (fake devices a test
// configures), the engine's printer object that reads the current device,
// and the record of the print jobs sent to them, which can also be written
// as PDF files.
//
// By default there is one device, "Zerva PDF Printer": A4 (paper 9,
// 2100 x 2970 tenths of a millimetre), portrait, bin 7. Main thread only.
#pragma once

#include <vector>

#include "platform/report/page_setup.h"
#include "platform/report/prepared_pages.h"
#include "platform/report/report_objects.h"
#include "platform/rtl/exception.h"

class EPrinter : public Exception {
 public:
  using Exception::Exception;
};

struct TPrinterDevice {
  AnsiString Name = "Zerva PDF Printer";
  AnsiString Driver = "zerva";
  AnsiString Port = "FILE:";
  int PaperSize = 9;
  int PaperWidth = 2100;  // tenths of a millimetre
  int PaperHeight = 2970;
  TPrinterOrientation Orientation = poPortrait;
  int Bin = 7;
};

// A print job as the device received it.
struct TPrintJob {
  AnsiString Printer;
  AnsiString Title;
  std::vector<int> Pages;  // 1-based, as chosen
  int Copies = 1;
  bool Collate = true;
  std::vector<int> Sheets;  // pages in the order they come out
  AnsiString PdfPath;       // where the job was written, "" when not
};

// The platform printer.
class TPrinter {
 public:
  // Device names, in the configured order.
  std::vector<AnsiString> Printers() const;
  // -1 when there is no device.
  int PrinterIndex() const { return index_; }
  // EPrinter "Printer selected is not valid" for an index out of range.
  void SetPrinterIndex(int index);
  // The current device; EPrinter when there is none.
  const TPrinterDevice& Device() const;
  TPrinterDevice& Device();
  // Page width of the current device in pixels at 600 dpi; EPrinter without one.
  int PageWidth() const;
  // Makes the named device current, taking the fields the device mode
  // carries (null: none); EPrinter for an unknown device.
  void SetPrinter(const AnsiString& device, const AnsiString& driver, const AnsiString& port,
                  HGLOBAL mode);

  // Replaces the device list (headless set-up) and selects the first.
  void SetDevices(std::vector<TPrinterDevice> devices);

  // Sends pages to the current device (copies, at most 999; collation) and
  // records the job.
  void Print(const TfrPreparedPages& pages, const std::vector<int>& page_list, int copies,
             bool collate, const AnsiString& title);

 private:
  std::vector<TPrinterDevice> devices_;
  int index_ = -1;
};

TPrinter* Printer();

// The report engine's printer object: the current device's paper, read
// again by Update. DevMode is a handle to the device's mode, owned by this
// object (null without a device).
class TfrPrinter {
 public:
  TfrPrinter() = default;
  TfrPrinter(const TfrPrinter&) = delete;
  TfrPrinter& operator=(const TfrPrinter&) = delete;
  ~TfrPrinter();
  HGLOBAL DevMode() const { return dev_mode_; }
  int PaperSize = 9;
  int PaperWidth = 2100;
  int PaperHeight = 2970;
  TPrinterOrientation Orientation = poPortrait;
  int Bin = 7;
  // Re-reads the platform printer (nothing changes without a device).
  void Update();

 private:
  HGLOBAL dev_mode_ = nullptr;
};

// A new device-mode block describing device (the caller frees it).
HGLOBAL MakeDevMode(const TPrinterDevice& device);
// A new device-names block for device (the caller frees it).
HGLOBAL MakeDevNames(const TPrinterDevice& device);

TfrPrinter* Prn();

// The operating system's major version (5 unless a test sets it).
int OSMajorVersion();

namespace headless {

// Replaces the device list (may be empty) and selects the first device.
void set_printers(std::vector<TPrinterDevice> devices);
// The default device list, no jobs, no output folder, version 5, no
// page-setup handler.
void reset_printers();
const std::vector<TPrintJob>& print_jobs();
// Jobs are written as PDF files into folder ("" stops that).
void set_print_output_dir(const AnsiString& folder);
void set_os_major_version(int version);

}  // namespace headless
