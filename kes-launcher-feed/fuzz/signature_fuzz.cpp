// Detached signatures from both sides. The bytes as a signature file: read, and checked against a
// document signed by keys made at start-up. The bytes as a document with a signature file of the
// target's own: it must verify, and the signed documents' readers then read it as a verified
// channel index, repository document and Pendry catalog index, past the signature check that
// stops every unsigned input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "feed/channel_index.h"
#include "feed/pendry_catalog.h"
#include "feed/repository_document.h"
#include "feed/signature.h"
#include "testsupport/signing_keys.h"

namespace {

using namespace tolvane::feed;
using tolvane::testsupport::KeyType;
using tolvane::testsupport::TestKey;

constexpr std::int64_t kNow = 1'700'003'600;
constexpr std::string_view kBody = R"({"schema":1,"products":[]})";

void require(bool condition) {
  if (!condition) __builtin_trap();
}

struct Keys {
  TestKey ed25519 = TestKey::generate(KeyType::Ed25519);
  TestKey p256 = TestKey::generate(KeyType::P256);
};

const Keys& keys() {
  static const Keys made;
  return made;
}

void check_signature_file(std::string_view file) {
  const bool readable = parse_release_sig(file).ok();
  for (const TestKey* key : {&keys().ed25519, &keys().p256}) {
    const std::string key_text = key->public_key_text();
    const std::string id = key_id_of(key_text);
    if (!verify_detached_signature(kBody, file, id, key_text)) continue;
    require(readable);
    // A signature of one document never vouches for another.
    require(!verify_detached_signature(std::string(kBody) + " ", file, id, key_text));
  }
}

void check_signed_document(std::string_view body, const TestKey& key) {
  const std::string key_text = key.public_key_text();
  const std::string id = key_id_of(key_text);
  const std::string file = key.signature_file(body);
  require(verify_detached_signature(body, file, id, key_text));

  if (const auto index = parse_signed_index(body, file, false, kNow, id, key_text)) {
    require(index->trust == IndexTrust::Verified);
  }
  RepositoryConfig repository;
  repository.url = "https://tools.example/repository.json";
  repository.public_key = key_text;
  if (const auto document = parse_repository_document(body, file, repository, false, kNow)) {
    require(document->trust == IndexTrust::Verified);
  }
  if (const auto channel = parse_catalog_index_with_key(body, file, "{\"schema\":1,\"entries\":[]}", "windows-x64",
                                                        false, kNow, id, key_text)) {
    if (channel->has_value()) require((*channel)->trust == IndexTrust::Verified);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_signature_file(text);
  check_signed_document(text, size % 2 == 0 ? keys().ed25519 : keys().p256);
  return 0;
}
