/*
 * Checks how raw registry bytes become text and numbers, and how the builders make bytes from text
 * and numbers. The two reading tests run tables of type, data and expected result through
 * value_text, value_u32 and value_u64, where nullopt means that the value can't be read that way.
 * The last test compares the builders' bytes with hand-written ones, then sends text through a
 * builder and back. No registry is opened.
 */
#include <gtest/gtest.h>

#include "platform/registry.h"

namespace tolvane::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// UTF-16LE bytes of an ASCII text, with `nuls` NUL code units after it.
Bytes ascii16(std::string_view text, int nuls = 1) {
  // Each character becomes its own byte and a zero high byte, so "ab" with one NUL is 61 00 62 00
  // 00 00.
  Bytes out;
  for (char c : text) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
  }
  for (int i = 0; i < nuls; ++i) {
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A NUL between "a" and "b" is content in a REG_SZ but a separator in a REG_MULTI_SZ, where it
// comes back as a line feed. Trailing NULs are dropped in both, and an odd last byte of a REG_SZ,
// being half a code unit, is ignored.
TEST(RegistryValueText, DecodesTheStringTypesOnly) {
  struct Case {
    const char* what;
    RegistryType type;
    Bytes data;
    std::optional<std::string> expected;
  };
  // Surrogates are given as raw bytes: 3D D8 is 0xD83D, which alone becomes U+FFFD, but followed
  // by 00 DE (0xDE00) makes U+1F600.
  const Case cases[] = {
      {"REG_SZ with its NUL", RegistryType::String, ascii16("Tolvane"), "Tolvane"},
      {"REG_SZ without a NUL", RegistryType::String, ascii16("Tolvane", 0), "Tolvane"},
      {"REG_SZ with several trailing NULs", RegistryType::String, ascii16("abc", 3), "abc"},
      {"REG_SZ empty", RegistryType::String, {}, ""},
      {"REG_SZ with an odd last byte", RegistryType::String, concat(ascii16("ab", 0), {0x63}), "ab"},
      {"REG_SZ with a NUL inside keeps it", RegistryType::String, concat(ascii16("a"), ascii16("b")),
       std::string("a\0b", 3)},
      {"REG_EXPAND_SZ is not expanded", RegistryType::ExpandString, ascii16("%SystemRoot%\\x"), "%SystemRoot%\\x"},
      {"REG_MULTI_SZ items become lines", RegistryType::MultiString, concat(ascii16("a"), ascii16("b", 2)), "a\nb"},
      {"REG_MULTI_SZ keeps an empty item inside", RegistryType::MultiString,
       concat(concat(ascii16("a"), ascii16("")), ascii16("b", 2)), "a\n\nb"},
      {"REG_MULTI_SZ empty list", RegistryType::MultiString, ascii16("", 2), ""},
      {"unpaired surrogate becomes U+FFFD",
       RegistryType::String,
       {0x3D, 0xD8, 0x41, 0x00, 0, 0},
       "\xEF\xBF\xBD"
       "A"},
      {"surrogate pair", RegistryType::String, {0x3D, 0xD8, 0x00, 0xDE, 0, 0}, "\xF0\x9F\x98\x80"},
      {"REG_DWORD is not text", RegistryType::Dword, {1, 0, 0, 0}, std::nullopt},
      {"REG_BINARY is not text", RegistryType::Binary, ascii16("abc"), std::nullopt},
      {"REG_NONE is not text", RegistryType::None, ascii16("abc"), std::nullopt},
      {"REG_LINK is not text", RegistryType::Link, ascii16("abc"), std::nullopt},
  };
  for (const auto& c : cases) {
    // An empty string and nullopt compare unequal, so an empty REG_SZ can't pass for a value that
    // isn't text.
    EXPECT_EQ(value_text(RegistryValue{c.type, c.data}), c.expected) << c.what;
  }
}

// Both readers run on every row, so a row also shows that the other width refuses the value: a
// REG_DWORD isn't widened and a REG_QWORD isn't narrowed. REG_BINARY reads as a 64-bit number when
// it has 8 bytes.
TEST(RegistryValueNumbers, TakeOnlyTheirTypesAtTheirExactSizes) {
  struct Case {
    const char* what;
    RegistryType type;
    Bytes data;
    std::optional<std::uint32_t> u32;
    std::optional<std::uint64_t> u64;
  };
  // DD 10 00 00 is 0x10DD = 4317 with the low byte first, and the big-endian row reaches the same
  // number from the reversed bytes. The REG_QWORD row sets bits in bytes 3 and 4, so a reader that
  // lost either half would miss 0x180000000.
  const Case cases[] = {
      {"REG_DWORD little-endian", RegistryType::Dword, {0xDD, 0x10, 0, 0}, 4317, std::nullopt},
      {"REG_DWORD_BIG_ENDIAN", RegistryType::DwordBigEndian, {0, 0, 0x10, 0xDD}, 4317, std::nullopt},
      {"REG_DWORD with 3 bytes", RegistryType::Dword, {1, 2, 3}, std::nullopt, std::nullopt},
      {"REG_DWORD with 8 bytes", RegistryType::Dword, {1, 0, 0, 0, 0, 0, 0, 0}, std::nullopt, std::nullopt},
      {"REG_DWORD all bits", RegistryType::Dword, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu, std::nullopt},
      {"REG_QWORD", RegistryType::Qword, {0, 0, 0, 0x80, 1, 0, 0, 0}, std::nullopt, 0x180000000ull},
      {"REG_BINARY of 8 bytes", RegistryType::Binary, {1, 2, 3, 4, 5, 6, 7, 8}, std::nullopt, 0x0807060504030201ull},
      {"REG_BINARY of 4 bytes", RegistryType::Binary, {1, 2, 3, 4}, std::nullopt, std::nullopt},
      {"REG_QWORD of 4 bytes", RegistryType::Qword, {1, 2, 3, 4}, std::nullopt, std::nullopt},
      {"REG_SZ of 4 bytes", RegistryType::String, {0x31, 0, 0, 0}, std::nullopt, std::nullopt},
      {"REG_NONE of 8 bytes", RegistryType::None, {1, 0, 0, 0, 0, 0, 0, 0}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const RegistryValue value{c.type, c.data};
    EXPECT_EQ(value_u32(value), c.u32) << c.what;
    EXPECT_EQ(value_u64(value), c.u64) << c.what;
  }
}

TEST(RegistryValueBuilders, WriteTheBytesTheSystemStores) {
  EXPECT_EQ(RegistryValue::text("Tolvane"), (RegistryValue{RegistryType::String, ascii16("Tolvane")}));
  EXPECT_EQ(RegistryValue::text("%TEMP%", RegistryType::ExpandString).type, RegistryType::ExpandString);
  EXPECT_EQ(RegistryValue::multi_text({"a", "b"}).data, concat(ascii16("a"), ascii16("b", 2)));
  // An empty list is just the list's own terminator; with items, the last is followed by two NULs,
  // its own and the list's.
  EXPECT_EQ(RegistryValue::multi_text({}).data, ascii16("", 1));
  EXPECT_EQ(RegistryValue::dword(0x01020304).data, (Bytes{4, 3, 2, 1}));
  EXPECT_EQ(RegistryValue::dword_big_endian(0x01020304).data, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(RegistryValue::qword(0x0102030405060708ull).data, (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));

  // Text outside the Basic Multilingual Plane survives the way through UTF-16.
  const std::string text = "Ar \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A, emoji \xF0\x9F\x98\x80";
  EXPECT_EQ(value_text(RegistryValue::text(text)), text);
  EXPECT_EQ(value_text(RegistryValue::multi_text({text, "x"})), text + "\nx");
}

}  // namespace
}  // namespace tolvane::platform
