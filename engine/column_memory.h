// Storage for the large arrays of a cube's columns.
//
// A block of several megabytes is aligned to the 2 MB huge page size, rounded
// up to a whole number of huge pages and marked for transparent huge pages, so
// that the first write into fresh memory takes one page fault per 2 MB instead
// of one per 4 KB; on virtual machines a fault is expensive. Smaller blocks are
// plain malloc blocks. Memory comes uninitialised; the caller owns it and frees
// it with std::free.
#pragma once

#include <cstddef>

namespace KVOLAP {

// Throws std::bad_alloc when there is no memory.
void* allocate_column_memory(std::size_t bytes);

}  // namespace KVOLAP
