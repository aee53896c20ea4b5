/*
 * Builds the text of library versions and view state, and writes a view's dump to a file. Both
 * functions format the view into a string first and accept a null view, which drops the view part.
 */
#include "components/export/cube_statistics.h"

#include <sstream>

#include "components/export/safe_file_stream.h"
#include "components/export/view_printer.h"
#include "support/library_version.h"

namespace {

// "  <name> <version> (0x<packed version in lower-case hexadecimal>) <title>".
AnsiString version_line(const pvarn::library_record_t& r) {
  // A minimum width of one digit adds no leading zeros: 0x20A appears as 0x20a.
  return AnsiString("  ") + r.name + " " + r.version_text + " (0x" +
         LowerCase(IntToHex(r.version, 1)) + ") " + r.title + "\n";
}

}  // namespace

AnsiString statistic_text(const KVOLAP::View* view) {
  AnsiString text = AnsiString("ZervaCube VCL 2.0.2.11") + "\nLibrary versions:\n" +
                    version_line(KVOLAP::library_record()) + version_line(pvarn::library_record()) +
                    version_line(ovt::library_record()) + version_line(qxvds::library_record());
  if (view != nullptr) {
    std::ostringstream s;
    s << "View: \n" << *view << "\nSlice: \n" << *view->slice();
    text += "\n" + s.str();
  }
  return text;
}

void write_view_dump(const AnsiString& file, KVOLAP::View* view) {
  TSafeFileStream out(file);
  if (view != nullptr) {
    std::ostringstream s;
    print_view(s, *view);
    const std::string dump = s.str();
    out.WriteBuffer(dump.data(), static_cast<int64_t>(dump.size()));
  }
  // An exception above skips the commit. With a null view nothing was written, and an empty file
  // is committed.
  out.Commit();
}
