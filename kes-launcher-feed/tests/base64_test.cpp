#include "feed/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::feed {
namespace {

TEST(Base64, DecodesCanonicalText) {
  struct Case {
    std::string_view text;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
      {"+/+/", "\xfb\xff\xbf"},
      {"AAAA", std::string_view("\0\0\0", 3)},
  };
  for (const Case& c : cases) {
    const auto decoded = decode_base64(c.text);
    ASSERT_TRUE(decoded.has_value()) << c.text;
    EXPECT_EQ(*decoded, c.bytes) << c.text;
  }
}

TEST(Base64, RefusesEverythingButCanonicalText) {
  const std::string_view cases[] = {
      "Zg",            // padding missing
      "Zg=",           // padding short
      "Zm8",           // padding missing
      "Zg===",         // padding too long
      "Zh==",          // unused low bits not zero
      "Zm9=",          // unused low bits not zero
      "Zm9v\n",        // line break after
      "Zm\n9v",        // line break inside
      "Zm9v YmFy",     // blank inside
      " Zm9v",         // blank before
      "Zm9v\r\n",      // carriage return
      "Zm9vYmF\t",     // tab
      "Zm9-",          // URL-safe alphabet
      "Zm9_",          // URL-safe alphabet
      "Zg==Zg==",      // padding in the middle
      "Z===",          // one data character
      "====",          // padding only
      "=Zm9",          // padding first
      "Zm=v",          // padding inside a quantum
      "Zm9v\xc3\xa9",  // a non-ASCII byte
      std::string_view("Zm9\0", 4),
  };
  for (const std::string_view text : cases) {
    EXPECT_FALSE(decode_base64(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace tolvane::feed
