// TGraphic: a picture that can be loaded and drawn on a canvas (the base of
// TBitmap).
#pragma once

#include "platform/classes/persistent.h"
#include "platform/graphics/geometry.h"

class TCanvas;
class TStream;

class TGraphic : public TPersistent {
  ZERVA_CLASS(TGraphic, TPersistent)

  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool transparent) { transparent_ = transparent; }

  // Replaces the picture with the one in stream (from its position).
  // EInvalidGraphic when the data is not a picture of this kind.
  virtual void LoadFromStream(TStream* stream) = 0;
  // EFOpenError when the file cannot be opened, else as LoadFromStream.
  void LoadFromFile(const AnsiString& path);

  // Draws the picture into r of canvas (stretched to fit).
  virtual void Draw(TCanvas* canvas, const TRect& r) = 0;

 protected:
  TGraphic() = default;

 private:
  bool transparent_ = false;
};
