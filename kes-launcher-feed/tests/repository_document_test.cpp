/*
 * Checks the reading of a repository document, from its raw bytes and detached signature to a list
 * of products and a trust level. Much of it is about which check comes first: address and pinned
 * key before the body, size before signature, signature before JSON, then schema, time window,
 * texts and products. Cases are made by editing a valid fixture text and signing the result with
 * the repository's key, so that the signature holds and the edit alone decides the outcome. Where
 * two faults are planted at once, the reported error shows which check runs earlier.
 */
#include "feed/repository_document.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "feed/deployment_signing.h"
#include "feed/signature.h"
#include "repository_fixture.h"

namespace tolvane::feed {
namespace {

using testing::apply;
using testing::expect_outcome;
using testing::kCreated;
using testing::kExpires;
using testing::kLedgerProduct;
using testing::kNow;
using testing::kQuillProduct;
using testing::numbered_product;
using testing::Replacements;
using testing::repository_key;
using testing::repository_text;
using testing::tools_repository;
using testsupport::concat;
using testsupport::KeyType;
using testsupport::TestKey;

// Used to place a document at the very end of the time range, where adding the allowed skew to its
// creation time would overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The body signed by the repository's own key.
Result<ParsedRepositoryDocument, FeedError> parse_signed(std::string_view body, std::int64_t now = kNow,
                                                         const RepositoryConfig& repository = tools_repository()) {
  // Signs exactly the bytes passed in, even garbage, so that a failure in the content is not
  // hidden behind SignatureInvalid.
  const std::string signature = repository_key().signature_file(body);
  // Unsigned documents stay forbidden here, so a success means that the signature was accepted.
  return parse_repository_document(body, signature, repository, false, now);
}

// Passes no signature at all, so allow_unsigned decides whether the body is read.
Result<ParsedRepositoryDocument, FeedError> parse_unsigned(std::string_view body, bool allow_unsigned,
                                                           const RepositoryConfig& repository = tools_repository()) {
  return parse_repository_document(body, std::nullopt, repository, allow_unsigned, kNow);
}

TEST(RepositoryDocument, ReadsTheDocumentAndNamesTheRepository) {
  Result<ParsedRepositoryDocument, FeedError> parsed = parse_signed(repository_text());
  ASSERT_TRUE(parsed.ok()) << static_cast<int>(parsed.error());
  EXPECT_EQ(parsed->trust, IndexTrust::Verified);
  const RepositoryDocument& document = parsed->document;
  EXPECT_EQ(document.schema, 1u);
  EXPECT_EQ(document.id, "tools");
  EXPECT_EQ(document.name, (model::Localized{"Tools", "أدوات"}));
  EXPECT_EQ(document.publisher, "Tool Makers");
  EXPECT_EQ(document.created, kCreated);
  EXPECT_EQ(document.expires, kExpires);
  ASSERT_EQ(document.products.size(), 2u);

  const model::RepositoryProduct& quill = document.products[0];
  EXPECT_EQ(quill.id, "quill");
  EXPECT_EQ(quill.app_id, "com.example.Quill");
  // The digest keeps the capitals of the document. Code that compares it with a computed digest
  // has to allow for either case.
  EXPECT_EQ(quill.icon.sha256, "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08");
  EXPECT_EQ(quill.order, 2);
  EXPECT_EQ(quill.repo_id, "tools");
  EXPECT_FALSE(quill.delisted);
  // std::get throws if the source was read as another type, so this line checks the chosen
  // alternative as well as the address.
  EXPECT_EQ(std::get<model::ProductSource::KesmarkChannel>(quill.source.value).index,
            "https://tools.example/channel/beta/index.json");

  const model::RepositoryProduct& ledger = document.products[1];
  EXPECT_EQ(ledger.repo_id, "tools");
  const auto& pendry = std::get<model::ProductSource::PendryCatalog>(ledger.source.value);
  EXPECT_EQ(pendry.catalog, "https://pendry.example/catalog.json");
}

TEST(RepositoryDocument, NewRepositoryTakesTheDocumentsId) {
  RepositoryConfig fresh = tools_repository();
  // An empty id stands for a repository whose id is not known yet. The document's own id is then
  // accepted and passed on to the products.
  fresh.id.clear();
  Result<ParsedRepositoryDocument, FeedError> parsed = parse_signed(repository_text(), kNow, fresh);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->document.products[0].repo_id, "tools");

