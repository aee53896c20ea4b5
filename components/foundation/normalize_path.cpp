/*
 * Turns a path into an absolute one by trying its own scheme first, then the document URL, then
 * the current directory. URLs are cut into prefix and path before dot segments are resolved, so
 * ".." cannot climb into the scheme or host. The helpers work on std::string, and what they build
 * is converted to AnsiString on return.
 */
#include "components/foundation/normalize_path.h"

#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Length of "scheme:" at the start of text, or 0.
size_t scheme_length(const std::string& text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return 0;
  for (size_t i = 1; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ':') return i >= 2 ? i + 1 : 0;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

// The path part with "." and ".." segments resolved; the leading "/" kept.
std::string remove_dot_segments(const std::string& path) {
  std::vector<std::string> segments;
  // Character 0 is taken to be the "/" and is not looked at.
  size_t start = 1;
  // Using <= lets a final "/" yield one more, empty segment, so "/a/" stays "/a/".
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string segment = path.substr(start, end - start);
    const bool last = end == path.size();
    if (segment == "..") {
      // A ".." at the root is dropped: "/../a" gives "/a".
      if (!segments.empty()) segments.pop_back();
      // The empty last segment keeps the closing slash: "/a/b/.." gives "/a/".
      if (last) segments.emplace_back();
    } else if (segment == ".") {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& segment : segments) out += "/" + segment;
  return out.empty() ? "/" : out;
}

// Splits a URL into "scheme://authority" and the path from its first "/"
// (query and fragment stay with the path).
void split_url(const std::string& url, std::string& prefix, std::string& path) {
  size_t scheme = scheme_length(url);
  size_t path_start = scheme;
  if (url.compare(scheme, 2, "//") == 0) {
    path_start = url.find('/', scheme + 2);
    if (path_start == std::string::npos) path_start = url.size();
  }
  prefix = url.substr(0, path_start);
  path = url.substr(path_start);
}

std::string resolve(const std::string& base_prefix, const std::string& base_path,
                    const std::string& reference) {
  if (!reference.empty() && reference[0] == '/')
    return base_prefix + remove_dot_segments(reference);
  // Against "/a/b.html", "c" becomes "/a/c". Without a "/", npos + 1 wraps to 0 and the directory
  // is empty.
  std::string directory = base_path.substr(0, base_path.rfind('/') + 1);
  if (directory.empty()) directory = "/";
  return base_prefix + remove_dot_segments(directory + reference);
}

}  // namespace

AnsiString NormalizePath(const AnsiString& path, const AnsiString& document_url) {
  const std::string p = path;
  if (p.empty()) return path;
  if (scheme_length(p) > 0) {
    std::string prefix, rest;
    split_url(p, prefix, rest);
    return rest.empty() || rest[0] != '/' ? path : AnsiString(prefix + remove_dot_segments(rest));
  }
  const std::string base = document_url;
  if (scheme_length(base) > 0) {
    // Only the document's scheme is taken over here; dot segments stay as they are.
    if (p.compare(0, 2, "//") == 0) return AnsiString(base.substr(0, scheme_length(base)) + p);
    std::string prefix, base_path;
    split_url(base, prefix, base_path);
    return AnsiString(resolve(prefix, base_path.empty() ? "/" : base_path, p));
  }
  if (p[0] == '/') return AnsiString(remove_dot_segments(p));
  std::vector<char> buffer(4096);
  // getcwd also fails when the directory's name does not fit the buffer.
  if (!getcwd(buffer.data(), buffer.size())) return path;
  std::string directory = buffer.data();
  if (directory.empty() || directory.back() != '/') directory += '/';
  return AnsiString(remove_dot_segments(directory + p));
}
