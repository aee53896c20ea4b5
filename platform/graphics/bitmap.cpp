/*
 * Holds a picture in one shared pixel buffer and lends it out as a drawing canvas, as a bitmap
 * object and as a mask. The canvas and the bitmap object are made on first request over that same
 * buffer, so loading, copying and resizing change the buffer in place and never swap the pointer.
 * Drawing onto another canvas uses this bitmap's own canvas as the source.
 */
#include "platform/graphics/bitmap.h"

#include <new>
#include <vector>

#include "platform/classes/stream.h"
#include "platform/graphics/bmp_format.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/graphics_error.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TBitmap)

// A canvas that owns a context over the bitmap's pixels.
class TBitmap::TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(std::shared_ptr<TPixelBuffer> pixels) : pixels_(std::move(pixels)) {}

 protected:
  void CreateHandle() override { SetOwnedHandle(std::make_unique<TDeviceContext>(pixels_)); }

 private:
  std::shared_ptr<TPixelBuffer> pixels_;
};

TBitmap::TBitmap() : pixels_(std::make_shared<TPixelBuffer>()) {}

TBitmap::~TBitmap() {
  if (handle_) DeleteObject(handle_);
  if (mask_) DeleteObject(mask_);
}

void TBitmap::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TBitmap*>(source);
  if (!other) {
    TGraphic::Assign(source);
    return;
  }
  if (other == this) return;
  *pixels_ = *other->pixels_;
  pixels_->Log().Clear();
  pixel_format_ = other->pixel_format_;
  transparent_mode_ = other->transparent_mode_;
  transparent_color_ = other->transparent_color_;
  SetTransparent(other->Transparent());
}

void TBitmap::SetSize(int width, int height) {
  pixels_->SetSize(width, height);
}

TColor TBitmap::TransparentColor() const {
  if (transparent_mode_ == tmFixed) return transparent_color_;
  if (Empty()) return clDefault;
  return static_cast<TColor>(ColorOfPixel(pixels_->At(0, Height() - 1)));
}

void TBitmap::SetTransparentColor(TColor color) {
  transparent_color_ = color;
  transparent_mode_ = tmFixed;
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(pixels_);
  return canvas_.get();
}

HBITMAP TBitmap::Handle() {
  if (!handle_) handle_ = CreateBitmapOver(pixels_);
  return handle_;
}

HBITMAP TBitmap::MaskHandle() {
  // Each call replaces the mask, so a handle from an earlier call is dead after this.
  if (mask_) DeleteObject(mask_);
  auto mask = std::make_shared<TPixelBuffer>(Width(), Height(), 0);
  // The key is converted to the buffer's pixel layout once, so the loop can compare stored values
  // directly.
  uint32_t key = PixelOf(ColorToRGB(TransparentColor()) & 0xFFFFFF);
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x)
      if (pixels_->At(x, y) == key) mask->Row(y)[x] = 0xFFFFFF;
  mask_ = CreateBitmapOver(std::move(mask));
  return mask_;
}

void TBitmap::LoadFromStream(TStream* stream) {
  if (!stream) throw EInvalidGraphic("Invalid bitmap: no stream");
  // Everything from the current position to the end is read, so data that follows the picture is
  // consumed too.
  int64_t size = stream->Size() - stream->Position();
  // The largest file of the largest accepted picture, with room for headers.
  constexpr int64_t kMaxBytes =
      int64_t{TPixelBuffer::kMaxSide} * TPixelBuffer::kMaxSide * 4 + 65536;
  if (size <= 0 || size > kMaxBytes) throw EInvalidGraphic("Invalid bitmap: bad stream size");
  // Decoding goes into a local image, so a failed read or a bad file leaves the current pixels and
  // format untouched.
  TBmpImage image;
  try {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    stream->ReadBuffer(bytes.data(), size);
    image = DecodeBmp(bytes);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);
  }
  *pixels_ = std::move(image.Pixels);
  switch (image.BitsPerPixel) {
    case 1:
      pixel_format_ = pf1bit;
      break;
    case 4:
      pixel_format_ = pf4bit;
      break;
    case 8:
      pixel_format_ = pf8bit;
      break;
    case 16:
      // DecodeBmp reads 16-bit pixels as 5-5-5, hence 15 bits here and not pf16bit.
      pixel_format_ = pf15bit;
      break;
    case 24:
      pixel_format_ = pf24bit;
      break;
    default:
      pixel_format_ = pf32bit;
      break;
  }
}

void TBitmap::Draw(TCanvas* canvas, const TRect& r) {
  if (!canvas || Empty()) return;
  HDC dest = canvas->Handle();
  HDC source = Canvas()->Handle();
  // A transparent draw skips pixels of the key colour and ignores the target's CopyMode, which
  // only the plain copy uses.
  if (Transparent())
    TransparentBlt(dest, r.Left, r.Top, r.Width(), r.Height(), source, 0, 0, Width(), Height(),
                   ColorToRGB(TransparentColor()) & 0xFFFFFF);
  else
    StretchBlt(dest, r.Left, r.Top, r.Width(), r.Height(), source, 0, 0, Width(), Height(),
               canvas->CopyMode);
}
