// Draws prepared pages onto a canvas (the preview's paint, PNG files). At
// scale 1 one engine unit is one pixel and text uses the very font sizes the
// layout measured with.
#pragma once

#include "platform/graphics/canvas.h"
#include "platform/report/prepared_pages.h"

// Draws page with its top left corner at (left, top), white paper included.
void DrawPreparedPage(TCanvas* canvas, const TfrPreparedPage& page, int left, int top,
                      double scale);
// Writes one page as a PNG file of the page's size times scale, in pixels.
void SavePreparedPageToPng(const TfrPreparedPage& page, const AnsiString& path, double scale = 1.0);
