/*
 * Searches the recording, returning pointers into its vector that Add or Clear can invalidate.
 */
#include "platform/graphics/draw_log.h"

std::vector<const TDrawOp*> TDrawLog::FindText(const AnsiString& text) const {
  std::vector<const TDrawOp*> found;
  for (const TDrawOp& op : ops_)
    if (op.Kind == TDrawOpKind::Text && op.Text == text) found.push_back(&op);
  return found;
}
