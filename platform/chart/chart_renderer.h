// Drawing a whole chart onto a canvas: background, title and foot, the
// legend, the left and bottom axes with their grids, labels and titles, and
// every active series in chart order (pies share the plot area among
// themselves). Series are drawn against the left and bottom axes; the top,
// right and depth axes, 3D, walls, gradient, background picture, zoom and
// paging are kept as settings only.
#pragma once

#include "platform/graphics/canvas.h"

class TCustomChart;

void DrawChart(TCustomChart* chart, TCanvas* canvas, const TRect& bounds);
// Draws the chart into a new width x height picture and writes it as a PNG
// file. EChartException for a size outside 1..8192.
void SaveChartToPng(TCustomChart* chart, const AnsiString& path, int width, int height);
