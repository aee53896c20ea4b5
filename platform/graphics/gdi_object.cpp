/*
 * Keeps pens, brushes, fonts, bitmaps and regions in one process-wide table and hands out numeric
 * ids cast to handle types. The create functions add an entry; the typed getters go through find,
 * which gives null when the id is unknown or holds another kind of object. Drawing code therefore
 * tells kinds apart by trying the getters. Pointers from the getters point into the table and last
 * until the object is deleted, while bitmaps are held by shared ownership. The table has no lock,
 * so callers must not use it from several threads at once.
 */
#include "platform/graphics/gdi_object.h"

#include <map>
#include <variant>

namespace {

using Object = std::variant<TLogPen, TLogBrush, LOGFONT, std::shared_ptr<TPixelBuffer>, TRegion>;

struct Entry {
  Object object;
  bool stock = false;
};

// Entries live in a std::map, whose nodes do not move, so a pointer from Find survives later
// additions. Ids count upwards and are not reused, so a stale handle does not reach a newer
// object.
class Table {
 public:
  Table() {
    auto brush = [](COLORREF c) { return TLogBrush{BS_SOLID, c, 0, nullptr, false}; };
    stock(WHITE_BRUSH, brush(RGB(255, 255, 255)));
    stock(LTGRAY_BRUSH, brush(RGB(192, 192, 192)));
    stock(GRAY_BRUSH, brush(RGB(128, 128, 128)));
    stock(DKGRAY_BRUSH, brush(RGB(64, 64, 64)));
    stock(BLACK_BRUSH, brush(0));
    stock(NULL_BRUSH, TLogBrush{BS_NULL, 0, 0, nullptr, false});
    stock(WHITE_PEN, TLogPen{PS_SOLID, 1, RGB(255, 255, 255)});
    stock(BLACK_PEN, TLogPen{PS_SOLID, 1, 0});
    stock(NULL_PEN, TLogPen{PS_NULL, 1, 0});
    stock(SYSTEM_FONT, LOGFONT{});
    stock(DEFAULT_GUI_FONT, LOGFONT{});
  }
  uintptr_t Add(Object o) {
    uintptr_t id = next_++;
    entries_.emplace(id, Entry{std::move(o), false});
    return id;
  }
  Entry* Find(HGDIOBJ h) {
    auto it = entries_.find(reinterpret_cast<uintptr_t>(h));
    return it == entries_.end() ? nullptr : &it->second;
  }
  // A stock entry stays in place yet reports success; false means the handle is unknown, as on a
  // second deletion.
  bool Remove(HGDIOBJ h) {
    auto it = entries_.find(reinterpret_cast<uintptr_t>(h));
    if (it == entries_.end()) return false;
    if (!it->second.stock) entries_.erase(it);
    return true;
  }
  // An object that lives for the process like the stock ones.
  uintptr_t AddPermanent(Object o) {
    uintptr_t id = next_++;
    // Assigned in place: g++ 12 warns falsely about a font moved through a temporary entry.
    Entry& entry = entries_[id];
    entry.object = std::move(o);
    entry.stock = true;
    return id;
  }
  static HGDIOBJ StockHandle(int index) {
    return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(kStockBase + index));
  }

 private:
  // A base above zero keeps stock index 0 from becoming a null handle, and starting next_ at
  // 0x1000 leaves room for the stock indices below it.
  static constexpr uintptr_t kStockBase = 0x100;
  void stock(int index, Object o) {
    entries_.emplace(kStockBase + index, Entry{std::move(o), true});
  }
  std::map<uintptr_t, Entry> entries_;
  uintptr_t next_ = 0x1000;
};

// Built on first use, so static initialisers elsewhere can already create objects.
Table& table() {
  static Table t;
  return t;
}

template <class H>
H handle(uintptr_t id) {
  return reinterpret_cast<H>(id);
}

template <class T>
T* find(HGDIOBJ h) {
  Entry* e = table().Find(h);
  return e ? std::get_if<T>(&e->object) : nullptr;
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
  return handle<HPEN>(
      table().Add(TLogPen{static_cast<DWORD>(style) & PS_STYLE_MASK, std::max(1, width), color}));
}

// Without PS_GEOMETRIC the width is 1. The cap is applied before the conversion to int, so a width
// of 0xFFFFFFFF becomes 4096 and not a negative number. Custom dash lengths are ignored.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*) {
  COLORREF color = brush ? brush->lbColor : 0;
  if (brush && brush->lbStyle == BS_NULL) style = (style & ~PS_STYLE_MASK) | PS_NULL;
  int w = (style & PS_GEOMETRIC) ? static_cast<int>(std::min<DWORD>(width, 4096)) : 1;
  return handle<HPEN>(table().Add(TLogPen{style, std::max(1, w), color}));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return handle<HBRUSH>(table().Add(TLogBrush{BS_SOLID, color, 0, nullptr, false}));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  return handle<HBRUSH>(table().Add(TLogBrush{BS_HATCHED, color, hatch, nullptr, false}));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  Entry* e = table().Find(bitmap);
  auto* pixels = e ? std::get_if<std::shared_ptr<TPixelBuffer>>(&e->object) : nullptr;
  if (!pixels || !*pixels || (*pixels)->Width() == 0 || (*pixels)->Height() == 0) return nullptr;
  // The pixels are copied, so drawing into the bitmap or deleting it later does not change the
  // brush.
  auto tile = std::make_shared<const TPixelBuffer>(**pixels);
  bool mono = true;
  for (int y = 0; y < tile->Height() && mono; ++y)
    for (int x = 0; x < tile->Width(); ++x)
      if (tile->At(x, y) != 0 && tile->At(x, y) != 0xFFFFFF) {
        mono = false;
        break;
      }
  return handle<HBRUSH>(table().Add(TLogBrush{BS_PATTERN, 0, 0, std::move(tile), mono}));
}

