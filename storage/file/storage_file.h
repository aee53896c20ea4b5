// Saving a cube storage to a path and loading one from a path.
//
// A save writes a new file in the target's folder (pvarn::replacement_file)
// and puts it in place of the target only when the whole storage was written
// and flushed; a failed or killed save leaves the previous target untouched
// and no file of its own (but for a killed save's temporary where the file
// system has no unnamed files, which the next save removes). A load reads
// the path through MicroStorage.
#pragma once

#include <cstdint>
#include <string>

#include "engine/grouping/hyper_cube.h"
#include "storage/file/micro_attr.h"
#include "storage/file/micro_storage.h"

namespace KVOLAP {

// Writes the cube as a storage file at `path` (see MicroWriter for the mode
// word and the errors). A new file gets the permissions 0666 less the umask,
// a replaced file keeps its permission bits 0777. Throws pvarn::file_error
// naming path, or the file its links lead to, when that is not a regular
// file, the folder cannot take the file or a write or the rename fails, or
// the one link a save does not follow (pvarn::replacement_file).
void save_storage_file(const std::string& path, HyperCube& cube, std::uint32_t mode,
                       MicroAttrWriter* attrs);

// Reads the storage file at `path`. Throws pvarn::file_error naming it when
// it cannot be opened or is not a regular file (pvarn::open_regular_file)
// or a read fails (pvarn::read_file), else as MicroStorage does.
PTDirectSmartPtr<MicroStorage> load_storage_file(const std::string& path, MicroAttrReader* reader);

}  // namespace KVOLAP
