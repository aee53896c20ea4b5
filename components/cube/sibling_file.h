// sibling_file: a text file written beside its target and put in its place
// only when complete, so that a failed write never damages the file it was
// to replace. The new file is created exclusively (mode 0600 until the
// commit gives it the target's or the default permissions); without a
// commit it is removed.
#pragma once

#include <fstream>
#include <string>

class sibling_file {
 public:
  // EFCreateError naming target when its folder does not take a new file.
  explicit sibling_file(const std::string& target);
  ~sibling_file();
  sibling_file(const sibling_file&) = delete;
  sibling_file& operator=(const sibling_file&) = delete;

  std::ostream& stream() { return out_; }
  // Flushes and renames the file over the target; EWriteError naming the
  // target when that fails.
  void commit();

 private:
  std::string target_;
  std::string name_;
  std::ofstream out_;
  bool committed_ = false;
};
