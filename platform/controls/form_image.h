// A picture of a whole form as a desktop would show it: the frame, the
// caption bar with its buttons, the menu bar and the client area as the
// paint pass left it. For looking at forms (and for previews); the window
// system itself keeps only client areas.
#pragma once

#include "platform/controls/form.h"
#include "platform/graphics/pixel_buffer.h"

// Paints what is invalid on the form, then draws the picture into a new
// buffer of the form's size.
std::shared_ptr<TPixelBuffer> PaintFormImage(TCustomForm* form);
// The same, written to a PNG file.
void SaveFormToPng(TCustomForm* form, const AnsiString& path);
