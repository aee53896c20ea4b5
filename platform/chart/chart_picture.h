// TChartPicture: the chart's background picture, kept as the bytes of a PNG
// or BMP file and streamed as the binary property "Data".
//
// Pictures arrive in stored forms and metadata, so only a whole, plausible
// file is accepted: a known signature, a header that fits in the bytes,
// dimensions of 1..16384 pixels and at most 64 MiB in all. Stored only: the
// chart does not draw it.
#pragma once

#include <cstdint>

#include "platform/chart/chart_persistent.h"
#include "platform/rtl/ansi_string.h"

class TStream;

class TChartPicture : public TChartPersistent {
  ZERVA_CLASS(TChartPicture, TChartPersistent)

  explicit TChartPicture(TPersistent* owner = nullptr) : TChartPersistent(owner) {}

  static constexpr int64_t kMaxBytes = int64_t{64} << 20;
  static constexpr int kMaxSide = 16384;

  // Replaces the picture with the file in bytes ("" clears it).
  // EChartException for bytes that are not a PNG or BMP file as above; the
  // picture is unchanged then.
  void LoadFromBytes(const AnsiString& bytes);
  const AnsiString& Bytes() const { return bytes_; }
  bool Empty() const { return bytes_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Clear() { LoadFromBytes(AnsiString()); }

  void Assign(TPersistent* source) override;
  void DefineProperties(TFiler* filer) override;

 private:
  void read_data(TStream* stream);
  void write_data(TStream* stream);

  AnsiString bytes_;
  int width_ = 0;
  int height_ = 0;
};
