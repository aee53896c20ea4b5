/*
 * Opens a picture file for reading, denying writers, and hands it to LoadFromStream.
 */
#include "platform/graphics/graphic.h"

#include "platform/classes/file_stream.h"

ZERVA_PUBLISHED(TGraphic)

void TGraphic::LoadFromFile(const AnsiString& path) {
  TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}
