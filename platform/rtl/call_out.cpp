#include "platform/rtl/call_out.h"

#include <exception>

void TCallOutCheckpoint::ask_from(const TCallOutCheckpoint* top) {
  if (g_call_outs.quiet > 0 || std::uncaught_exceptions() > 0) return;
  for (const TCallOutCheckpoint* c = top; c && c->depth_ == g_call_outs.depth; c = c->outer_)
    if (c->broken()) c->raise();
}
