/*
 * Turns prepared pages into a PDF stream that cairo hands piece by piece to a replacement file.
 * SavePreparedPagesToPdf checks the page indexes first, then scales cairo so that draw_box can
 * work in engine units, and commits the file only after cairo has finished without error. Lines
 * and glyph positions come from the same font instances that measure the layout, while the
 * outlines come from faces kept in TPdfFaces.
 */
#include "platform/report/pdf_writer.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>

#include "platform/graphics/font_engine.h"
#include "platform/report/paper_sizes.h"
#include "platform/report/report.h"
#include "platform/report/report_objects.h"
#include "support/pvarn/replacement_file.h"
#include "support/pvarn/system_error.h"

namespace {

// The cairo faces of the DejaVu files, made once per file and kept for the
// process (cairo's own caches hold them too).
class TPdfFaces {
 public:
  static TPdfFaces& Get() {
    // Allocated and not deleted, so no destructor runs at process exit and the faces outlive every
    // cairo object that refers to them.
    static TPdfFaces* faces = new TPdfFaces();
    return *faces;
  }
  struct TEntry {
    FT_Face ft = nullptr;
    cairo_font_face_t* cairo = nullptr;
  };
  const TEntry& Face(const std::string& file) {
    auto it = faces_.find(file);
    if (it != faces_.end()) return it->second;
    TEntry e;
    if (!library_ && FT_Init_FreeType(&library_) != 0)
      throw EReportError("The font library cannot start");
    // A failure throws before the entry is stored, so a later call for the same file tries again.
    if (FT_New_Face(library_, file.c_str(), 0, &e.ft) != 0)
      throw EReportError("Font file \"" + file + "\" cannot be read");
    // Cairo does not take ownership of the FreeType face, which must therefore stay open as long
    // as the cairo face may be used.
    e.cairo = cairo_ft_font_face_create_for_ft_face(e.ft, 0);
    // Map entries do not move when others are added, so the reference handed out stays valid.
    return faces_.emplace(file, e).first->second;
  }

 private:
  FT_Library library_ = nullptr;
  std::map<std::string, TEntry> faces_;
};

void set_color(cairo_t* cr, TColor color) {
  const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(color));
  // Red is the lowest byte and blue the third: 0x0000FF gives 1, 0, 0.
  cairo_set_source_rgb(cr, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       ((rgb >> 16) & 0xFF) / 255.0);
}

// Glyphs of line placed at the canvas's advances, from x on baseline y.
void show_line(cairo_t* cr, TFontInstance& inst, FT_Face ft, const AnsiString& line, double x,
               double y) {
  std::vector<char32_t> codes;
  inst.Decode(line, codes);
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(codes.size());
  for (char32_t code : codes) {
    // A character the face lacks gets index 0, the missing-glyph shape, and still takes its
    // advance.
    glyphs.push_back({FT_Get_Char_Index(ft, code), x, y});
    x += inst.Advance(code);
  }
  if (!glyphs.empty()) cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
}

