/*
 * Checks what becomes of a stored repository list when it is normalised in place, and the small
 * rules around it: the built-in entry, status labels, and which key texts and ids are accepted.
 * The list tests build entries with user_repository, pass them to normalize_repositories and read
 * the outcome through ids_of. Some survivors are also compared as whole values, so a changed field
 * fails as surely as a missing entry. Keys generated here differ from run to run, so no
 * expectation rests on their bytes.
 */
#include "feed/repository_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/deployment_signing.h"
#include "testsupport/signing_keys.h"

namespace tolvane::feed {
namespace {

using testsupport::KeyType;
using testsupport::TestKey;

// The key text is deliberately not a key. Entries carrying it are expected to survive
// normalisation, so a key check added there would break these tests.
RepositoryConfig user_repository(std::string id, std::string url) {
  RepositoryConfig repository;
  repository.id = std::move(id);
  repository.name = {"Tools", "أدوات"};
  repository.url = std::move(url);
  repository.public_key = "key-is-not-examined-here";
  repository.enabled = true;
  return repository;
}

// Keeps list order, so comparing the result checks position as well as membership.
std::vector<std::string> ids_of(const std::vector<RepositoryConfig>& list) {
  std::vector<std::string> ids;
  for (const RepositoryConfig& repository : list) ids.push_back(repository.id);
  return ids;
}

TEST(RepositoryList, BuiltinRepository) {
  const RepositoryConfig builtin = default_repository();
  EXPECT_EQ(builtin.id, "kesmark");
  EXPECT_EQ(builtin.name.en, "Kesmark repository");
  EXPECT_EQ(builtin.name.ar, "مستودع Kesmark");
  EXPECT_EQ(builtin.url, "https://download.kesmark.com/repo/kesmark.json");
  EXPECT_EQ(builtin.public_key, kBuiltinCatalogKeyText);
  // An Ed25519 key of 32 bytes takes 44 base64 characters, so 88 means a key of another form;
  // UserKeyTexts expects that same text to be refused for a user repository.
  EXPECT_EQ(builtin.public_key.size(), 88u);
  EXPECT_TRUE(builtin.enabled);
  EXPECT_TRUE(builtin.core);
  EXPECT_EQ(builtin.product_count, 0u);
  EXPECT_EQ(builtin.last_refresh, std::nullopt);
  EXPECT_EQ(builtin.status, RepositoryStatus::Offline);
  EXPECT_TRUE(builtin.conflicts.empty());
}

TEST(RepositoryList, EmptyListGetsTheBuiltinAlone) {
  std::vector<RepositoryConfig> list;
  normalize_repositories(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], default_repository());
}

// The stored name survives along with the product count, refresh time, status and conflicts, while
// the key, the enabled flag and the core mark go back to their built-in values.
TEST(RepositoryList, StoredBuiltinKeepsOnlyItsRefreshState) {
  RepositoryConfig stored = default_repository();
  stored.name = {"Renamed", "معاد تسميته"};
  stored.public_key = TestKey::generate(KeyType::Ed25519).public_key_text();
  stored.enabled = false;
  stored.product_count = 14;
  stored.last_refresh = 1'700'000'000;
  stored.status = RepositoryStatus::Expired;
  stored.conflicts = {"quill (kesmark)"};
  stored.core = false;  // even a stored entry that lost its core mark is the built-in one
  // The built-in entry stands second here, so the expected ids also prove that it is moved to the
  // front.
  std::vector<RepositoryConfig> list{user_repository("tools", "https://tools.example/repo.json"), stored};

  normalize_repositories(list);
  ASSERT_EQ(ids_of(list), (std::vector<std::string>{"kesmark", "tools"}));
  const RepositoryConfig& builtin = list[0];
  EXPECT_EQ(builtin.public_key, kBuiltinCatalogKeyText);
  EXPECT_TRUE(builtin.enabled);
  EXPECT_TRUE(builtin.core);
  EXPECT_EQ(builtin.name, stored.name);
  EXPECT_EQ(builtin.product_count, 14u);
  EXPECT_EQ(builtin.last_refresh, 1'700'000'000);
  EXPECT_EQ(builtin.status, RepositoryStatus::Expired);
  EXPECT_EQ(builtin.conflicts, stored.conflicts);
}

// Id and address must both match for a stored entry to count as the built-in one. With the id
// alone, nothing is carried over: the count of 99 must not reach the fresh entry that takes its
// place.
TEST(RepositoryList, BuiltinIdWithAnotherAddressIsDropped) {
  RepositoryConfig impostor = default_repository();
  impostor.url = "https://elsewhere.example/kesmark.json";
  impostor.product_count = 99;
  impostor.core = false;
  std::vector<RepositoryConfig> list{impostor, user_repository("tools", "https://tools.example/repo.json")};
  normalize_repositories(list);
  ASSERT_EQ(ids_of(list), (std::vector<std::string>{"kesmark", "tools"}));
  EXPECT_EQ(list[0], default_repository());
}

TEST(RepositoryList, EntriesDroppedByTheirIdsAndAddresses) {
  // Id and address are acceptable here, so the core mark alone is the reason for dropping this
  // entry.
  RepositoryConfig marked_core = user_repository("sneaky", "https://sneaky.example/r.json");
  marked_core.core = true;
  // Disabled, with an odd key and a bad status: none of these is a reason to drop or alter a user
  // entry, which the whole-value comparison at the end confirms.
  RepositoryConfig kept_fields = user_repository("first", "https://one.example/r.json");
  kept_fields.enabled = false;
  kept_fields.public_key = "stays as stored";
  kept_fields.status = RepositoryStatus::SignatureInvalid;
  std::vector<RepositoryConfig> list{
      marked_core,
      kept_fields,
      user_repository("", "https://empty.example/r.json"),
      user_repository(std::string(65, 'a'), "https://long.example/r.json"),
      user_repository(std::string(64, 'a'), "https://longest.example/r.json"),
      user_repository("Tools", "https://capital.example/r.json"),
      user_repository("my_tools", "https://underscore.example/r.json"),
      user_repository("first", "https://again.example/r.json"),    // same id as an earlier entry
      user_repository("second", "https://one.example/r.json"),     // same address as "first"
      user_repository("second", "https://fresh.example/r.json"),   // its id was taken by the entry above
      user_repository("kesmark", "https://other.example/r.json"),  // the built-in id
      user_repository("third-3", "https://download.kesmark.com/repo/kesmark.json"),  // the built-in address
      user_repository("last", "https://last.example/r.json"),
  };
  normalize_repositories(list);
  // Of the two ids made of one repeated letter, the one with 64 characters stays and the one with
  // 65 goes. No "second" remains: the first was refused for its address but still used up the id.
  ASSERT_EQ(ids_of(list), (std::vector<std::string>{"kesmark", "first", std::string(64, 'a'), "last"}));
  EXPECT_EQ(list[1], kept_fields);
}

// The limit counts user entries only: of 20 valid ones the earliest 15 stay, repo-0 to repo-14,
// and the built-in one makes 16.
TEST(RepositoryList, AtMostFifteenUserRepositories) {
  std::vector<RepositoryConfig> list;
  std::vector<std::string> expected{"kesmark"};
  for (int i = 0; i < 20; ++i) {
    const std::string number = std::to_string(i);
    const std::string id = testsupport::concat({"repo-", number});
    list.push_back(user_repository(id, testsupport::concat({"https://r", number, ".example/repo.json"})));
    if (i < 15) expected.push_back(id);
  }
  normalize_repositories(list);
  EXPECT_EQ(list.size(), 16u);
  EXPECT_EQ(ids_of(list), expected);

  // A normalised list comes back unchanged.
  std::vector<RepositoryConfig> again = list;
  normalize_repositories(again);
  EXPECT_EQ(again, list);
}

TEST(RepositoryList, StatusLabels) {
  struct Case {
    RepositoryStatus status;
    const char* en;
    const char* ar;
  };
  const Case cases[] = {
      {RepositoryStatus::Ok, "OK", "محدّث"},
      {RepositoryStatus::OfflineCached, "Offline (cached)", "غير متصل (نسخة محفوظة)"},
      {RepositoryStatus::SignatureInvalid, "Signature not valid", "التوقيع غير صالح"},
      {RepositoryStatus::Expired, "Expired", "منتهي الصلاحية"},
      {RepositoryStatus::Unsupported, "Not supported by this Tolvane version", "غير مدعوم في هذا الإصدار من Tolvane"},
      {RepositoryStatus::Offline, "Offline", "غير متصل"},
      {RepositoryStatus::Disabled, "Disabled", "معطّل"},
      {RepositoryStatus::NotFound, "Not found", "غير موجود"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repository_status_label(c.status, "en"), c.en);
    EXPECT_EQ(repository_status_label(c.status, "ar"), c.ar);
  }
  // A region after the language code still selects Arabic.
  EXPECT_EQ(repository_status_label(RepositoryStatus::Expired, "ar-EG"), "منتهي الصلاحية");
  // Whatever is not recognised falls back to English, including the empty code and upper-case
  // "AR", so the match is case-sensitive.
  for (const char* code : {"en", "", "a", "de", "AR"}) {
    EXPECT_EQ(repository_status_label(RepositoryStatus::Expired, code), "Expired") << code;
  }
}

TEST(RepositoryList, UserKeyTexts) {
  const std::string ed25519 = TestKey::generate(KeyType::Ed25519).public_key_text();
  const std::string p256 = TestKey::generate(KeyType::P256).public_key_text();
  struct Case {
    const char* what;
    std::string text;
    bool expected;
  };
  // A key is 32 bytes, written as 43 base64 characters and one '='. Those 43 characters carry 258
  // bits, two more than needed, and the spare two must be zero; otherwise several texts would
  // stand for one key. Passing the length check is not enough either: the bytes must be the
  // canonical encoding of a point on the curve, with y below p = 2^255 - 19 and no sign bit when x
  // is 0.
  const Case cases[] = {
      {"an Ed25519 key", ed25519, true},
      {"without its final '='", ed25519.substr(0, 43), false},
      {"with a line feed", ed25519 + "\n", false},
      {"32 bytes that are not a point (y = 2)", "AgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", false},
      {"a point (y = 4)", "BAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", true},
      {"y at p, not reduced", "7f///////////////////////////////////////38=", false},
      {"x = 0 with the sign bit set", "AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAIA=", false},
      {"stray low bits before the padding", "BAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB=", false},
      {"a P-256 key", p256, false},
      {"the built-in key", std::string(kBuiltinCatalogKeyText), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_ed25519_key_text(c.text), c.expected) << c.what;
}

// Ids have 1 to 64 characters from lower-case ASCII letters, digits and the hyphen. The refused
// texts each break one rule: empty, capital, underscore, dot, non-ASCII letter, space.
TEST(RepositoryList, RepositoryIds) {
  EXPECT_TRUE(is_repository_id("a"));
  EXPECT_TRUE(is_repository_id("tools-2"));
  EXPECT_TRUE(is_repository_id(std::string(64, 'z')));
  EXPECT_FALSE(is_repository_id(std::string(65, 'z')));
  for (const char* id : {"", "Tools", "my_tools", "tools.", "tö", "a b"}) EXPECT_FALSE(is_repository_id(id)) << id;
}

}  // namespace
}  // namespace tolvane::feed
