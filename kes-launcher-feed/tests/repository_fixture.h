#pragma once
// Repository documents for tests: one valid document of two products in text form, changed one
// exact snippet at a time, and a user repository whose Ed25519 key is made at run time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "channel_fixture.h"
#include "feed/repository_list.h"
#include "testsupport/signing_keys.h"

namespace tolvane::feed::testing {

using testsupport::concat;
using testsupport::KeyType;
using testsupport::TestKey;

inline constexpr std::string_view kQuillProduct =
    R"({"id":"quill","name":"Quill","app_id":"com.example.Quill","category":{"en":"Writing","ar":"كتابة"},)"
    R"("tagline":{"en":"Write anything","ar":"اكتب أي شيء"},)"
    R"("icon":{"url":"https://tools.example/icons/quill.png",)"
    R"("sha256":"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08","size":1024},)"
    R"("page":{"en":"https://tools.example/quill","ar":"https://tools.example/ar/quill"},)"
    R"("status":"published","stage":"stable","order":2,)"
    R"("source":{"type":"kesmark-channel","index":"https://tools.example/channel/beta/index.json"}})";

inline constexpr std::string_view kLedgerProduct =
    R"({"id":"ledger","name":"Ledger","app_id":"com.example.ledger_app","category":{"en":"Finance","ar":"مال"},)"
    R"("tagline":{"en":"Count","ar":"احسب"},)"
    R"("icon":{"url":"https://tools.example/icons/ledger.svg",)"
    R"("sha256":"2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae","size":77},)"
    R"("page":{"en":"https://ledger.example/","ar":"https://ledger.example/ar/"},)"
    R"("status":"beta","stage":"preview","order":-1,)"
    R"("source":{"type":"pendry-catalog","index":"https://pendry.example/index.json",)"
    R"("catalog":"https://pendry.example/catalog.json"}})";

// The document around the given product texts (by default quill, then ledger).
inline std::string repository_text(std::vector<std::string_view> products = {kQuillProduct, kLedgerProduct},
                                   std::int64_t created = kCreated, std::int64_t expires = kExpires) {
  std::string text = concat({R"({"schema":1,"id":"tools","name":{"en":"Tools","ar":"أدوات"},)",
                             R"("publisher":"Tool Makers","created":)", std::to_string(created), R"(,"expires":)",
                             std::to_string(expires), R"(,"products":[)"});
  for (std::size_t i = 0; i < products.size(); ++i) {
    if (i > 0) text += ',';
    text += products[i];
  }
  text += "]}";
  return text;
}

// A product of its own id and app id, for documents of many products.
inline std::string numbered_product(int n) {
  std::string product = replaced(kQuillProduct, R"("id":"quill")", concat({R"("id":"p)", std::to_string(n), "\""}));
  return replaced(product, "com.example.Quill", concat({"com.example.p", std::to_string(n)}));
}

// The key every signed test document is made with.
inline const TestKey& repository_key() {
  static const TestKey key = TestKey::generate(KeyType::Ed25519);
  return key;
}

// The stored user repository "tools" that pins repository_key().
inline RepositoryConfig tools_repository() {
  RepositoryConfig repository;
  repository.id = "tools";
  repository.name = {"Tools", "أدوات"};
  repository.url = "https://tools.example/repository.json";
  repository.public_key = repository_key().public_key_text();
  return repository;
}

}  // namespace tolvane::feed::testing
