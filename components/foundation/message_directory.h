// MessageDirectory: one registered message table inside the catalogue, with
// the translation of the loaded language merged into it.
//
// The directory owns a copy of the registered rows (end row kept last) and
// the texts of rows that translations add; the registering package owns the
// texts of the static rows and the packs. Rows are found by key: "#" + name
// for numbered messages, "." + path for context messages, "@" + text for
// terms. Not thread-safe: the catalogue guards it.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "components/foundation/localized_messages.h"
#include "components/foundation/zerva_message_data.h"
#include "platform/rtl/ansi_string.h"

class MessageDirectory {
 public:
  // Copies rows up to and including the end row; every Current = Text.
  MessageDirectory(const char* name, const TZervaMessageData* rows,
                   const TInternalLocMsgSource* sources);
  MessageDirectory(const MessageDirectory&) = delete;
  MessageDirectory& operator=(const MessageDirectory&) = delete;

  const std::string& name() const { return name_; }
  const TZervaMessageData* rows() const { return rows_.data(); }
  // Rows without the end row.
  std::size_t row_count() const { return rows_.size() - 1; }
  const TZervaMessageData& row(std::size_t pos) const { return rows_[pos]; }

  // Loads the pack of code (any case) unless it is loaded already; an empty
  // code drops the translation. Rows the pack adds are reported to on_new_row
  // by position. Without a pack for code the directory keeps its English
  // texts. Decoding errors pass (the translation is dropped by then).
  void load_language(const AnsiString& code, const std::function<void(std::size_t)>& on_new_row);
  // Every Current becomes its Text again; rows that translations added stay.
  void drop_translation();

 private:
  std::size_t add_row(const std::string& key);

  std::string name_;
  std::vector<TZervaMessageData> rows_;
  std::unordered_map<std::string, std::size_t> keys_;
  const TInternalLocMsgSource* sources_;
  std::unique_ptr<LocalizedMessages> translation_;
  std::deque<std::string> added_texts_;  // Name and Text of the rows translations added
};