HBRUSH GetSysColorBrush(int index) {
  static std::map<int, HBRUSH> brushes;
  auto it = brushes.find(index);
  if (it != brushes.end()) return it->second;
  // Permanent, because the cached handle is given out again: a caller's DeleteObject must not
  // invalidate it. The colour is the one read on the first request.
  auto brush = handle<HBRUSH>(
      table().AddPermanent(TLogBrush{BS_SOLID, GetSysColor(index), 0, nullptr, false}));
  return brushes[index] = brush;
}

HBRUSH CreateBrushOf(const TLogBrush& brush) {
  return handle<HBRUSH>(table().Add(brush));
}

HFONT CreateFontIndirect(const LOGFONT* font) {
  return font ? handle<HFONT>(table().Add(*font)) : nullptr;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
  if (planes != 1 || (bits_per_pixel != 1 && bits_per_pixel != 32)) return nullptr;
  if (width <= 0 || height <= 0 || width > TPixelBuffer::kMaxSide ||
      height > TPixelBuffer::kMaxSide)
    return nullptr;
  auto buffer = std::make_shared<TPixelBuffer>(width, height, 0);
  if (bits) {
    const auto* src = static_cast<const uint8_t*>(bits);
    if (bits_per_pixel == 1) {
      // One-bit rows are padded to 16 bits: a width of 17 takes two words, so 4 bytes.
      size_t stride = static_cast<size_t>((width + 15) / 16) * 2;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          // The highest bit is the leftmost pixel: x = 10 reads bit 5 of byte 1.
          bool set = (src[y * stride + x / 8] >> (7 - x % 8)) & 1;
          buffer->Row(y)[x] = set ? 0xFFFFFF : 0;
        }
    } else {
      const auto* px = static_cast<const uint32_t*>(bits);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          buffer->Row(y)[x] = px[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
    }
  }
  return CreateBitmapOver(std::move(buffer));
}

// Shares the caller's buffer instead of copying it, so drawing through the handle shows in the
// caller's pixels.
HBITMAP CreateBitmapOver(std::shared_ptr<TPixelBuffer> pixels) {
  return handle<HBITMAP>(table().Add(std::move(pixels)));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return handle<HRGN>(table().Add(TRegion(TRect{left, top, right, bottom})));
}

HRGN CreateRectRgnIndirect(const TRect* r) {
  return r ? CreateRectRgn(r->Left, r->Top, r->Right, r->Bottom) : nullptr;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  TRegion* d = GdiRegion(dest);
  TRegion* ra = GdiRegion(a);
  // RGN_COPY does not use b, which may then be null.
  TRegion* rb = mode == RGN_COPY ? ra : GdiRegion(b);
  if (!d || !ra || !rb) return RGN_ERROR;
  // Worked out in a copy, so dest may be the same region as a or b, and an unknown mode leaves
  // dest untouched.
  TRegion result = *ra;
  switch (mode) {
    case RGN_AND:
      result.Intersect(*rb);
      break;
    case RGN_OR:
      result.Unite(*rb);
      break;
    case RGN_XOR:
      result.Xor(*rb);
      break;
    case RGN_DIFF:
      result.Subtract(*rb);
      break;
    case RGN_COPY:
      break;
    default:
      return RGN_ERROR;
  }
  *d = std::move(result);
  return d->Complexity();
}

int GetRgnBox(HRGN region, TRect* box) {
  TRegion* r = GdiRegion(region);
  if (!r || !box) return RGN_ERROR;
  *box = r->Bounds();
  return r->Complexity();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  TRegion* r = GdiRegion(region);
  return r && r->Contains({x, y});
}

BOOL DeleteObject(HGDIOBJ object) {
  return table().Remove(object);
}

HGDIOBJ GetStockObject(int index) {
  HGDIOBJ h = Table::StockHandle(index);
  return table().Find(h) ? h : nullptr;
}

const TLogPen* GdiPen(HGDIOBJ h) {
  return find<TLogPen>(h);
}
const TLogBrush* GdiBrush(HGDIOBJ h) {
  return find<TLogBrush>(h);
}
const LOGFONT* GdiFont(HGDIOBJ h) {
  return find<LOGFONT>(h);
}
TRegion* GdiRegion(HGDIOBJ h) {
  return find<TRegion>(h);
}
// Returned by value as a shared owner, so the pixels outlive DeleteObject for as long as someone
// holds the pointer.
std::shared_ptr<TPixelBuffer> GdiBitmap(HGDIOBJ h) {
  auto* p = find<std::shared_ptr<TPixelBuffer>>(h);
  return p ? *p : nullptr;
}