  RepositoryConfig other = tools_repository();
  // Once an id is stored, the document must state the same one. The signature is good here, so the
  // differing id alone causes the refusal.
  other.id = "toolbox";
  expect_outcome(parse_signed(repository_text(), kNow, other), FeedError::InvalidRelease, "another stored id");
}

// The switch excuses a missing signature but not a wrong one: with it on, no signature is accepted
// and a signature of other bytes is still SignatureInvalid.
TEST(RepositoryDocument, SignatureAndTrust) {
  const std::string body = repository_text();
  // Its signature is correct for the body, but the key is not the one the repository pins.
  const TestKey other_key = TestKey::generate(KeyType::Ed25519);
  const RepositoryConfig repository = tools_repository();
  const struct {
    const char* name;
    std::optional<std::string> signature;
    bool allow_unsigned;
    std::optional<FeedError> error;
  } cases[] = {
      {"good signature", repository_key().signature_file(body), false, std::nullopt},
      {"good signature, switch on", repository_key().signature_file(body), true, std::nullopt},
      {"no signature", std::nullopt, false, FeedError::Unsigned},
      {"no signature, switch on", std::nullopt, true, std::nullopt},
      {"signature of other bytes", repository_key().signature_file(body + " "), false, FeedError::SignatureInvalid},
      {"bad signature, switch on", repository_key().signature_file(body + " "), true, FeedError::SignatureInvalid},
      {"signature by another key", other_key.signature_file(body), false, FeedError::SignatureInvalid},
      {"not a signature file", std::string("not json"), false, FeedError::SignatureInvalid},
      {"key id in capitals",
       testsupport::signature_json("ABCDEF0123456789",
                                   testsupport::encode_base64(repository_key().sign_document(body))),
       false, FeedError::SignatureInvalid},
  };
  for (const auto& c : cases) {
    // Converted by hand because the parser takes a view. The view refers to the string inside
    // cases, which outlives the call.
    std::optional<std::string_view> signature;
    if (c.signature) signature = *c.signature;
    const Result<ParsedRepositoryDocument, FeedError> parsed =
        parse_repository_document(body, signature, repository, c.allow_unsigned, kNow);
    expect_outcome(parsed, c.error, c.name);
    if (parsed.ok()) {
      // Trust follows the signature and not the switch, so a signed document is Verified even
      // while unsigned ones are allowed.
      EXPECT_EQ(parsed->trust, c.signature ? IndexTrust::Verified : IndexTrust::UnsignedAllowed) << c.name;
    }
  }
}

// Three bodies that are no JSON: without a signature and with a bad one, the signature error is
// reported. Only the properly signed one gets as far as Unreadable, so unverified bytes do not
// reach the JSON stage.
TEST(RepositoryDocument, TrustIsSettledBeforeTheBodyIsRead) {
  expect_outcome(parse_unsigned("not json at all", false), FeedError::Unsigned, "unsigned garbage");
  expect_outcome(
      parse_repository_document("not json", repository_key().signature_file("other"), tools_repository(), false, kNow),
      FeedError::SignatureInvalid, "badly signed garbage");
  expect_outcome(parse_signed("not json at all"), FeedError::Unreadable, "signed garbage");
}

TEST(RepositoryDocument, AddressAndPinnedKeyComeFirst) {
  // A well-formed key of the wrong type for a user repository, and of the wrong value for the
  // built-in one.
  const std::string p256_key = TestKey::generate(KeyType::P256).public_key_text();
  // Gives back a changed copy of a valid configuration, so that each case starts fresh and shows
  // just the faults it plants.
  const auto with = [](auto change) {
    RepositoryConfig repository = tools_repository();
    change(repository);
    return repository;
  };
  const struct {
    const char* name;
    RepositoryConfig repository;
    // On in all cases but the loopback one, so that Unsigned cannot be the answer. It is off there
    // because the same switch also permits plain http to loopback addresses.
    bool allow_unsigned;
    std::optional<FeedError> error;
  } cases[] = {
      {"remote http address", with([](auto& r) { r.url = "http://tools.example/repository.json"; }), true,
       FeedError::InvalidUrl},
      {"loopback http address without the switch", with([](auto& r) { r.url = "http://127.0.0.1:8080/r.json"; }), false,
       FeedError::InvalidUrl},
      {"address with a query", with([](auto& r) { r.url = "https://tools.example/r.json?x=1"; }), true,
       FeedError::InvalidUrl},
      {"address beats a bad key", with([&](auto& r) {
         // Two faults at once: InvalidUrl shows that the address is judged before the key.
         r.url = "ftp://tools.example/r.json";
         r.public_key = p256_key;
       }),
       true, FeedError::InvalidUrl},
      {"user repository pinning a P-256 key", with([&](auto& r) { r.public_key = p256_key; }), true,
       FeedError::InvalidRelease},
      {"user repository pinning the built-in key",
       with([](auto& r) { r.public_key = std::string(kBuiltinCatalogKeyText); }), true, FeedError::InvalidRelease},
      {"user key that is no point",
       with([](auto& r) { r.public_key = "AgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="; }), true,
       FeedError::InvalidRelease},
      {"core repository with another P-256 key", with([&](auto& r) {
         // Replaces the whole configuration by the built-in one, so only the key set next is
         // wrong.
         r = default_repository();
         r.public_key = p256_key;
       }),
       true, FeedError::InvalidRelease},
      {"core mark on another id", with([](auto& r) {
         // The key is the built-in one, but the id is still "tools". The core mark is not accepted
         // on a repository with another id.
         r.core = true;
         r.public_key = std::string(kBuiltinCatalogKeyText);
       }),
       true, FeedError::InvalidRelease},
      {"core repository with an Ed25519 key", with([](auto& r) {
         // Has to be copied before the next line overwrites r, key included.
         const std::string key = r.public_key;
         r = default_repository();
         r.public_key = key;
       }),
       true, FeedError::InvalidRelease},
  };
  for (const auto& c : cases) {
    // The body is garbage: none of these may look at it.
    expect_outcome(parse_repository_document("{", std::nullopt, c.repository, c.allow_unsigned, kNow), c.error, c.name);
  }

  // Loopback http with the switch, and the built-in repository with its own key, reach the body.
  RepositoryConfig loopback = tools_repository();
  loopback.url = "http://127.0.0.1:8080/r.json";
  expect_outcome(parse_unsigned(repository_text(), true, loopback), std::nullopt, "loopback http with the switch");
  // Unreadable is the wanted result: it shows that address and key were accepted and the body was
  // looked at.
  expect_outcome(parse_unsigned("{", true, default_repository()), FeedError::Unreadable, "built-in key pinned");
  // The id has to be changed as well, since a document whose id differs from the stored one is
  // refused.
  const std::string core_document = apply(repository_text(), {{R"("id":"tools")", R"("id":"kesmark")"}});
  // Read as an unsigned document, because the test has no way to sign with the built-in key.
  Result<ParsedRepositoryDocument, FeedError> core = parse_unsigned(core_document, true, default_repository());
  ASSERT_TRUE(core.ok());
  EXPECT_EQ(core->document.products[0].repo_id, "kesmark");
  // The built-in key's private half is not here, so a signature can only fail.
  expect_outcome(parse_repository_document(core_document, repository_key().signature_file(core_document),
                                           default_repository(), false, kNow),
                 FeedError::SignatureInvalid, "built-in repository signed by another key");
}

TEST(RepositoryDocument, SizeCaps) {
  const std::string body = repository_text();
  // Line feeds after the JSON change the size but not the meaning. The body comes to exactly
  // kMaxDocumentBytes, and parse_signed signs the padded text.
  std::string full = body + std::string(kMaxDocumentBytes - body.size(), '\n');
  expect_outcome(parse_signed(full), std::nullopt, "body of exactly 1 MiB");
  expect_outcome(parse_signed(full + " "), FeedError::TooLarge, "body one byte over");
  // With no signature and the switch off, a body within the limit would give Unsigned, so TooLarge
  // shows that the size is checked first.
  expect_outcome(parse_unsigned(full + " ", false), FeedError::TooLarge, "too large beats unsigned");

  std::string signature = repository_key().signature_file(body);
  // The spaces follow the signature's own JSON and are not part of what was signed, so the
  // signature still holds at full length.
  signature += std::string(kMaxSignatureBytes - signature.size(), ' ');
  expect_outcome(parse_repository_document(body, signature, tools_repository(), false, kNow), std::nullopt,
                 "signature of exactly 16 KiB");
  expect_outcome(parse_repository_document(body, signature + " ", tools_repository(), false, kNow), FeedError::TooLarge,
                 "signature one byte over");
}

// A document is accepted while now is before expires and created is at most 300 seconds ahead of
// now. Expiry is judged before the pair is compared: equal times in the past give Expired, equal
// times in the future InvalidRelease. At the end of the range, created kMax - 1 is 300 seconds
// ahead of kMax - 301 and passes, but 301 ahead of kMax - 302 and fails.
TEST(RepositoryDocument, TimeWindow) {
  const struct {
    const char* name;
    std::int64_t created, expires, now;
    std::optional<FeedError> error;
  } cases[] = {
      {"inside", kCreated, kExpires, kNow, std::nullopt},
      {"expires now", kCreated, kExpires, kExpires, FeedError::Expired},
      {"a second before expiry", kCreated, kExpires, kExpires - 1, std::nullopt},
      {"created 300 s ahead", kCreated, kExpires, kCreated - 300, std::nullopt},
      {"created 301 s ahead", kCreated, kExpires, kCreated - 301, FeedError::FutureDated},
      {"created equals expires, in the future", kExpires, kExpires, kExpires - 100, FeedError::InvalidRelease},
      {"created equals expires, in the past", kCreated, kCreated, kNow, FeedError::Expired},
      {"created after expires", kCreated + 100, kCreated, kCreated - 50, FeedError::InvalidRelease},
      {"created negative", -1, kExpires, kNow, FeedError::InvalidRelease},
      {"created at zero", 0, kExpires, kNow, std::nullopt},
      {"end of time", kMax - 1, kMax, kMax - 301, std::nullopt},
      {"past the skew at the end of time", kMax - 1, kMax, kMax - 302, FeedError::FutureDated},
  };
  for (const auto& c : cases) {
    // The times are written into the text before it is signed, so each case carries a good
    // signature and fails on its times alone.
    expect_outcome(parse_signed(repository_text({kQuillProduct}, c.created, c.expires), c.now), c.error, c.name);
  }
}

// Each case changes the valid document by snippets; the outcome is what the whole read gives.
struct DocumentCase {
  const char* name;
  // Snippets of the valid text with what replaces them; several may be given to plant more than
  // one fault.
  Replacements replacements;
  std::optional<FeedError> error;
};

// Edits the fixture, signs the result and compares the outcome. A signature is present in each
// case, so allow_unsigned has no effect on trust here and matters only for loopback addresses.
void run_cases(const std::vector<DocumentCase>& cases, bool allow_unsigned = false) {
  for (const DocumentCase& c : cases) {
    const std::string body = apply(repository_text(), c.replacements);
    const std::string signature = repository_key().signature_file(body);
    expect_outcome(parse_repository_document(body, signature, tools_repository(), allow_unsigned, kNow), c.error,
                   c.name);
  }
}

// Unknown members are ignored, even when repeated, while a known member given twice is Unreadable.
// Integers must be written plainly, so 3.0 and 1e2 are refused although both are whole numbers. A
// source of an unknown type is accepted whatever its index holds; a known type needs its own
// members, in any order.
TEST(RepositoryDocument, JsonForm) {
  run_cases({
      {"extra member in a product",
       {{R"("stage":"stable")", R"("stage":"stable","x":{"y":[1,2]},"x":3)"}},
       std::nullopt},
      {"extra member in the document", {{R"("publisher")", R"("comment":null,"publisher")"}}, std::nullopt},
      {"order at the lowest value", {{R"("order":2)", R"("order":-2147483648)"}}, std::nullopt},
      {"source type after its index",
       {{R"({"type":"kesmark-channel","index":"https://tools.example/channel/beta/index.json"})",
         R"({"index":"https://tools.example/channel/beta/index.json","type":"kesmark-channel"})"}},
       std::nullopt},
      {"source of an unknown type",
       {{R"("type":"kesmark-channel")", R"("type":"Unsupported","index":7)"}},
       std::nullopt},
      {"white space around", {{R"({"schema")", " \t\r\n{\"schema\""}, {"]}", "]} \n"}}, std::nullopt},
      {"product without stage", {{R"(,"stage":"stable")", ""}}, FeedError::Unreadable},
      {"null stage", {{R"("stage":"stable")", R"("stage":null)"}}, FeedError::Unreadable},
      {"product id twice", {{R"("id":"quill")", R"("id":"quill","id":"quill")"}}, FeedError::Unreadable},
      {"order with a fraction", {{R"("order":2)", R"("order":3.0)"}}, FeedError::Unreadable},
      {"order with an exponent", {{R"("order":2)", R"("order":1e2)"}}, FeedError::Unreadable},
      {"order above 32 bits", {{R"("order":2)", R"("order":2147483648)"}}, FeedError::Unreadable},
      {"negative icon size", {{R"("size":1024)", R"("size":-1)"}}, FeedError::Unreadable},
      {"source type a number", {{R"("type":"kesmark-channel")", R"("type":1)"}}, FeedError::Unreadable},
      {"source without type", {{R"("type":"kesmark-channel",)", ""}}, FeedError::Unreadable},
      {"pendry source without catalog",
       {{R"(,"catalog":"https://pendry.example/catalog.json")", ""}},
       FeedError::Unreadable},
      {"document without publisher", {{R"("publisher":"Tool Makers",)", ""}}, FeedError::Unreadable},
      {"document id twice", {{R"("id":"tools")", R"("id":"tools","id":"tools")"}}, FeedError::Unreadable},
      {"schema as a string", {{R"("schema":1)", R"("schema":"1")"}}, FeedError::Unreadable},
      {"products an object", {{R"("products":[)", R"("products":{"a":)"}, {"]}", "}}"}}, FeedError::Unreadable},
      {"text after the document", {{"]}", "]} x"}}, FeedError::Unreadable},
      {"two documents", {{"]}", "]}{}"}}, FeedError::Unreadable},
      {"byte-order mark", {{R"({"schema")", "\xEF\xBB\xBF{\"schema\""}}, FeedError::Unreadable},
  });
  // "[]", "null" and "{}" are valid JSON but not a document with the required members. They are
  // signed like the rest, so the error comes from the content.
  for (const char* body : {"", "   \n", "[]", "null", "{}"}) {
    expect_outcome(parse_signed(body), FeedError::Unreadable, body);
  }
  // An empty list is a valid document, unlike a missing one.
  Result<ParsedRepositoryDocument, FeedError> empty = parse_signed(repository_text({}));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->document.products.empty());
}

TEST(RepositoryDocument, DocumentRules) {
  std::string arabic_name;
  for (int i = 0; i < 64; ++i) arabic_name += "ب";  // two bytes each
  // The snippet closes the name object as well, because the fixture text it replaces includes that
  // brace.
  const std::string name_128 = concat({R"("ar":")", arabic_name, R"("})"});
  const std::string name_129 = concat({R"("ar":")", arabic_name, R"(x"})"});
  const std::string publisher_256 = concat({R"("publisher":")", std::string(256, 'p'), "\""});
  const std::string publisher_257 = concat({R"("publisher":")", std::string(257, 'p'), "\""});
  // The \t in the raw string is a JSON escape. It parses well and becomes a tab only afterwards,
  // which is why the result is InvalidRelease and not Unreadable.
  run_cases({
      {"schema 2", {{R"("schema":1)", R"("schema":2)"}}, FeedError::UnsupportedFormat},
      {"schema 0", {{R"("schema":1)", R"("schema":0)"}}, FeedError::UnsupportedFormat},
      {"document id with a capital", {{R"("id":"tools")", R"("id":"Tools")"}}, FeedError::InvalidRelease},
      {"empty document id", {{R"("id":"tools")", R"("id":"")"}}, FeedError::InvalidRelease},
      {"English name of spaces", {{R"("en":"Tools")", R"("en":"   ")"}}, FeedError::InvalidRelease},
      {"publisher of 256 bytes", {{R"("publisher":"Tool Makers")", publisher_256}}, std::nullopt},
      {"publisher of 257 bytes", {{R"("publisher":"Tool Makers")", publisher_257}}, FeedError::InvalidRelease},
      {"publisher with a tab",
       {{R"("publisher":"Tool Makers")", R"("publisher":"Tool\tMakers")"}},
       FeedError::InvalidRelease},
      // The schema is judged before the time window, the window before the texts.
      {"schema beats a bad id",
       {{R"("schema":1)", R"("schema":3)"}, {R"("id":"tools")", R"("id":"")"}},
       FeedError::UnsupportedFormat},
  });
  // Bytes are counted, not characters: 64 Arabic letters are 128 bytes.
  const std::string doc_128 = apply(repository_text(), {{R"("ar":"أدوات"})", name_128}});
  EXPECT_TRUE(parse_signed(doc_128).ok());
  const std::string doc_129 = apply(repository_text(), {{R"("ar":"أدوات"})", name_129}});
  expect_outcome(parse_signed(doc_129), FeedError::InvalidRelease, "Arabic name of 129 bytes");
}

TEST(RepositoryDocument, ProductCount) {
  std::vector<std::string> texts;
  // The products must differ from one another, since a repeated id would be refused as well and
  // hide what the count does.
  for (int i = 0; i < 513; ++i) texts.push_back(numbered_product(i));
  // These views point into the strings of texts, so texts must not change from here on.
  std::vector<std::string_view> views(texts.begin(), texts.end());
  Result<ParsedRepositoryDocument, FeedError> full =
      parse_signed(repository_text({views.begin(), views.begin() + 512}));
  ASSERT_TRUE(full.ok()) << static_cast<int>(full.error());
  EXPECT_EQ(full->document.products.size(), 512u);
  // One product above the limit of 512, so the count alone is at fault.
  expect_outcome(parse_signed(repository_text(views)), FeedError::InvalidRelease, "513 products");

  // With 512 the products are still examined one by one.
  views[511] = kQuillProduct;
  // The repeat sits in the last two places of a full list, so it is found only if the examination
  // runs to the end.
  views[510] = kQuillProduct;
  expect_outcome(parse_signed(repository_text({views.begin(), views.begin() + 512})), FeedError::InvalidRelease,
                 "512 with a repeated id");
}

// Letters in the comments below group the rules. Limits come in pairs, one case at the limit and
// one just past it, as with an id of 64 and of 65 bytes or an icon of 262144 and of 262145.
// InvalidRelease stands for a bad text, digest, size or repeat, InvalidUrl for a bad address.
TEST(RepositoryDocument, ProductRules) {
  const std::string tagline_1024 = concat({R"("en":")", std::string(1024, 't'), "\""});
  const std::string tagline_1025 = concat({R"("en":")", std::string(1025, 't'), "\""});
  run_cases({
      // a: the id's form
      {"id with a capital", {{R"("id":"quill")", R"("id":"Quill")"}}, FeedError::InvalidRelease},
      {"id of 65 bytes",
       {{R"("id":"quill")", concat({R"("id":")", std::string(65, 'q'), "\""})}},
       FeedError::InvalidRelease},
      {"id of 64 bytes", {{R"("id":"quill")", concat({R"("id":")", std::string(64, 'q'), "\""})}}, std::nullopt},
      // b, c: repeats within the document
      {"two products with one id", {{R"("id":"ledger")", R"("id":"quill")"}}, FeedError::InvalidRelease},
      {"two products with one app id", {{"com.example.ledger_app", "com.example.Quill"}}, FeedError::InvalidRelease},
      // d to f
      {"name of spaces", {{R"("name":"Quill")", R"("name":"  ")"}}, FeedError::InvalidRelease},
      {"name with a line feed", {{R"("name":"Quill")", R"("name":"Qu\nill")"}}, FeedError::InvalidRelease},
      {"name with a leading space", {{R"("name":"Quill")", R"("name":" Quill")"}}, std::nullopt},
      {"name with a C1 control", {{R"("name":"Quill")", R"("name":"Qu\u0085ill")"}}, FeedError::InvalidRelease},
      {"name with a no-break space inside", {{R"("name":"Quill")", R"("name":"Qu\u00a0ill")"}}, std::nullopt},
      {"name of no-break spaces", {{R"("name":"Quill")", R"("name":"\u00a0\u3000")"}}, FeedError::InvalidRelease},
      {"app id of 257 bytes", {{"com.example.Quill", std::string(257, 'a')}}, FeedError::InvalidRelease},
      {"app id of 256 bytes", {{"com.example.Quill", std::string(256, 'a')}}, std::nullopt},
      {"app id with a slash", {{"com.example.Quill", "com/example/Quill"}}, FeedError::InvalidRelease},
      {"app id with a space", {{"com.example.Quill", "com.example Quill"}}, FeedError::InvalidRelease},
      // g to j
      {"empty Arabic category", {{R"("ar":"كتابة")", R"("ar":"")"}}, FeedError::InvalidRelease},
      {"English tagline of 1024 bytes", {{R"("en":"Write anything")", tagline_1024}}, std::nullopt},
      {"English tagline of 1025 bytes", {{R"("en":"Write anything")", tagline_1025}}, FeedError::InvalidRelease},
      {"empty status", {{R"("status":"published")", R"("status":"")"}}, FeedError::InvalidRelease},
      {"stage of 65 bytes",
       {{R"("stage":"stable")", concat({R"("stage":")", std::string(65, 's'), "\""})}},
       FeedError::InvalidRelease},
      {"stage of 64 bytes",
       {{R"("stage":"stable")", concat({R"("stage":")", std::string(64, 's'), "\""})}},
       std::nullopt},
      // k, l: the icon record
      {"icon of size 0", {{R"("size":1024)", R"("size":0)"}}, FeedError::InvalidRelease},
      {"icon of 262145 bytes", {{R"("size":1024)", R"("size":262145)"}}, FeedError::InvalidRelease},
      {"icon of 262144 bytes", {{R"("size":1024)", R"("size":262144)"}}, std::nullopt},
      {"icon digest of 63 digits",
       {{"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08",
         "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A0"}},
       FeedError::InvalidRelease},
      {"icon digest not hexadecimal",
       {{"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08",
         "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A0G"}},
       FeedError::InvalidRelease},
      // m, n: the icon address
      {"icon address in capitals", {{"icons/quill.png", "icons/QUILL.PNG"}}, std::nullopt},
      {"icon address of mixed case", {{"icons/ledger.svg", "icons/ledger.Svg"}}, std::nullopt},
      {"jpeg icon", {{"icons/quill.png", "icons/quill.jpg"}}, FeedError::InvalidUrl},
      {"svgz icon", {{"icons/ledger.svg", "icons/ledger.svgz"}}, FeedError::InvalidUrl},
      {"icon over http",
       {{"https://tools.example/icons/quill.png", "http://tools.example/icons/quill.png"}},
       FeedError::InvalidUrl},
      {"icon with a query", {{"icons/quill.png", "icons/quill.png?v=2"}}, FeedError::InvalidUrl},
      // o, p: pages and sources
      {"Arabic page with a fragment",
       {{"https://tools.example/ar/quill", "https://tools.example/ar/quill#top"}},
       FeedError::InvalidUrl},
      {"English page not an address", {{"https://ledger.example/\"", "ledger page\""}}, FeedError::InvalidUrl},
      {"channel index over http",
       {{"https://tools.example/channel", "http://tools.example/channel"}},
       FeedError::InvalidUrl},
      {"pendry catalog with a user name",
       {{"https://pendry.example/catalog", "https://me@pendry.example/catalog"}},
       FeedError::InvalidUrl},
      {"unsupported source with a bad address",
       {{R"("type":"pendry-catalog","index":"https://pendry.example/index.json")",
         R"("type":"other","index":"ftp://nowhere")"}},
       std::nullopt},
      // The texts of a product are judged before its addresses.
      {"text beats address",
       {{"icons/quill.png", "icons/quill.jpg"}, {R"("status":"published")", R"("status":"")"}},
       FeedError::InvalidRelease},
      // Products are judged in order: the first product's address beats the second one's text.
      {"first product first",
       {{"icons/quill.png", "icons/quill.jpg"}, {R"("stage":"preview")", R"("stage":"")"}},
       FeedError::InvalidUrl},
  });
}

