/*
 * Runs html2plaintext over a table of inputs and expected texts: tags vanish, some references
 * decode, and the others are dropped.
 */
#include "components/export/html_to_plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(Html2PlainText, DropsTagsAndDecodesReferences) {
  // Tags are removed even inside a reference, so "a&a<i>m</i>p;b" still decodes to "a&b".
  const std::pair<std::string, std::string> cases[] = {
      {"<B>fish &amp; chips</B>", "fish & chips"},
      {"a&lt;b&gt;c", "a<b>c"},
      {"x&#65;y", "xAy"},
      {"1&nbsp;2", "1 2"},
      {"&quot;q&quot;", "\"q\""},
      {"a&copy;b", "ab"},
      {"a&AMP;b", "ab"},
      {"a&;b", "ab"},
      {"a&#x41;b", "ab"},
      {"a&#233;b", "a\u00E9b"},
      {"a&#0;b", "ab"},
      {"a&#99999999999;b", "ab"},
      {"p&amp", "p"},
      {"a&a<i>m</i>p;b", "a&b"},
      {"ok<unterminated tag", "ok"},
      {"<P>a</P>\r\n<P>b</P>", "a\r\nb"},
      {"  spaced\t", "  spaced\t"},
  };
  // The input is streamed after the check so a failure names its row.
  for (const auto& [html, text] : cases) EXPECT_EQ(html2plaintext(html), text) << html;
}

}  // namespace
