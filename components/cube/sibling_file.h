// sibling_file: a text file written beside its target and put in its place
// only when complete, so that a failed or killed write never damages the
// file it was to replace and leaves no file of its own, but where the file
// system has no unnamed files the temporary of a killed write, which the
// next save removes (pvarn::replacement_file). Without a commit, nothing of
// it remains.
#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "support/pvarn/replacement_file.h"

class sibling_file {
 public:
  // EFCreateError naming the file when its folder does not take a new file,
  // it is not a regular file, or a link on the way is one a save does not
  // follow (pvarn::replacement_file).
  explicit sibling_file(const std::string& target);
  sibling_file(const sibling_file&) = delete;
  sibling_file& operator=(const sibling_file&) = delete;

  std::ostream& stream() { return out_; }
  // Runs produce with the stream. Once a write to the file failed, whatever
  // produce raises becomes EWriteError naming the file and the system's
  // reason; another failure reaches the caller as a library exception.
  // Errors name the file replaced: the target, or where its links lead.
  void write(const std::function<void(std::ostream&)>& produce);
  // Flushes and puts the file in place of the target; EWriteError naming
  // the file and the system's reason when that fails.
  void commit();

 private:
  // Buffered writes to the new file; a failed write fails the stream.
  class file_buffer : public std::streambuf {
   public:
    explicit file_buffer(pvarn::replacement_file& file);
    // The errno of the first failed write, 0 while none failed.
    int error() const { return error_; }

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    bool drain();
    pvarn::replacement_file& file_;
    int error_ = 0;
    std::vector<char> buffer_;
  };

  [[noreturn]] void raise_write_error(int error) const;

  pvarn::replacement_file file_;
  file_buffer buffer_;
  std::ostream out_;
};
