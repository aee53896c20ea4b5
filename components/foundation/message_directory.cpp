/*
 * Merges a language pack into a private copy of a message table. The constructor copies and keys
 * the rows; load_language then points each matching row's Current into the decoded pack and adds
 * rows for unknown contexts and terms. Current must therefore be reset before the pack is freed.
 */
#include "components/foundation/message_directory.h"

namespace {

// Packs use the same prefixed keys, so a numbered message is matched by its name, not its number.
// The prefix keeps equal names of different kinds apart.
std::string key_of(const TZervaMessageData& row) {
  if (row.ID > 0) return std::string("#") + row.Name;
  if (row.Flags & TZervaMessageData::kTerm) return std::string("@") + row.Text;
  return std::string(".") + row.Name;
}

bool is_end_row(const TZervaMessageData& row) {
  return row.ID < 0 && row.Name == nullptr && row.Text == nullptr;
}

}  // namespace

MessageDirectory::MessageDirectory(const char* name, const TZervaMessageData* rows,
                                   const TInternalLocMsgSource* sources)
    : name_(name), sources_(sources) {
  for (const TZervaMessageData* row = rows;; ++row) {
    rows_.push_back(*row);
    rows_.back().Current = row->Text;
    // The end row is copied but gets no key; row_count and add_row rely on it being last.
    if (is_end_row(*row)) break;
    keys_.try_emplace(key_of(*row), rows_.size() - 1);
  }
}

void MessageDirectory::drop_translation() {
  // Resets the pointers before the pack they lead into is freed. Added context rows have no Text
  // and become null.
  for (TZervaMessageData& row : rows_) row.Current = row.Text;
  translation_.reset();
}

void MessageDirectory::load_language(const AnsiString& code,
                                     const std::function<void(std::size_t)>& on_new_row) {
  if (code.empty()) {
    drop_translation();
    return;
  }
  if (translation_) {
    if (SameText(translation_->language(), code)) return;
    drop_translation();
  }
  if (!sources_ || !sources_->Rows) return;
  // The array ends at a row without a pack or without a language code.
  const TLocMsgSourceRow* source = sources_->Rows;
  auto is_end = [](const TLocMsgSourceRow* row) { return !row->Packed || !row->Language[0]; };
  while (!is_end(source) && !SameText(source->Language, code)) ++source;
  if (is_end(source)) return;

  translation_ = LocalizedMessages::decode(source->Packed);
  translation_->for_each_entry([&](const char* key, const char* text) {
    auto found = keys_.find(key);
    std::size_t pos;
    if (found != keys_.end()) {
      pos = found->second;
    } else if (key[0] == '.' || key[0] == '@') {
      pos = add_row(key);
      // Runs before Current is filled, so the callback may use only the position and the key
      // fields.
      on_new_row(pos);
    } else {
      return;  // a numbered message this table does not have
    }
    rows_[pos].Current = text;
  });
}

std::size_t MessageDirectory::add_row(const std::string& key) {
  // A deque does not move its strings as it grows, so the row can keep this pointer.
  const char* body = added_texts_.emplace_back(key.substr(1)).c_str();
  TZervaMessageData row;
  if (key[0] == '.')
    row = {0, 0, body, nullptr, nullptr};
  else
    row = {0, TZervaMessageData::kTerm, body, body, body};
  // With five rows and the end row, pos is 6 - 1 = 5: the new row takes index 5, the end row moves
  // to 6, and positions 0 to 4 stay valid.
  const std::size_t pos = rows_.size() - 1;
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(pos), row);
  keys_.emplace(key, pos);
  return pos;
}
