/*
 * Runs markup_escape over input and output pairs; "&amp;" turning into "&amp;amp;" shows that
 * existing entities are escaped again, and the non-ASCII row shows that UTF-8 text passes through
 * unchanged.
 */
#include <gtest/gtest.h>

#include "platform/desktop/notifier.hpp"

namespace tovren::desktop {
namespace {

TEST(MarkupEscape, EscapesWhatAServerWouldReadAsMarkup) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
      {"\"quoted\" 'single'", "&quot;quoted&quot; &apos;single&apos;"},
      {"&amp;", "&amp;amp;"},
      {"ünï ✓", "ünï ✓"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(markup_escape(in), out) << in;
}

}  // namespace
}  // namespace tovren::desktop
