/*
 * Checks how a signed index and an installer catalog together become an offer: the index names the
 * version for a platform, and the catalog supplies the installer for it. Small builders write both
 * documents as JSON text, and a case usually changes one spot in a good text. For index tests
 * parse_signed signs the finished text with a key made for the run, so a change to the content
 * does not fail at the signature first. The catalog tests call parse_catalog directly, with the
 * index's version as the upper limit. The last tests cover the version, platform, product and
 * address helpers by themselves.
 */
#include "feed/pendry_catalog.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "channel_fixture.h"
#include "feed/signature.h"
#include "testsupport/signing_keys.h"

namespace tolvane::feed {
namespace {

using testing::apply;
using testing::expect_outcome;
using testing::kCreated;
using testing::kExpires;
using testing::kNow;
using testing::Replacements;
using testsupport::concat;
using testsupport::KeyType;
using testsupport::TestKey;

// Written in capitals on purpose: the installer that is read must carry it in lower case.
constexpr std::string_view kDigest = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";

const TestKey& catalog_key() {
  // Generated once and then shared, so a signature and the public key text asked for in separate
  // calls belong together.
  static const TestKey key = TestKey::generate(KeyType::P256);
  return key;
}

// The defaults give a good index in which another product stands before ostrel with a higher
// version, so taking the first product would show up as 9.9.9. No Windows or Linux Arm platform is
// listed, which the tests use for the case without an offer.
std::string index_text(std::string_view products =
                           R"([{"id":"other","platforms":{"windows-x86_64":{"version":"9.9.9"}}},)"
                           R"({"id":"ostrel","platforms":{"windows-x86_64":{"version":"2.1.0"},)"
                           R"("linux-x86_64":{"version":"2.1.0"},"macos-aarch64":{"version":"1.0.0"}}}])",
                       std::int64_t created = kCreated, std::int64_t expires = kExpires) {
  // The products go in as raw JSON, so a case can pass a list that is malformed in meaning or
  // shape.
  return concat({R"({"schema":2,"created":)", std::to_string(created), R"(,"expires":)", std::to_string(expires),
                 R"(,"products":)", products, "}"});
}

// One installer entry; the fields not named take the values of a good Windows installer.
std::string entry(std::string_view version, std::string_view kind = "exe", std::string_view platform = "windows-x86_64",
                  std::string_view url = "", std::string_view extra = "") {
  // Without a given url the address is built from the version and the kind, so it ends as the kind
  // demands: "2.0.0" with "pkg" ends in 2.0.0/Ostrel-Setup.pkg. Tests recognise the chosen entry
  // by this address.
  const std::string address =
      url.empty() ? concat({"https://download.pendry.org/ostrel/", version, "/Ostrel-Setup.", kind}) : std::string(url);
  // The extra text lands after the last member, so it has to begin with its own comma.
  return concat({R"({"product":"ostrel","platform":")", platform, R"(","version":")", version, R"(","kind":")", kind,
                 R"(","url":")", address, R"(","size":4096,"sha256":")", kDigest, "\"", extra, "}"});
}

std::string catalog_text(const std::vector<std::string>& entries) {
  std::string text = R"({"schema":1,"entries":[)";
  // The entries keep the given order, which matters where two of them have the same version.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += ',';
    text += entries[i];
  }
  return text + "]}";
}

const std::string& default_catalog() {
  // Around the index's 2.1.0 stand one lower and one higher version, and a second 2.1.0 with
  // another address and no published time. The text is static because a string_view of it is the
  // default argument below.
  static const std::string text =
      catalog_text({entry("2.0.9"), entry("2.1.0", "exe", "windows-x86_64", "", R"(,"published":1699990000)"),
                    entry("2.2.0"), entry("2.1.0", "exe", "windows-x86_64", "https://mirror.pendry.org/Ostrel.exe")});
  return text;
}

using ChannelResult = Result<std::optional<OstrelChannel>, FeedError>;

ChannelResult parse_signed(std::string_view index, std::string_view catalog = default_catalog(),
                           std::string_view platform = "windows-x64", std::int64_t now = kNow) {
  // The id is derived from the same key text, so the configured id and key agree. The signature
  // covers the index alone; the catalog is passed in without one. Unsigned indexes are not allowed
  // here, so a success also means that the signature was accepted.
  const std::string key_text = catalog_key().public_key_text();
  return parse_catalog_index_with_key(index, catalog_key().signature_file(index), catalog, platform, false, now,
                                      key_id_of(key_text), key_text);
}

