// Headless chromium for the browser checks of exported pages: where it is,
// running it on a page, and the cells of the DOM it dumps.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "components/export/html_to_plain_text.h"

namespace export_test {

inline std::string chromium_path() {
  for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (std::filesystem::exists(p)) return p;
  return "";
}

// Runs chromium headless (without its sandbox: the suite runs as root in
// CI; stopped after two minutes) and answers what it prints.
inline std::string chromium(const std::string& arguments, const std::string& profile) {
  const std::string command = "timeout 120 " + chromium_path() +
                              " --headless --no-sandbox --disable-gpu --user-data-dir=" + profile +
                              " " + arguments + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

struct Td {
  std::string attributes;
  std::string text;  // the cell's own text before any nested table, trimmed
};

inline std::vector<Td> cells_of(const std::string& dom) {
  std::vector<Td> out;
  for (size_t at = dom.find("<td"); at != std::string::npos; at = dom.find("<td", at + 3)) {
    const size_t close = dom.find('>', at);
    const size_t end = std::min(dom.find("<td", close), dom.find("</td>", close));
    out.push_back({dom.substr(at + 3, close - at - 3),
                   std::string(Trim(html2plaintext(dom.substr(close + 1, end - close - 1))))});
  }
  return out;
}

}  // namespace export_test
