/*
 * Checks the wrapped stream and settles its ownership: the unique_ptr constructor lets go of its
 * pointer only once the wrapper owns it.
 */
#include "storage/meta/stream_provider.h"

#include "components/foundation/zerva_raise.h"

namespace Zervautils {

TStreamProvider::TStreamProvider(TStream* inner, bool owns) : inner_(inner), owns_(owns) {
  if (!inner) BadArgument("source");
}

TStreamProvider::TStreamProvider(std::unique_ptr<TStream> inner)
    : TStreamProvider(inner.get(), true) {
  inner.release();
}

TStreamProvider::~TStreamProvider() {
  if (owns_) delete inner_;
}

}  // namespace Zervautils