TEST(PendryIndex, ChoosesTheInstallerOfTheIndexVersion) {
  const ChannelResult result = parse_signed(index_text());
  ASSERT_TRUE(result.ok()) << static_cast<int>(result.error());
  ASSERT_TRUE(result->has_value());
  // The first star takes the value out of the Result, the second out of the optional, hence the
  // two checks before it.
  const OstrelChannel& channel = **result;
  EXPECT_EQ(channel.version, "2.1.0");
  EXPECT_EQ(channel.created, kCreated);
  EXPECT_EQ(channel.expires, kExpires);
  EXPECT_EQ(channel.trust, IndexTrust::Verified);
  ASSERT_TRUE(channel.installer.has_value());
  // 2.2.0 lies above the index's version; of the two 2.1.0 entries the first stays.
  const OstrelInstaller& installer = *channel.installer;
  EXPECT_EQ(installer.product, "ostrel");
  EXPECT_EQ(installer.platform, "windows-x86_64");
  EXPECT_EQ(installer.version, "2.1.0");
  EXPECT_EQ(installer.kind, "exe");
  EXPECT_EQ(installer.url, "https://download.pendry.org/ostrel/2.1.0/Ostrel-Setup.exe");
  EXPECT_EQ(installer.size, 4096u);
  EXPECT_EQ(installer.sha256, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
  // Only the first of the two 2.1.0 entries has a published time, so this value and the address
  // both identify it.
  EXPECT_EQ(installer.published, 1699990000);

  // The catalog form of the platform works the same.
  const ChannelResult catalog_form = parse_signed(index_text(), default_catalog(), "windows-x86_64");
  ASSERT_TRUE(catalog_form.ok());
  // Compares the whole channel, installer included, not just the version.
  EXPECT_EQ(*catalog_form, *result);
}

TEST(PendryIndex, NoOfferIsNoError) {
  // An index without an offer for the platform is a success with an empty optional. The product id
  // is compared with case, so "Ostrel" is another product.
  const struct {
    const char* name;
    std::string index;
    std::string platform;
  } cases[] = {
      {"no ostrel product", index_text(R"([{"id":"other","platforms":{}}])"), "windows-x64"},
      {"ostrel in capitals", index_text(R"([{"id":"Ostrel","platforms":{"windows-x86_64":{"version":"2.1.0"}}}])"),
       "windows-x64"},
      {"no entry for the platform", index_text(), "windows-arm64"},
      {"no products", index_text("[]"), "windows-x64"},
  };
  for (const auto& c : cases) {
    // The catalog is not JSON at all, so a read that touched it before finding an offer would
    // fail.
    const ChannelResult result = parse_signed(c.index, "not even json", c.platform);
    ASSERT_TRUE(result.ok()) << c.name << ": " << static_cast<int>(result.error());
    EXPECT_FALSE(result->has_value()) << c.name;
  }

  // Linux is listed but no kind fits it: an offer without an installer.
  const ChannelResult linux =
      parse_signed(index_text(), catalog_text({entry("2.1.0", "exe", "linux-x86_64")}), "linux-x64");
  ASSERT_TRUE(linux.ok());
  ASSERT_TRUE(linux->has_value());
  EXPECT_EQ((*linux)->version, "2.1.0");
  EXPECT_EQ((*linux)->installer, std::nullopt);
}

TEST(PendryIndex, SignatureAndSizeCaps) {
  const std::string index = index_text();
  const std::string key_text = catalog_key().public_key_text();
  const std::string key_id = key_id_of(key_text);
  // The cases differ in the body, the signature and the switch; the key, its id, the catalog and
  // the time stay fixed.
  const auto run = [&](std::string_view body, std::optional<std::string_view> signature, bool allow_unsigned) {
    return parse_catalog_index_with_key(body, signature, default_catalog(), "windows-x64", allow_unsigned, kNow, key_id,
                                        key_text);
  };
  expect_outcome(run(index, std::nullopt, false), FeedError::Unsigned, "unsigned");
  // A missing signature is reported before the body is parsed, otherwise this text would give
  // Unreadable.
  expect_outcome(run("garbage", std::nullopt, false), FeedError::Unsigned, "unsigned garbage");
  const ChannelResult allowed = run(index, std::nullopt, true);
  ASSERT_TRUE(allowed.ok() && allowed->has_value());
  EXPECT_EQ((*allowed)->trust, IndexTrust::UnsignedAllowed);
  // The switch covers a missing signature only. One that is present must match even when unsigned
  // indexes are allowed; here it was made over the index plus a space.
  expect_outcome(run(index, catalog_key().signature_file(index + " "), true), FeedError::SignatureInvalid,
                 "signature of other bytes");
  const TestKey other = TestKey::generate(KeyType::P256);
  expect_outcome(run(index, other.signature_file(index), false), FeedError::SignatureInvalid, "another key");
  // The configured id must be the key's own.
  expect_outcome(parse_catalog_index_with_key(index, catalog_key().signature_file(index), default_catalog(),
                                              "windows-x64", false, kNow, "0000000000000000", key_text),
                 FeedError::SignatureInvalid, "wrong configured id");

  // Fills up to exactly kMaxDocumentBytes with spaces, which JSON allows after the value. The
  // signature is made over the padded text, since it covers every byte.
  std::string full = index + std::string(kMaxDocumentBytes - index.size(), ' ');
  expect_outcome(run(full, catalog_key().signature_file(full), false), std::nullopt, "index of 1 MiB");
  // With unsigned allowed and no signature given, the one byte too many is the only thing left to
  // refuse.
  expect_outcome(run(full + " ", std::nullopt, true), FeedError::TooLarge, "index over 1 MiB");
  std::string signature = catalog_key().signature_file(index);
  // Line breaks at the end of the signature file do not spoil it, so it too can be padded to its
  // exact limit.
  signature += std::string(kMaxSignatureBytes - signature.size(), '\n');
  expect_outcome(run(index, signature, false), std::nullopt, "signature of 16 KiB");
  expect_outcome(run(index, signature + "\n", false), FeedError::TooLarge, "signature over 16 KiB");
}

TEST(PendryIndex, BuiltinKey) {
  const std::string index = index_text();
  expect_outcome(parse_catalog_index(index, std::nullopt, default_catalog(), "windows-x64", false, kNow),
                 FeedError::Unsigned, "unsigned, switch off");
  // The same signature is accepted in the tests that pass the matching key, so here the choice of
  // key alone makes the difference.
  expect_outcome(
      parse_catalog_index(index, catalog_key().signature_file(index), default_catalog(), "windows-x64", false, kNow),
      FeedError::SignatureInvalid, "signed by a key that is not the built-in one");
  // The test has no private key for the built-in one, so the successful read goes through the
  // switch for unsigned indexes.
  const ChannelResult allowed = parse_catalog_index(index, std::nullopt, default_catalog(), "windows-x64", true, kNow);
  ASSERT_TRUE(allowed.ok() && allowed->has_value());
}

TEST(PendryIndex, IndexRules) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The cases ask for windows-arm64, which neither product offers: the duplicate is refused even
  // when there would be no offer.
  const std::string two_ostrels =
      R"([{"id":"ostrel","platforms":{"windows-x86_64":{"version":"2.1.0"}}},{"id":"ostrel","platforms":{}}])";
  // The window is exact at its ends. An index has expired once now equals expires, and created may
  // lie at most 300 seconds ahead. At the end of the number range, created kMax - 1 and now kMax -
  // 301 are again 300 apart, so the arithmetic must not overflow. The window is judged before the
  // platform name. The form of a version matters for the asked platform only, but a missing
  // version makes the index unreadable even under another product.
  const struct {
    const char* name;
    std::string index;
    std::string platform;
    std::int64_t now;
    // No error means that the index reads, not that it has an offer: the case at the end of time
    // lists no products.
    std::optional<FeedError> error;
  } cases[] = {
      {"schema 1", apply(index_text(), {{R"("schema":2)", R"("schema":1)"}}), "windows-x64", kNow,
       FeedError::UnsupportedFormat},
      {"schema as text", apply(index_text(), {{R"("schema":2)", R"("schema":"2")"}}), "windows-x64", kNow,
       FeedError::Unreadable},
      {"created negative", index_text(R"([])", -1, kExpires), "windows-x64", kNow, FeedError::InvalidRelease},
      {"created equals expires", index_text(R"([])", kCreated, kCreated), "windows-x64", kNow,
       FeedError::InvalidRelease},
      {"expires now", index_text(), "windows-x64", kExpires, FeedError::Expired},
      {"created 300 s ahead", index_text(), "windows-x64", kCreated - 300, std::nullopt},
      {"created 301 s ahead", index_text(), "windows-x64", kCreated - 301, FeedError::FutureDated},
      {"end of time", index_text(R"([])", kMax - 1, kMax), "windows-x64", kMax - 301, std::nullopt},
      {"two ostrel products", index_text(two_ostrels), "windows-arm64", kNow, FeedError::InvalidRelease},
      {"platform outside the table", index_text(), "freebsd-x64", kNow, FeedError::InvalidRelease},
      {"window beats the platform", index_text(), "freebsd-x64", kExpires, FeedError::Expired},
      {"version of two parts", index_text(R"([{"id":"ostrel","platforms":{"windows-x86_64":{"version":"2.1"}}}])"),
       "windows-x64", kNow, FeedError::InvalidRelease},
      {"another platform's bad version",
       index_text(
           R"([{"id":"ostrel","platforms":{"windows-x86_64":{"version":"2.1.0"},"macos-x86_64":{"version":"x"}}}])"),
       "windows-x64", kNow, std::nullopt},
      {"product without platforms", index_text(R"([{"id":"ostrel"}])"), "windows-x64", kNow, FeedError::Unreadable},
      {"entry without version", index_text(R"([{"id":"ostrel","platforms":{"windows-x86_64":{}}}])"), "windows-x64",
       kNow, FeedError::Unreadable},
      {"another product's entry without version",
       index_text(R"([{"id":"other","platforms":{"x":{"v":1}}},{"id":"ostrel","platforms":{}}])"), "windows-x64", kNow,
       FeedError::Unreadable},
      {"unknown members", apply(index_text(), {{R"("schema":2)", R"("schema":2,"note":{"a":[1]})"}}), "windows-x64",
       kNow, std::nullopt},
      {"repeated member", apply(index_text(), {{R"("schema":2)", R"("schema":2,"schema":2)"}}), "windows-x64", kNow,
       FeedError::Unreadable},
      {"text after the index", index_text() + "x", "windows-x64", kNow, FeedError::Unreadable},
      {"blank index", "  ", "windows-x64", kNow, FeedError::Unreadable},
  };
  // parse_signed signs the altered text, so the error comes from the rule under test and not from
  // the signature.
  for (const auto& c : cases)
    expect_outcome(parse_signed(c.index, default_catalog(), c.platform, c.now), c.error, c.name);

  // A platform named twice keeps its later entry.
  const ChannelResult later = parse_signed(index_text(
      R"([{"id":"ostrel","platforms":{"windows-x86_64":{"version":"x"},"windows-x86_64":{"version":"2.0.9"}}}])"));
  ASSERT_TRUE(later.ok() && later->has_value());
  // The earlier entry's version "x" would be refused if it were used. Unlike a repeated member
  // such as schema, a repeated platform is no error.
  EXPECT_EQ((*later)->version, "2.0.9");
  // The index's version is now 2.0.9, so the catalog's 2.1.0 entries lie above it and the lower
  // entry is chosen.
  EXPECT_EQ((*later)->installer->version, "2.0.9");

  // A failing catalog fails the index read with its own error.
  expect_outcome(parse_signed(index_text(), "{"), FeedError::Unreadable, "unreadable catalog");
}

