// The signature checks against Project Wycheproof's verification vectors, read at run time from
// the test data beside this file. Every "valid" case must verify and every "invalid" one must be refused;
// these files hold no "acceptable" cases, and one would fail the test until someone decides it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "feed/signature_primitives.h"
#include "model/json.h"
#include "testsupport/paths.h"
#include "testsupport/signing_keys.h"

namespace tolvane::feed {
namespace {

using model::JsonValue;

JsonValue read_vectors(const std::string& name) {
  const auto path = testsupport::source_dir() / "kes-launcher-feed" / "tests" / "data" / "wycheproof" / name;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_TRUE(in.good() || in.eof()) << path;
  Result<JsonValue> document = model::parse_json(text.str());
  EXPECT_TRUE(document.ok()) << path << ": " << (document.ok() ? "" : document.error());
  return document.ok() ? std::move(document).value() : JsonValue{};
}

const JsonValue& member(const JsonValue& object, std::string_view key) {
  static const JsonValue missing;
  for (const auto& m : object.members()) {
    if (m.key == key) return m.value;
  }
  ADD_FAILURE() << "no member " << key;
  return missing;
}

const std::string& text(const JsonValue& object, std::string_view key) { return member(object, key).as_string(); }

struct Tally {
  std::uint64_t valid = 0;
  std::uint64_t invalid = 0;
  std::uint64_t announced = 0;  // the file's own count of its cases
};

// Runs every test of every group; `key_of` picks the public key of a group.
Tally run_vectors(const std::string& file, const std::function<std::string(const JsonValue&)>& key_of,
                  const std::function<bool(std::string_view, std::string_view, std::string_view)>& verify) {
  const JsonValue vectors = read_vectors(file);
  Tally tally;
  if (vectors.type() != model::JsonType::Object) return tally;
  tally.announced = member(vectors, "numberOfTests").as_uint();
  for (const JsonValue& group : member(vectors, "testGroups").items()) {
    const std::string key = key_of(group);
    for (const JsonValue& test : member(group, "tests").items()) {
      const std::string& result = text(test, "result");
      const std::string message = testsupport::hex_decode(text(test, "msg"));
      const std::string signature = testsupport::hex_decode(text(test, "sig"));
      const bool verified = verify(message, signature, key);
      const auto id = member(test, "tcId").as_uint();
      if (result == "valid") {
        ++tally.valid;
        EXPECT_TRUE(verified) << file << " case " << id << ": " << text(test, "comment");
      } else if (result == "invalid") {
        ++tally.invalid;
        EXPECT_FALSE(verified) << file << " case " << id << ": " << text(test, "comment");
      } else {
        ADD_FAILURE() << file << " case " << id << " is \"" << result << "\": decide how it should be treated";
      }
    }
  }
  return tally;
}

TEST(Wycheproof, Ed25519) {
  const Tally tally = run_vectors(
      "ed25519_test.json",
      [](const JsonValue& group) { return testsupport::hex_decode(text(member(group, "publicKey"), "pk")); },
      detail::verify_ed25519);
  EXPECT_GT(tally.valid, 0u);
  EXPECT_GT(tally.invalid, 0u);
  EXPECT_EQ(tally.valid + tally.invalid, tally.announced);
}

TEST(Wycheproof, EcdsaP256Sha256RawSignatures) {
  const Tally tally = run_vectors(
      "ecdsa_secp256r1_sha256_p1363_test.json",
      [](const JsonValue& group) { return testsupport::hex_decode(text(member(group, "publicKey"), "uncompressed")); },
      detail::verify_p256_raw);
  EXPECT_GT(tally.valid, 0u);
  EXPECT_GT(tally.invalid, 0u);
  EXPECT_EQ(tally.valid + tally.invalid, tally.announced);
}

}  // namespace
}  // namespace tolvane::feed
