/*
 * Translates state bits and seek directions between raw and standard streams, flag by flag because
 * the standard leaves the numeric values of its own flags to the library.
 */
#include "support/pvarn/raw_basic_stream.h"

namespace pvarn {

int raw_state_of(std::ios_base::iostate s) {
  int r = raw_ios::goodbit;
  if (s & std::ios_base::badbit) r |= raw_ios::badbit;
  if (s & std::ios_base::eofbit) r |= raw_ios::eofbit;
  if (s & std::ios_base::failbit) r |= raw_ios::failbit;
  return r;
}

std::ios_base::iostate std_state_of(int raw_state) {
  std::ios_base::iostate s = std::ios_base::goodbit;
  // The closed state, -1, has every bit set and so comes out as all three flags.
  if (raw_state & raw_ios::badbit) s |= std::ios_base::badbit;
  if (raw_state & raw_ios::eofbit) s |= std::ios_base::eofbit;
  if (raw_state & raw_ios::failbit) s |= std::ios_base::failbit;
  return s;
}

bool seekdir_of(int whence, std::ios_base::seekdir* dir) {
  switch (whence) {
    case 0:
      *dir = std::ios_base::beg;
      return true;
    case 1:
      *dir = std::ios_base::cur;
      return true;
    case 2:
      *dir = std::ios_base::end;
      return true;
    default:
      // dir stays unset here, so a caller must test the result first.
      return false;
  }
}

}  // namespace pvarn