TEST(PendryCatalog, Entries) {
  using InstallerResult = Result<std::optional<OstrelInstaller>, FeedError>;
  const struct {
    const char* name;
    std::vector<std::string> entries;
    // Versions compare by number: 02.01.00 equals 2.1.0, so it is not above the index and beats
    // 2.0.10, while its address keeps the zeros. On macOS both dmg and pkg fit, and the higher
    // version decides.
    std::string platform;
    std::optional<std::string> chosen_url;  // none: no installer
    // InvalidRelease stands for a value that reads but breaks a rule, such as size 0 or 16 GiB
    // plus one byte (17179869184 + 1). Unreadable stands for JSON of the wrong shape: a negative
    // or fractional size, a repeated url, a missing kind.
    std::optional<FeedError> error;
  } cases[] = {
      {"msi on Windows is skipped", {entry("2.0.0", "msi")}, "windows-x86_64", std::nullopt, std::nullopt},
      {"exe with an address in capitals",
       {entry("2.0.0", "exe", "windows-x86_64", "https://download.pendry.org/Ostrel.EXE")},
       "windows-x86_64",
       std::nullopt,
       FeedError::InvalidRelease},
      {"exe of size 0",
       {apply(entry("2.0.0"), {{R"("size":4096)", R"("size":0)"}})},
       "windows-x86_64",
       std::nullopt,
       FeedError::InvalidRelease},
      {"exe over 16 GiB",
       {apply(entry("2.0.0"), {{R"("size":4096)", R"("size":17179869185)"}})},
       "windows-x86_64",
       std::nullopt,
       FeedError::InvalidRelease},
      {"exe of 16 GiB",
       {apply(entry("2.0.0"), {{R"("size":4096)", R"("size":17179869184)"}})},
       "windows-x86_64",
       "https://download.pendry.org/ostrel/2.0.0/Ostrel-Setup.exe",
       std::nullopt},
      {"exe over http",
       {entry("2.0.0", "exe", "windows-x86_64", "http://localhost/Ostrel.exe")},
       "windows-x86_64",
       std::nullopt,
       FeedError::InvalidRelease},
      {"exe with a short digest",
       {apply(entry("2.0.0"), {{kDigest, kDigest.substr(1)}})},
       "windows-x86_64",
       std::nullopt,
       FeedError::InvalidRelease},
      {"exe whose address ends otherwise",
       {entry("2.0.0", "exe", "windows-x86_64", "https://download.pendry.org/Ostrel.exe.zip")},
       "windows-x86_64",
       std::nullopt,
       FeedError::InvalidRelease},
      {"exe address without the dot",
       {entry("2.0.0", "exe", "windows-x86_64", "https://download.pendry.org/exe")},
       "windows-x86_64",
       std::nullopt,
       FeedError::InvalidRelease},
      {"candidate of two version parts", {entry("2.1")}, "windows-x86_64", std::nullopt, FeedError::InvalidRelease},
      {"other platform's two-part version",
       {entry("2.1", "exe", "windows-aarch64"), entry("1.0.0")},
       "windows-x86_64",
       "https://download.pendry.org/ostrel/1.0.0/Ostrel-Setup.exe",
       std::nullopt},
      {"other product's bad entry",
       {apply(entry("x", "zip"), {{R"("product":"ostrel")", R"("product":"pendry")"}})},
       "windows-x86_64",
       std::nullopt,
       std::nullopt},
      {"newer than the index is skipped before its kind and address",
       {entry("2.2.0", "exe", "windows-x86_64", "ftp://bad")},
       "windows-x86_64",
       std::nullopt,
       std::nullopt},
      {"bad kind is skipped before its address",
       {entry("2.0.0", "msi", "windows-x86_64", "ftp://bad")},
       "windows-x86_64",
       std::nullopt,
       std::nullopt},
      {"dmg and pkg on macOS",
       {entry("1.0.0", "dmg", "macos-aarch64"), entry("2.0.0", "pkg", "macos-aarch64")},
       "macos-aarch64",
       "https://download.pendry.org/ostrel/2.0.0/Ostrel-Setup.pkg",
       std::nullopt},
      {"exe on macOS is skipped",
       {entry("2.0.0", "exe", "macos-aarch64")},
       "macos-aarch64",
       std::nullopt,
       std::nullopt},
      {"highest version wins, wherever it stands",
       {entry("1.9.9"), entry("2.1.0"), entry("1.10.0")},
       "windows-x86_64",
       "https://download.pendry.org/ostrel/2.1.0/Ostrel-Setup.exe",
       std::nullopt},
      {"leading zeros compare by value",
       {entry("02.01.00"), entry("2.0.10")},
       "windows-x86_64",
       "https://download.pendry.org/ostrel/02.01.00/Ostrel-Setup.exe",
       std::nullopt},
      {"unpublished",
       {apply(entry("2.0.0"), {{R"("size":4096)", R"("size":4096,"published":null)"}})},
       "windows-x86_64",
       "https://download.pendry.org/ostrel/2.0.0/Ostrel-Setup.exe",
       std::nullopt},
      {"extra member",
       {apply(entry("2.0.0"), {{R"("size":4096)", R"("size":4096,"mirror":[1])"}})},
       "windows-x86_64",
       "https://download.pendry.org/ostrel/2.0.0/Ostrel-Setup.exe",
       std::nullopt},
      {"published with an exponent",
       {apply(entry("2.0.0"), {{R"("size":4096)", R"("size":4096,"published":1.7e9)"}})},
       "windows-x86_64",
       std::nullopt,
       FeedError::Unreadable},
      {"negative size",
       {apply(entry("2.0.0"), {{R"("size":4096)", R"("size":-1)"}})},
       "windows-x86_64",
       std::nullopt,
       FeedError::Unreadable},
      {"size with a fraction",
       {apply(entry("2.0.0"), {{R"("size":4096)", R"("size":12.0)"}})},
       "windows-x86_64",
       std::nullopt,
       FeedError::Unreadable},
      {"url twice",
       {apply(entry("2.0.0"), {{R"("size":4096)", R"("size":4096,"url":"https://x/y.exe")"}})},
       "windows-x86_64",
       std::nullopt,
       FeedError::Unreadable},
      {"without kind",
       {apply(entry("2.0.0"), {{R"("kind":"exe",)", ""}})},
       "windows-x86_64",
       std::nullopt,
       FeedError::Unreadable},
      {"size 0 of a skipped entry reads",
       {apply(entry("2.0.0", "msi"), {{R"("size":4096)", R"("size":0)"}})},
       "windows-x86_64",
       std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    // The index's version is 2.1.0 throughout, so an entry at 2.1.0 may still be chosen and one at
    // 2.2.0 may not.
    const InstallerResult result = parse_catalog(catalog_text(c.entries), c.platform, "2.1.0");
    expect_outcome(result, c.error, c.name);
    // A failed result holds no installer to look at, and the remaining cases should still run.
    if (!result.ok()) continue;
    if (c.chosen_url) {
      // Must stop the test when there is no installer, because the next line dereferences it.
      ASSERT_TRUE(result->has_value()) << c.name;
      EXPECT_EQ((*result)->url, *c.chosen_url) << c.name;
    } else {
      EXPECT_FALSE(result->has_value()) << c.name;
    }
  }
}

TEST(PendryCatalog, DocumentRules) {
  const std::string catalog = catalog_text({entry("2.0.0")});
  // The version handed over from the index is parsed by the same three-part rule as the entries,
  // so "2.1" is refused although the catalog is good.
  expect_outcome(parse_catalog(catalog, "windows-x64", "2.1"), FeedError::InvalidRelease, "bad index version");
  expect_outcome(parse_catalog(catalog, "freebsd-x64", "2.1.0"), FeedError::InvalidRelease, "unknown platform");
  // The catalog's schema number is 1, while the index's is 2; the two are separate.
  expect_outcome(parse_catalog(apply(catalog, {{R"("schema":1)", R"("schema":2)"}}), "windows-x64", "2.1.0"),
                 FeedError::UnsupportedFormat, "schema 2");
  expect_outcome(parse_catalog(R"({"schema":1})", "windows-x64", "2.1.0"), FeedError::Unreadable, "no entries");
  // The mark's three bytes are not JSON white space, so they are refused where the space and line
  // break below are accepted.
  expect_outcome(parse_catalog("\xEF\xBB\xBF" + catalog, "windows-x64", "2.1.0"), FeedError::Unreadable,
                 "byte-order mark");
  expect_outcome(parse_catalog(" \n" + catalog + "\n", "windows-x64", "2.1.0"), std::nullopt, "white space around");

  // The catalog has its own limit, 4 MiB against the index's 1 MiB. Spaces bring the text to
  // exactly kMaxCatalogBytes, which still reads, and one more gives TooLarge.
  std::string full = catalog + std::string(kMaxCatalogBytes - catalog.size(), ' ');
  expect_outcome(parse_catalog(full, "windows-x64", "2.1.0"), std::nullopt, "catalog of 4 MiB");
  expect_outcome(parse_catalog(full + " ", "windows-x64", "2.1.0"), FeedError::TooLarge, "catalog over 4 MiB");
}

TEST(PendryCatalog, Versions) {
  // Exactly three parts of digits are accepted, with no sign, space or empty part. Each part may
  // go up to 18446744073709551615, the largest unsigned 64-bit number; one more must give no
  // version instead of wrapping round to 0.
  const struct {
    const char* text;
    std::optional<CatalogVersion> expected;
  } cases[] = {
      {"1.2.3", CatalogVersion{1, 2, 3}},
      {"01.2.3", CatalogVersion{1, 2, 3}},
      {"0.0.0", CatalogVersion{0, 0, 0}},
      {"18446744073709551615.0.1", CatalogVersion{18446744073709551615u, 0, 1}},
      {"18446744073709551616.0.1", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1..3", std::nullopt},
      {"1.2.", std::nullopt},
      {".1.2", std::nullopt},
      {"+1.2.3", std::nullopt},
      {"1.2.3 ", std::nullopt},
      {"1.-2.3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_catalog_version(c.text), c.expected) << c.text;
  // Compared as text, 1.10.0 would come before 1.9.9, because '1' sorts before '9'.
  EXPECT_LT((CatalogVersion{1, 9, 9}), (CatalogVersion{1, 10, 0}));
  EXPECT_LT((CatalogVersion{1, 10, 0}), (CatalogVersion{2, 0, 0}));
}

TEST(PendryCatalog, PlatformNames) {
  // x64 and arm64 become x86_64 and aarch64, and names already in the catalog's form come back
  // unchanged, so converting a name twice does no harm. The match is exact, case included, and a
  // name outside the table gives none.
  const struct {
    const char* given;
    std::optional<std::string_view> expected;
  } cases[] = {
      {"windows-x64", "windows-x86_64"},
      {"windows-x86_64", "windows-x86_64"},
      {"windows-arm64", "windows-aarch64"},
      {"windows-aarch64", "windows-aarch64"},
      {"macos-x64", "macos-x86_64"},
      {"macos-x86_64", "macos-x86_64"},
      {"macos-arm64", "macos-aarch64"},
      {"macos-aarch64", "macos-aarch64"},
      {"linux-x64", "linux-x86_64"},
      {"linux-x86_64", "linux-x86_64"},
      {"linux-arm64", "linux-aarch64"},
      {"linux-aarch64", "linux-aarch64"},
      {"Windows-x64", std::nullopt},
      {"freebsd-x64", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(catalog_platform_name(c.given), c.expected) << c.given;
}

TEST(PendryCatalog, OstrelProductLookups) {
  // The first product differs from the id only in its capital and must be passed over. Two exact
  // matches follow, so that the lookup and the count give different evidence.
  const std::vector<Product> products{
      {"Ostrel", {}}, {"ostrel", {{"windows-x86_64", {"1.0.0"}}}}, {"ostrel", {}}, {"other", {}}};
  const Product* found = find_ostrel_product(products);
  ASSERT_NE(found, nullptr);
  // Compares addresses, because the third product has the same id: the result must point at the
  // first match inside the caller's vector. It is therefore valid only as long as that vector is
  // left in place.
  EXPECT_EQ(found, &products[1]);
  // The count sees the duplicate that the lookup hides; an index with two such products is
  // refused.
  EXPECT_EQ(count_ostrel_products(products), 2u);
  EXPECT_EQ(find_ostrel_product({}), nullptr);
  // The vector is a temporary, which is fine here because the result is only compared with null.
  EXPECT_EQ(find_ostrel_product({{"Ostrel", {}}}), nullptr);
  EXPECT_EQ(count_ostrel_products({}), 0u);
}

TEST(PendryCatalog, PathEndsWithKind) {
  const auto path_has = [](std::string_view kind, std::string_view address) {
    const Result<Url> url = parse_url(address);
    // An address that cannot be parsed counts as not having the kind.
    return url && url_path_has_kind(kind, *url);
  };
  EXPECT_TRUE(path_has("exe", "https://h/a/Setup.exe"));
  // A file name made up of the dot and the kind alone is enough; nothing has to stand before the
  // dot.
  EXPECT_TRUE(path_has("exe", "https://h/.exe"));
  // The path must end in the dot and the kind exactly: other case, a missing dot or a slash after
  // the name is refused.
  EXPECT_FALSE(path_has("exe", "https://h/Setup.EXE"));
  EXPECT_FALSE(path_has("exe", "https://h/Setupexe"));
  EXPECT_FALSE(path_has("exe", "https://h/Setup.exe/"));
  EXPECT_FALSE(path_has("pkg", "https://h/Setup.dmg"));
}

}  // namespace
}  // namespace tolvane::feed
