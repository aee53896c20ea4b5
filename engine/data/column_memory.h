// Storage for the large arrays of a cube's columns.
//
// A block of a huge page (2 MB) or more is a mapping of its own, marked for
// transparent huge pages, so that the first write into it takes one page
// fault per 2 MB instead of one per 4 KB (on virtual machines a fault is
// expensive), and freeing it gives its pages back to the system at once: a
// freed cube leaves nothing in the C heap. The columns live as long as their
// cube, so they stay out of the work memory cache, which the short-lived
// work of imports, loads and views shares. Smaller blocks are plain malloc
// blocks. Memory comes uninitialised.
#pragma once

#include <cstddef>

namespace KVOLAP {

// Throws std::bad_alloc when there is no memory.
void* allocate_column_memory(std::size_t bytes);
// Frees a block of allocate_column_memory of that size; null does nothing.
void free_column_memory(void* block, std::size_t bytes) noexcept;

}  // namespace KVOLAP
