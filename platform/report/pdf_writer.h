// Writes prepared pages as a PDF file through cairo. Text is drawn from the
// same DejaVu face files the canvas uses, each glyph placed at the advance
// the canvas measures, so text widths in the PDF are the layout's widths.
// One engine unit is 1/3.6 millimetre on paper.
#pragma once

#include <vector>

#include "platform/report/prepared_pages.h"

// Writes the pages whose 0-based indexes are listed (all pages for an empty
// list) to path, replacing it only when complete (as pvarn::replacement_file
// does). EReportError when there is no page to write, an index names no page
// or the file cannot be written, naming the file and the reason.
void SavePreparedPagesToPdf(const TfrPreparedPages& pages, const AnsiString& path,
                            const std::vector<int>& indexes = {});