// Paints in three layers: fill, text, frame. The frame comes after the clip is undone and lies
// over the fill.
void draw_box(cairo_t* cr, const TfrPreparedBox& box) {
  const TRect& r = box.Bounds;
  if (box.FillColor != clNone) {
    set_color(cr, box.FillColor);
    cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
    cairo_fill(cr);
  }
  const std::vector<AnsiString> lines = BoxDisplayLines(box);
  // Scale 1.0 makes one font pixel one engine unit, which matches the scaling the caller has set
  // on cr.
  const TFontRequest request = BoxFontRequest(box);
  TFontInstance& inst = ResolveFont(request);
  const auto& face = TPdfFaces::Get().Face(FontFileFor(request));
  cairo_save(cr);
  cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
  // Text that is too wide or too tall is cut at the box bounds; the restore below lifts this clip.
  cairo_clip(cr);
  cairo_set_font_face(cr, face.cairo);
  cairo_set_font_size(cr, inst.EmPixels());
  set_color(cr, box.FontColor);
  const int line_h = inst.CellHeight();
  int y = r.Top + box.GapY;
  // Centring replaces GapY. Two lines of 15 in a box 40 high start 5 below its top; a text taller
  // than the box starts above it and loses lines at both ends to the clip.
  if (box.Alignment & frVCenter)
    y = r.Top + (r.Height() - static_cast<int>(lines.size()) * line_h) / 2;
  for (const AnsiString& line : lines) {
    const int w = inst.TextWidth(line);
    int x = r.Left + box.GapX;
    // The two low bits hold the horizontal alignment, so they are masked apart from frVCenter.
    // Left alignment is what remains when neither test matches.
    if ((box.Alignment & 3) == frRightAlign) x = r.Right - box.GapX - w;
    if ((box.Alignment & 3) == frCenterAlign) x = r.Left + (r.Width() - w) / 2;
    // Here y is the top of the line, but cairo places glyphs on the baseline, hence the ascent.
    show_line(cr, inst, face.ft, line, x, y + inst.Ascent());
    y += line_h;
  }
  cairo_restore(cr);
  if (box.FrameTyp) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    // A stroke is centred on its path, so the half-unit inset keeps the line of width 1 inside the
    // bounds: with Left 10 it covers 10 to 11.
    const double x1 = r.Left + 0.5, y1 = r.Top + 0.5, x2 = r.Right - 0.5, y2 = r.Bottom - 0.5;
    auto line = [&](double a, double b, double c, double d) {
      cairo_move_to(cr, a, b);
      cairo_line_to(cr, c, d);
      cairo_stroke(cr);
    };
    if (box.FrameTyp & frLeft) line(x1, r.Top, x1, r.Bottom);
    if (box.FrameTyp & frRight) line(x2, r.Top, x2, r.Bottom);
    if (box.FrameTyp & frTop) line(r.Left, y1, r.Right, y1);
    if (box.FrameTyp & frBottom) line(r.Left, y2, r.Right, y2);
  }
}

// Cairo's sink: the new file; the first failure's errno stays in failure.
struct pdf_sink {
  pvarn::replacement_file& file;
  int failure = 0;
};

cairo_status_t write_pdf(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<pdf_sink*>(closure);
  // Once a write has failed nothing more is written, so no later piece can land after a gap.
  // Cairo's status carries no system reason, which is why the errno is kept here.
  if (!sink->failure) sink->failure = sink->file.write(data, length);
  return sink->failure ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

}  // namespace

void SavePreparedPagesToPdf(const TfrPreparedPages& pages, const AnsiString& path,
                            const std::vector<int>& indexes) {
  // Pages come out in the order listed, and an index listed twice is written twice.
  std::vector<int> order = indexes;
  if (order.empty())
    for (int i = 0; i < pages.Count(); ++i) order.push_back(i);
  // All indexes are checked before the file is opened; the message counts pages from 1.
  for (int i : order)
    if (i < 0 || i >= pages.Count())
      throw EReportError("Page " + std::to_string(i + 1) + " does not exist");
  if (order.empty()) throw EReportError("There are no pages to write");

  // Written beside the target, then put in its place (see replacement_file).
  try {
    pvarn::replacement_file file(path);
    pdf_sink sink{file};
    const double first_w = UnitsToPoints(pages[order[0]].Width);
    const double first_h = UnitsToPoints(pages[order[0]].Height);
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(write_pdf, &sink, first_w, first_h);
    cairo_t* cr = cairo_create(surface);
    for (int i : order) {
      const TfrPreparedPage& page = pages[i];
      // The size must be set before anything is drawn on the page, as pages may differ in size.
      cairo_pdf_surface_set_size(surface, UnitsToPoints(page.Width), UnitsToPoints(page.Height));
      cairo_save(cr);
      // One engine unit becomes about 0.787 points; the restore keeps the scale from building up
      // from page to page.
      cairo_scale(cr, UnitsToPoints(1), UnitsToPoints(1));
      for (const TfrPreparedBox& box : page.Boxes) draw_box(cr, box);
      cairo_restore(cr);
      cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing still sends data through write_pdf, so sink and file must be alive here and the
    // errors can be judged only afterwards.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // Tested before cairo's status, which would only report a write error without the system's
    // reason.
    if (sink.failure)
      throw pvarn::file_error::of_file(pvarn::file_error::step::write, file.path(), sink.failure);
    if (status != CAIRO_STATUS_SUCCESS)
      throw EReportError("Cannot write file \"" + file.path() + "\". " +
                         cairo_status_to_string(status));
    file.commit();
  } catch (const pvarn::file_error& e) {
    // Failures to open, write or commit reach the caller as the report engine's own exception
    // type.
    throw EReportError(e.what());
  }
}
