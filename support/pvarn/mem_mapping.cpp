/*
 * Maps a byte range of a file: window works out a placement that starts on a granularity boundary,
 * _mapping_t maps it and unmaps it on destruction, and PMemMapping adds the offset to reach the
 * requested byte.
 */
#include "support/pvarn/mem_mapping.h"

#include <sys/mman.h>

#include <cerrno>
#include <stdexcept>

#include "support/pvarn/system_error.h"

PMemMapping::window_t PMemMapping::window(std::uint64_t granularity, std::uint64_t from,
                                          std::uint64_t to, std::uint64_t mapping_size) {
  const std::uint64_t start = from / granularity * granularity;
  // Bytes past the mapping are not backed by the file: touching them would fault.
  if (start >= mapping_size || (from < to && to > mapping_size))
    throw std::out_of_range("The mapping margins is out of range");
  const std::uint64_t end = from < to ? to : mapping_size;
  // With granularity 4096, from 5000 and to 6000, this gives start 4096, length 1904 and offset
  // 904.
  return window_t{start, end - start, from - start};
}

PMemMapping::_mapping_t::_mapping_t(const PTDirectSmartPtr<PMemoryMappedFile>& file,
                                    std::uint64_t from, std::uint64_t to, int mode)
    : file_(file),
      window_(window(pvarn::allocation_granularity(), from, to, file->size())) {
  const bool write = (mode & 3) != 0;
  if (write && !file_->writable()) throw pvarn::system_error(EACCES);
  void* view = mmap(nullptr, window_.length, write ? PROT_READ | PROT_WRITE : PROT_READ,
                    MAP_SHARED, file_->handle(), static_cast<off_t>(window_.start));
  // A throw here leaves nothing to unmap: the destructor does not run for an object whose
  // constructor failed.
  if (view == MAP_FAILED) throw pvarn::system_error();
  view_ = static_cast<char*>(view);
}

PMemMapping::_mapping_t::~_mapping_t() { munmap(view_, window_.length); }

// mapping_ is declared ahead of data_ and so is built first; data_ is computed from its view.
PMemMapping::PMemMapping(const PTDirectSmartPtr<PMemoryMappedFile>& file, std::uint64_t from,
                         std::uint64_t to, int mode)
    : mapping_(new _mapping_t(file, from, to, mode)),
      data_(mapping_->view() + mapping_->placement().offset) {}

PMemMapping::PMemMapping(const PTDirectSmartPtr<PMemoryMappedFile>& file, int mode)
    : PMemMapping(file, 0, 0, mode) {}
