// Separator-delimited text of engine records, one record per line.
//
// export_csv writes a cube's records (its real dimensions' values, then its
// facts); import_csv inserts one record per non-blank line into a record data
// set (a Dataset receives records of its source record type). Text fields
// that hold the separator, a double quote or a line break are quoted, with
// inner quotes doubled; the reader accepts such fields, line breaks included,
// and lines of any length; empty and blank texts are quoted so that they
// read back. Floating-point values are written in the shortest text that reads
// back to the same value, whole numbers in plain digits, with "." whatever the
// locale.
#pragma once

#include <iosfwd>

#include "engine/grouping/hyper_cube.h"
#include "support/qxvds/qxv_data_set.h"

namespace KVOLAP {

// Throws 0x80000A for a record whose line exceeds 8191 characters and 0x800008
// when the stream fails; the lines written before stay written.
void export_csv(HyperCube& cube, std::ostream& out, char separator);

// Throws 0x800009 naming the line of a record that has too few or too many
// fields, a field that does not convert (a number, date or time must be the
// whole field), or that the target refused, and naming the line of a quote that
// is never closed; the records inserted before stay in the target.
void import_csv(QXVDataSet& target, std::istream& in, char separator);

// The data set's description and a line end, then each record and a line end.
std::ostream& operator<<(std::ostream& out, QXVDataSet& data_set);

}  // namespace KVOLAP
