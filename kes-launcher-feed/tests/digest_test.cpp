/*
 * Checks the hex writer and the SHA-256 helper against fixed answers, with inputs that hold zero
 * bytes and bytes above 0x7f.
 */
#include "feed/digest.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::feed {
namespace {

TEST(Digest, HexLowerWritesTwoLowerCaseDigitsPerByteHighNibbleFirst) {
  EXPECT_EQ(hex_lower(""), "");
  // The explicit length of 5 keeps the leading zero byte, at which a plain C string would end.
  EXPECT_EQ(hex_lower(std::string("\x00\x0f\xf0\xff\x5a", 5)), "000ff0ff5a");
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string hex = hex_lower(all);
  ASSERT_EQ(hex.size(), 512u);
  EXPECT_EQ(hex.substr(0, 8), "00010203");
  // Byte b sits at offset 2 * b: 0xab at 342, and the last two bytes from 508.
  EXPECT_EQ(hex.substr(2 * 0xab, 2), "ab");
  EXPECT_EQ(hex.substr(508), "feff");
}

TEST(Digest, Sha256HexMatchesKnownDigests) {
  // FIPS 180-4 examples, and a body with a zero byte (the digest covers every byte given).
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These 56 bytes leave too little room for the padding in one 64-byte block, so a second block
  // is hashed.
  EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(sha256_hex(std::string(1, '\0')), "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d");
  EXPECT_EQ(sha256_hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace tolvane::feed