// The document is properly signed in both runs, so the switch changes nothing but the judgement of
// the address. It covers localhost by name as well as the numeric address used further up.
TEST(RepositoryDocument, LoopbackAddressesFollowTheSwitch) {
  const Replacements loopback_icon{{"https://tools.example/icons/quill.png", "http://localhost:8080/quill.png"}};
  run_cases({{"loopback icon without the switch", loopback_icon, FeedError::InvalidUrl}}, false);
  run_cases({{"loopback icon with the switch", loopback_icon, std::nullopt}}, true);
}

TEST(RepositoryDocument, TextChecks) {
  EXPECT_TRUE(is_valid_text("a", 1));
  EXPECT_FALSE(is_valid_text("ab", 1));
  EXPECT_FALSE(is_valid_text("", 10));
  EXPECT_TRUE(is_valid_text(" a ", 3));
  EXPECT_FALSE(is_valid_text(" a ", 2));  // the limit counts the untrimmed text
  // 0x7f is DEL, a control character although it lies above the printable range.
  EXPECT_FALSE(is_valid_text("a\x7f", 10));
  // The byte 0xff does not occur in UTF-8, so the text is refused for its encoding.
  EXPECT_FALSE(is_valid_text("\xff", 10));
  // Both languages must hold a valid text; one good half does not make up for the other.
  EXPECT_FALSE(is_valid_localized({"ok", "\t"}, 10));
  EXPECT_TRUE(is_valid_localized({"ok", "نعم"}, 10));
  EXPECT_FALSE(app_id_has_invalid_char("com.example.App_2-b"));
  // A letter outside ASCII counts as invalid even though it is a letter.
  EXPECT_TRUE(app_id_has_invalid_char("com.example.Äpp"));
  // There is no character to object to, so this function alone does not rule out an empty id.
  EXPECT_FALSE(app_id_has_invalid_char(""));
}

// Looks at nothing but the end of the string, without regard to case: ".png" alone passes, while a
// trailing slash or a missing dot fails. It says nothing about the address being valid, which
// needs a check of its own.
TEST(RepositoryDocument, IconExtensions) {
  const struct {
    const char* url;
    bool expected;
  } cases[] = {
      {"https://h/a.png", true},
      {"https://h/a.PNG", true},
      {"https://h/a.Svg", true},
      {"https://h/a.jpg", false},
      {"https://h/a.svgz", false},
      {"https://h/a.png/", false},
      {"", false},
      {".png", true},
      {"https://h/apng", false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_icon_extension(c.url), c.expected) << c.url;
}

}  // namespace
}  // namespace tolvane::feed
