// A view onto a byte range of a PMemoryMappedFile.
//
// The view starts at the range's first byte rounded down to the allocation
// granularity; data() points at the first requested byte. Copies of a
// PMemMapping share one counted view (_mapping_t), which keeps its file mapping
// alive and is unmapped when the last copy goes. Views may be read on several
// threads.
#pragma once

#include <cstdint>

#include "support/pvarn/memory_mapped_file.h"
#include "support/pvarn/smart_ptr.h"

class PMemMapping {
 public:
  // Placement of a view within a mapping of `mapping_size` bytes.
  struct window_t {
    std::uint64_t start;   // first mapped byte, a multiple of the granularity
    std::uint64_t length;  // bytes mapped from `start`
    std::uint64_t offset;  // of the first requested byte within the view
  };

  // The view of [from, to), or of [from, end of mapping) when from >= to.
  // Throws std::out_of_range "The mapping margins is out of range" when the
  // view would not lie within the mapping.
  static window_t window(std::uint64_t granularity, std::uint64_t from, std::uint64_t to,
                         std::uint64_t mapping_size);

  // The counted view itself.
  class _mapping_t : public PRefCounted {
   public:
    // `mode` with bit 0 or 1 set asks for write access.
    _mapping_t(const PTDirectSmartPtr<PMemoryMappedFile>& file, std::uint64_t from,
               std::uint64_t to, int mode);
    ~_mapping_t() override;
    _mapping_t(const _mapping_t&) = delete;
    _mapping_t& operator=(const _mapping_t&) = delete;

    char* view() const { return view_; }
    const window_t& placement() const { return window_; }

   private:
    PTDirectSmartPtr<PMemoryMappedFile> file_;
    window_t window_;
    char* view_ = nullptr;
  };

  // Maps [from, to) of `file` (to the end of the mapping when from >= to).
  PMemMapping(const PTDirectSmartPtr<PMemoryMappedFile>& file, std::uint64_t from,
              std::uint64_t to, int mode);
  // Maps the whole of `file`.
  PMemMapping(const PTDirectSmartPtr<PMemoryMappedFile>& file, int mode);

  // The first requested byte.
  char* data() const { return data_; }

 private:
  PTDirectSmartPtr<_mapping_t> mapping_;
  char* data_;
};
