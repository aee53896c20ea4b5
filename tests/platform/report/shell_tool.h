// Running command-line tools from tests that check produced files with them
// (a test skips itself when its tool is not installed).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace shell_tool {

// Whether the tool can be found on the PATH.
inline bool have_tool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// What the shell command writes to its standard output.
inline std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace shell_tool
