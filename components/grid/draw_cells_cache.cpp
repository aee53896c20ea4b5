/*
 * Defines the cache operations reset, refill and clear, with empty bodies.
 */
#include "components/grid/draw_cells_cache.h"

void TGridDrawCellsCache::reset() {}

void TGridDrawCellsCache::refill() {}

void TGridDrawCellsCache::clear() {}
