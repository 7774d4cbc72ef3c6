#include "model/web_address.h"

#include <gtest/gtest.h>

namespace tolvane::model {
namespace {

// The cases the two openers (the window's links and the tray's) once judged apart.
TEST(WebAddress, NeedsAHostAndValidText) {
  struct Case {
    const char* address;
    bool web;
  };
  const Case cases[] = {
      {"https://example.test/caf\xC3\xA9", true},
      {"https://user:secret@example.test:8443/", true},
      {"https://example.test/\xFF", false},  // not UTF-8
      {"https://@/", false},
      {"https://:443/", false},
      {"https://[::1/", false},
      {"http://?q", false},
      {"https://#top", false},
      {"https://example.test/\x7F", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_web_address(c.address), c.web) << c.address;
}

}  // namespace
}  // namespace tolvane::model
