/*
 * Checks that NormalizePath resolves relative paths and dot segments against the current directory
 * or, when a document URL is given, against that URL.
 */
#include "components/foundation/normalize_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

std::string current_directory() {
  char buffer[4096];
  // A failed getcwd gives an empty string, which the first test stops on.
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

TEST(NormalizePath, RelativePathsJoinTheCurrentDirectory) {
  std::string cwd = current_directory();
  ASSERT_FALSE(cwd.empty());
  // In the root directory cwd already ends in a slash, and base + "/cube.mcb" would begin with
  // two.
  std::string base = cwd == "/" ? "" : cwd;
  EXPECT_EQ(NormalizePath("cube.mcb"), base + "/cube.mcb");
  EXPECT_EQ(NormalizePath("./data/../cube.mcb"), base + "/cube.mcb");
  EXPECT_EQ(NormalizePath("/srv/x/../cubes/a.mcb"), "/srv/cubes/a.mcb");
  EXPECT_EQ(NormalizePath(""), "");
}

TEST(NormalizePath, AgainstTheHostDocumentsUrl) {
  struct Case {
    const char* path;
    const char* document;
    const char* expected;
  };
  // The document's last segment and query drop out before joining: "../data/cube.mcb" under
  // /app/page.html climbs from /app/ to /data/cube.mcb. A path with its own scheme keeps it.
  for (const Case& c : {
           Case{"cube.mcb", "http://host/app/page.html", "http://host/app/cube.mcb"},
           Case{"../data/cube.mcb", "http://host/app/page.html", "http://host/data/cube.mcb"},
           Case{"/cubes/a.mcb", "https://host:8080/app/page.html?q=1",
                "https://host:8080/cubes/a.mcb"},
           Case{"//other/a.mcb", "https://host/app/", "https://other/a.mcb"},
           Case{"a.mcb", "http://host", "http://host/a.mcb"},
           Case{"ftp://site/x/./a.mcb", "http://host/app/", "ftp://site/x/a.mcb"},
           Case{"mailto:someone", "http://host/app/", "mailto:someone"},
       }) {
    EXPECT_EQ(NormalizePath(c.path, c.document), c.expected) << c.path << " in " << c.document;
  }
  // A document that is not a URL leaves the current directory as the base.
  EXPECT_EQ(NormalizePath("/a/b.mcb", "page.html"), "/a/b.mcb");
}

}  // namespace
