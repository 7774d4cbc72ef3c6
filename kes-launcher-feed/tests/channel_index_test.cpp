/*
 * Checks how a channel index is read, which rules its builds must keep, and how far the result is
 * trusted. Bodies are built from the fixture's text, often with snippets swapped, then signed with
 * a key made at run time and handed to parse_signed_index. Two kinds of outcome must be kept
 * apart: a document that breaks a reading or release rule gives an error, while a bad signature or
 * a clock outside the window still gives a full index with a lower trust value. A body has to be
 * final before it is signed, since the signature covers its exact bytes.
 */
#include "feed/channel_index.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "channel_fixture.h"
#include "feed/signature.h"
#include "testsupport/signing_keys.h"

namespace tolvane::feed {
namespace {

using testing::apply;
using testing::expect_outcome;
using testing::index_text;
using testing::kCreated;
using testing::kEntry;
using testing::kExpires;
using testing::kNow;
using testing::Replacements;
using testsupport::KeyType;
using testsupport::TestKey;

// The largest time a document can carry; used where adding the 300 seconds of clock tolerance
// would overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Made on the first call and kept until the program ends. Sharing one key matters: tests sign with
// it in one place and fetch its public text in another, and a fresh key per call would make those
// signatures invalid.
const TestKey& ed25519_key() {
  static const TestKey key = TestKey::generate(KeyType::Ed25519);
  return key;
}

// The second supported key type, generated once like the first, so that verification can be shown
// to depend on the key text and not on one fixed algorithm.
const TestKey& p256_key() {
  static const TestKey key = TestKey::generate(KeyType::P256);
  return key;
}

// Signs the body exactly as given, so even a deliberately broken document carries a good signature
// and any error comes from its content. Unsigned indexes are not allowed here, so a trusted result
// can come from the signature alone.
Result<SignedIndex, FeedError> parse_signed(std::string_view body, std::int64_t now = kNow,
                                            const TestKey& key = ed25519_key()) {
  const std::string signature = key.signature_file(body);
  const std::string key_text = key.public_key_text();
  return parse_signed_index(body, signature, false, now, key_id_of(key_text), key_text);
}

// Passes no signature at all, which is different from an empty one. The key is still handed over
// because the call takes it in each case; allow_unsigned decides between Unsigned and
// UnsignedAllowed.
Result<SignedIndex, FeedError> parse_unsigned(std::string_view body, bool allow_unsigned, std::int64_t now = kNow) {
  const std::string key_text = ed25519_key().public_key_text();
  return parse_signed_index(body, std::nullopt, allow_unsigned, now, key_id_of(key_text), key_text);
}

// Text for failed assertions: the number of entries on success, or the error's number. It tests
// the result first, as only one of the two can be read.
std::string describe(const Result<SignedIndex, FeedError>& result) {
  return result ? std::string("entries ") + std::to_string(result->entries.size())
                : std::string("error ") + std::to_string(static_cast<int>(result.error()));
}

TEST(SignedIndex, ReadsEveryBuildInOrder) {
  const std::string body = index_text();
  // Signed with the shared key and read one hour after creation, which is inside the window, so
  // nothing but the content is in question.
  Result<SignedIndex, FeedError> index = parse_signed(body);
  ASSERT_TRUE(index.ok()) << describe(index);
  EXPECT_EQ(index->trust, IndexTrust::Verified);
  EXPECT_EQ(index->created, kCreated);
  EXPECT_EQ(index->expires, kExpires);

  // Products in array order; a product's builds in byte order of the platform names.
  ASSERT_EQ(index->entries.size(), 3u);
  EXPECT_EQ(index->entries[0].platform, Platform::LinuxX64);
  EXPECT_EQ(index->entries[1].platform, Platform::WindowsX64);
  EXPECT_EQ(index->entries[2].product, "ledger");

  // index_text writes the windows-x64 build ahead of linux-x64, but "l" sorts before "w", so
  // kEntry ends up at position 1. Later tests that look at the changed build rely on this place.
  const IndexEntry& entry = index->entries[1];
  EXPECT_EQ(entry.product, "quill");
  EXPECT_EQ(entry.upstream_version, "1.4.2");
  EXPECT_EQ(entry.revision, 3u);
  EXPECT_EQ(entry.machine_version, "1.4.203");
  EXPECT_EQ(entry.url, "quill/1.4.2/Quill-1.4.2-x64.msi");
  // The fixture writes this digest and the next in capitals; the reader hands both on in lower
  // case, so later comparisons need not care about case.
  EXPECT_EQ(entry.artifact_sha256, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
  EXPECT_EQ(entry.sha256, "b94d27b9934d3e08a52e52d7da7dabfac484efe37a5380ee9088f7ace2efcde9");
  EXPECT_EQ(entry.size, 1048577u);
  EXPECT_EQ(entry.min_os, "Windows 10 22H2");
  EXPECT_EQ(entry.published, 1699990000);
  EXPECT_EQ(entry.manifest_url, "quill/1.4.2/manifest.windows-x64.json");
  EXPECT_EQ(entry.release_notes,
            (std::map<std::string, std::string>{{"ar", "quill/1.4.2/notes.ar.md"}, {"en", "quill/1.4.2/notes.en.md"}}));
  Requirements requirements;
  // The null macos member reads as absent, and so does the third member, which the text does not
  // name. The null disk_mb is likewise left unset in the expected value.
  requirements.min_os = MinOs{19045, std::nullopt, std::nullopt};
  requirements.ram_mb = 4096;
  requirements.cpu_features = {"sse4.2", "avx2"};
  requirements.gpu = GpuRequirement::Recommended;
  EXPECT_EQ(entry.requirements, requirements);

  // An absolute manifest address is kept as written; it was only checked.
  EXPECT_EQ(index->entries[0].manifest_url, "https://download.example/quill/2.0.0/manifest.json");
}

// The signature has three states, absent, good and bad, and the switch for unsigned indexes
// changes the result for the absent one alone. A signature that is present but wrong stays invalid
// with the switch on.
TEST(SignedIndex, TrustOfTheSignature) {
  const std::string body = index_text();
  const std::string key_text = ed25519_key().public_key_text();
  const std::string key_id = key_id_of(key_text);
  const std::string good = ed25519_key().signature_file(body);
  // A proper signature by the right key, but over one extra space. It shows that the raw bytes are
  // verified, not the parsed content, since a trailing space does not change the JSON.
  const std::string other_body = ed25519_key().signature_file(body + " ");
  // Signs the same body with an unrelated key, while verification still uses the id and text of
  // the expected one.
  const TestKey other_key = TestKey::generate(KeyType::Ed25519);
  const struct {
    const char* name;
    // No value means that there is no signature file; an empty string means that there is one with
    // nothing in it. The first may be allowed by the switch, the second counts as a bad signature.
    std::optional<std::string> signature;
    bool allow_unsigned;
    IndexTrust trust;
  } cases[] = {
      {"no signature", std::nullopt, false, IndexTrust::Unsigned},
      {"no signature, switch on", std::nullopt, true, IndexTrust::UnsignedAllowed},
      {"good signature", good, false, IndexTrust::Verified},
      {"good signature, switch on", good, true, IndexTrust::Verified},
      {"signature of other bytes", other_body, false, IndexTrust::SignatureInvalid},
      {"bad signature, switch on", other_body, true, IndexTrust::SignatureInvalid},
      {"signature by another key", other_key.signature_file(body), false, IndexTrust::SignatureInvalid},
      {"empty signature file", std::string(), true, IndexTrust::SignatureInvalid},
      {"not a signature file", std::string("not json"), false, IndexTrust::SignatureInvalid},
  };
  for (const auto& c : cases) {
    // A view into the row's own string, which lives as long as the table. It stays empty when the
    // row has no signature, so that the difference between absent and empty reaches the call.
    std::optional<std::string_view> signature;
    if (c.signature) signature = *c.signature;
    Result<SignedIndex, FeedError> index =
        parse_signed_index(body, signature, c.allow_unsigned, kNow, key_id, key_text);
    // Success is expected even for bad signatures: the verdict travels in the trust value, and a
    // caller must look at it rather than at ok() alone.
    ASSERT_TRUE(index.ok()) << c.name << ": " << describe(index);
    EXPECT_EQ(index->trust, c.trust) << c.name;
    EXPECT_EQ(index->entries.size(), 3u) << c.name;  // an untrusted index is still read whole
  }

  // A P-256 key goes through the same routine.
  Result<SignedIndex, FeedError> p256 = parse_signed(body, kNow, p256_key());
  ASSERT_TRUE(p256.ok());
  EXPECT_EQ(p256->trust, IndexTrust::Verified);
}

// An index is expired once now reaches expires, and future-dated when created lies beyond now +
// 300. With now at created - 300 the sum equals created and passes; at created - 301 it is one
// second short. The same edge is tried at the end of the range: now = max - 301 gives max - 1,
// equal to created, and max - 302 falls one short.
TEST(SignedIndex, TimeWindowOfTrustedIndexes) {
  const struct {
    const char* name;
    std::int64_t created, expires, now;
    // The window applies to both trusted forms, so rows with false here must turn from
    // UnsignedAllowed to Expired or FutureDated in the same way.
    bool signed_index;  // else unsigned with the switch on
    IndexTrust trust;
  } cases[] = {
      {"inside", kCreated, kExpires, kNow, true, IndexTrust::Verified},
      {"created 300 s ahead", kCreated, kExpires, kCreated - 300, true, IndexTrust::Verified},
      {"created 301 s ahead", kCreated, kExpires, kCreated - 301, true, IndexTrust::FutureDated},
      {"one second before expiry", kCreated, kExpires, kExpires - 1, true, IndexTrust::Verified},
      {"now at expiry", kCreated, kExpires, kExpires, true, IndexTrust::Expired},
      {"long expired", kCreated, kExpires, kExpires + 86'400, true, IndexTrust::Expired},
      {"allowed unsigned, at expiry", kCreated, kExpires, kExpires, false, IndexTrust::Expired},
      {"allowed unsigned, 301 s ahead", kCreated, kExpires, kCreated - 301, false, IndexTrust::FutureDated},
      {"allowed unsigned, 300 s ahead", kCreated, kExpires, kCreated - 300, false, IndexTrust::UnsignedAllowed},
      // now + 300 is held at the largest time instead of overflowing.
      {"clock at the end of time", 0, kMax, kMax - 1, true, IndexTrust::Verified},
      {"created at the end of time", kMax - 1, kMax, kMax - 301, true, IndexTrust::Verified},
      {"created past the skew at the end", kMax - 1, kMax, kMax - 302, true, IndexTrust::FutureDated},
      {"created at zero", 0, 1, 0, true, IndexTrust::Verified},
  };
  for (const auto& c : cases) {
    // Times are written into the text before signing, so each row gets its own valid signature and
    // a result can differ through the clock alone.
    const std::string body = index_text(kEntry, c.created, c.expires);
    Result<SignedIndex, FeedError> index =
        c.signed_index ? parse_signed(body, c.now) : parse_unsigned(body, true, c.now);
    ASSERT_TRUE(index.ok()) << c.name << ": " << describe(index);
    EXPECT_EQ(index->trust, c.trust) << c.name;
  }
}

// An index that is not trusted keeps its first verdict. Were the window applied here, the missing
// signature would be reported as Expired or FutureDated, and its real reason would be lost.
TEST(SignedIndex, WindowIsNotAppliedToUntrustedIndexes) {
  const std::string body = index_text();
  EXPECT_EQ(parse_unsigned(body, false, kExpires + 1)->trust, IndexTrust::Unsigned);
  // 1000 seconds before creation is well past the tolerance of 300, so a trusted index would be
  // future-dated at this time.
  EXPECT_EQ(parse_unsigned(body, false, kCreated - 1000)->trust, IndexTrust::Unsigned);
  const std::string key_text = ed25519_key().public_key_text();
  // Well formed and made with the expected key, but for another text, so it is the comparison with
  // the body that fails.
  const std::string wrong = ed25519_key().signature_file("something else");
  EXPECT_EQ(parse_signed_index(body, wrong, false, kExpires + 1, key_id_of(key_text), key_text)->trust,
            IndexTrust::SignatureInvalid);
}

// The arguments are created, expires and now; no value back means that the time is inside the
// window. The end is exclusive: 199 passes for an expiry of 200, and 200 does not.
TEST(SignedIndex, DocumentWindow) {
  EXPECT_EQ(check_document_window(100, 200, 150), std::nullopt);
  EXPECT_EQ(check_document_window(100, 200, 199), std::nullopt);
  EXPECT_EQ(check_document_window(100, 200, 200), FeedError::Expired);
  // 100 + 300 = 400, so a document created at 400 just passes, and 401 on the next line is too far
  // ahead.
  EXPECT_EQ(check_document_window(400, 1000, 100), std::nullopt);
  EXPECT_EQ(check_document_window(401, 1000, 100), FeedError::FutureDated);
  // Equal times are not refused as a malformed window here; now has reached expires, so the answer
  // is Expired. That created must lie before expires is a rule of reading the index.
  EXPECT_EQ(check_document_window(kMax, kMax, kMax), FeedError::Expired);
  EXPECT_EQ(check_document_window(kMax - 1, kMax, kMax - 1), std::nullopt);
  // The smallest possible clock value. Adding 300 to it is harmless, whereas working out created -
  // now would overflow.
  EXPECT_EQ(check_document_window(0, 10, std::numeric_limits<std::int64_t>::min()), FeedError::FutureDated);
}

// Each of the four untrusted values has an error of the same meaning, and the two trusted ones
// have none. A new trust value needs a place in this mapping as well as in is_trusted, which must
// agree with it.
TEST(SignedIndex, TrustValuesMatchTheirErrors) {
  EXPECT_EQ(trust_error(IndexTrust::Unsigned), FeedError::Unsigned);
  EXPECT_EQ(trust_error(IndexTrust::SignatureInvalid), FeedError::SignatureInvalid);
  EXPECT_EQ(trust_error(IndexTrust::Expired), FeedError::Expired);
  EXPECT_EQ(trust_error(IndexTrust::FutureDated), FeedError::FutureDated);
  EXPECT_EQ(trust_error(IndexTrust::Verified), std::nullopt);
  EXPECT_EQ(trust_error(IndexTrust::UnsignedAllowed), std::nullopt);
  EXPECT_TRUE(is_trusted(IndexTrust::Verified));
  EXPECT_TRUE(is_trusted(IndexTrust::UnsignedAllowed));
  EXPECT_FALSE(is_trusted(IndexTrust::Expired));
}

TEST(SignedIndex, SizeCaps) {
  const std::string body = index_text();
  // Exactly 1 MiB is read; a byte more is refused before anything else, JSON or not.
  std::string full = body + std::string(kMaxDocumentBytes - body.size(), ' ');
  // The padding consists of blanks after the document, which JSON permits, and it is part of what
  // gets signed. So at exactly the cap both reading and verification still work.
  EXPECT_TRUE(parse_signed(full).ok());
  // This body is still valid JSON with a good signature, so its length is the only thing left to
  // refuse.
  EXPECT_EQ(parse_signed(full + " ").error(), FeedError::TooLarge);
  // Not JSON at all, yet the answer is TooLarge and not Unreadable, which shows that the length is
  // looked at before parsing.
  EXPECT_EQ(parse_unsigned(std::string(kMaxDocumentBytes + 1, 'x'), true).error(), FeedError::TooLarge);

  // A signature file of 16,384 bytes is still verified; one byte more is refused.
  const std::string key_text = ed25519_key().public_key_text();
  std::string signature = ed25519_key().signature_file(body);
  // Line breaks after the signature's text do not harm it, so a file can be brought to exactly the
  // cap and still verify. The original must be shorter than the cap, or the subtraction would wrap
  // around.
  signature += std::string(kMaxSignatureBytes - signature.size(), '\n');
  Result<SignedIndex, FeedError> at_cap =
      parse_signed_index(body, signature, false, kNow, key_id_of(key_text), key_text);
  ASSERT_TRUE(at_cap.ok());
  EXPECT_EQ(at_cap->trust, IndexTrust::Verified);
  // An oversized signature file is an error of the whole call, not a SignatureInvalid trust value,
  // and allowing unsigned indexes does not soften it.
  EXPECT_EQ(parse_signed_index(body, signature + "\n", true, kNow, key_id_of(key_text), key_text).error(),
            FeedError::TooLarge);
}

// The errors fall into three groups. Unreadable means that the text does not fit the record:
// broken JSON, a missing member, a wrong type or a number out of range. UnsupportedFormat means a
// readable schema number other than 2. InvalidRelease means that the values were read but break a
// rule, such as a repeated product id.
TEST(SignedIndex, DocumentRejections) {
  // One byte over the limit of 64. The product list and the build both name the product, so both
  // must change together; otherwise the row would fail because the names differ, and the length
  // would go untested.
  const std::string id65 = std::string(R"({"id":")") + std::string(65, 'a') + "\"";
  const std::string product65 = std::string(R"("product":")") + std::string(65, 'a') + "\"";
  const struct {
    const char* name;
    // Applied to the whole index, so each snippet must be unique in all of it. That is why some
    // rows change ledger, whose texts occur once, and why others include a neighbouring member
    // name.
    Replacements replacements;
    // Each row expects an error; there is none that should pass. The schema is judged before the
    // times: schema 3 with a negative creation time gives UnsupportedFormat. A schema of
    // 4294967298 is 2^32 + 2, which would pass as 2 if it were cut to 32 bits, so it must be
    // refused while reading.
    FeedError error;
  } cases[] = {
      {"byte-order mark", {{R"({"schema")", "\xEF\xBB\xBF{\"schema\""}}, FeedError::Unreadable},
      {"text after the document", {{"}}]}", "}}]} x"}}, FeedError::Unreadable},
      {"two documents", {{"}}]}", "}}]}{}"}}, FeedError::Unreadable},
      {"not JSON", {{R"({"schema":2,)", R"({"schema":2,,)"}}, FeedError::Unreadable},
      {"schema 1", {{R"("schema":2)", R"("schema":1)"}}, FeedError::UnsupportedFormat},
      {"schema 3", {{R"("schema":2)", R"("schema":3)"}}, FeedError::UnsupportedFormat},
      {"schema missing", {{R"("schema":2,)", ""}}, FeedError::Unreadable},
      {"schema as text", {{R"("schema":2)", R"("schema":"2")"}}, FeedError::Unreadable},
      {"schema with a fraction", {{R"("schema":2)", R"("schema":2.0)"}}, FeedError::Unreadable},
      {"schema negative", {{R"("schema":2)", R"("schema":-2)"}}, FeedError::Unreadable},
      {"schema above 32 bits", {{R"("schema":2)", R"("schema":4294967298)"}}, FeedError::Unreadable},
      {"schema twice", {{R"("schema":2)", R"("schema":2,"schema":2)"}}, FeedError::Unreadable},
      {"schema checked before times",
       {{R"("schema":2)", R"("schema":3)"}, {"1700000000,", "-1,"}},
       FeedError::UnsupportedFormat},
      {"created negative", {{"\"created\":1700000000", "\"created\":-1"}}, FeedError::InvalidRelease},
      {"created equal to expires", {{"\"created\":1700000000", "\"created\":1700086400"}}, FeedError::InvalidRelease},
      {"expires before created", {{"\"expires\":1700086400", "\"expires\":1600000000"}}, FeedError::InvalidRelease},
      {"created above 64 bits", {{"\"created\":1700000000", "\"created\":9223372036854775808"}}, FeedError::Unreadable},
      {"expires missing", {{",\"expires\":1700086400", ""}}, FeedError::Unreadable},
      {"products missing", {{R"(,"products":[)", R"(,"other":[)"}}, FeedError::Unreadable},
      {"products null",
       {{R"("products":[{"id":"quill")", R"("products":null,"x":[{"id":"quill")"}},
       FeedError::Unreadable},
      {"product id in capitals", {{R"({"id":"quill")", R"({"id":"Quill")"}}, FeedError::InvalidRelease},
      {"product id with an underscore",
       {{R"({"id":"ledger")", R"({"id":"led_ger")"}, {R"("product":"ledger")", R"("product":"led_ger")"}},
       FeedError::InvalidRelease},
      {"product id of 65 bytes",
       {{R"({"id":"ledger")", id65}, {R"("product":"ledger")", product65}},
       FeedError::InvalidRelease},
      {"empty product id",
       {{R"({"id":"ledger")", R"({"id":"")"}, {R"("product":"ledger")", R"("product":"")"}},
       FeedError::InvalidRelease},
      {"product id twice",
       {{R"({"id":"ledger")", R"({"id":"quill")"}, {R"("product":"ledger")", R"("product":"quill")"}},
       FeedError::InvalidRelease},
      {"product id missing", {{R"({"id":"ledger",)", "{"}}, FeedError::Unreadable},
      {"platforms missing", {{R"("platforms":{"macos-arm64":)", R"("builds":{"macos-arm64":)"}}, FeedError::Unreadable},
      {"listed under an unknown platform",
       {{R"("platforms":{"macos-arm64":)", R"("platforms":{"windows-x86":)"},
        {R"("platform":"macos-arm64")", R"("platform":"windows-x64")"}},
       FeedError::InvalidRelease},
      {"platform key in capitals",
       {{R"("platforms":{"macos-arm64":)", R"("platforms":{"MacOS-arm64":)"}},
       FeedError::InvalidRelease},
      {"build's own platform unknown",
       {{R"("platform":"macos-arm64")", R"("platform":"windows-x86")"}},
       FeedError::Unreadable},
      {"build's own platform in capitals",
       {{R"("platform":"windows-x64")", R"("platform":"Windows-x64")"}},
       FeedError::Unreadable},
      {"build of another product", {{R"("product":"ledger")", R"("product":"quill")"}}, FeedError::InvalidRelease},
      {"build for another platform",
       {{R"("platform":"macos-arm64")", R"("platform":"macos-x64")"}},
       FeedError::InvalidRelease},
      {"version differs from machine_version",
       {{R"("version":"0.9.1")", R"("version":"0.9.0")"}},
       FeedError::InvalidRelease},
  };
  for (const auto& c : cases) {
    // Changes come first and signing second; in the other order the body would no longer match its
    // signature.
    expect_outcome(parse_signed(apply(index_text(), c.replacements)), c.error, c.name);
  }
}

// The machine version is major.minor.(patch * 100 + revision): 1.4.2 with revision 3 gives
// 1.4.203, and 1.2.654 with revision 99 gives 1.2.65499. Revisions run from 1 to 99, because
// revision 100 of patch 2 would give 300 and run into the numbers of patch 3. Major and minor stop
// at 255 and the patch at 654.
TEST(SignedIndex, EntryRules) {
  const struct {
    const char* name;
    // Rows on versions change upstream_version, version and machine_version together, so the sums
    // still agree and the range rule alone is broken. The opening quote in "version" keeps that
    // snippet from also matching inside machine_version; "url" and manifest_url are kept apart in
    // the same way.
    Replacements replacements;
    // No value means that the row must be accepted. These rows mark the near side of a limit, such
    // as patch 654 beside the refused 655, or show what is tolerated, such as an unknown extra
    // member.
    std::optional<FeedError> error;
  } cases[] = {
      // Reading.
      {"sha256 missing",
       {{R"(,"sha256":"B94D27B9934D3E08A52E52D7DA7DABFAC484EFE37A5380EE9088F7ACE2EFCDE9")", ""}},
       FeedError::Unreadable},
      {"manifest_url missing",
       {{R"(,"manifest_url":"quill/1.4.2/manifest.windows-x64.json")", ""}},
       FeedError::Unreadable},
      {"release_notes null",
       {{R"("release_notes":{"en":"quill/1.4.2/notes.en.md","ar":"quill/1.4.2/notes.ar.md"})",
         R"("release_notes":null)"}},
       FeedError::Unreadable},
      {"release notes not text", {{R"("ar":"quill/1.4.2/notes.ar.md")", R"("ar":1)"}}, FeedError::Unreadable},
      {"cpu_features null", {{R"("cpu_features":["sse4.2","avx2"])", R"("cpu_features":null)"}}, FeedError::Unreadable},
      {"cpu feature not text",
       {{R"("cpu_features":["sse4.2","avx2"])", R"("cpu_features":["sse4.2",2])"}},
       FeedError::Unreadable},
      {"unknown gpu need", {{R"("gpu":"recommended")", R"("gpu":"Recommended")"}}, FeedError::Unreadable},
      {"revision above 32 bits", {{R"("revision":3)", R"("revision":4294967296)"}}, FeedError::Unreadable},
      {"revision negative", {{R"("revision":3)", R"("revision":-1)"}}, FeedError::Unreadable},
      {"revision with a fraction", {{R"("revision":3)", R"("revision":3.0)"}}, FeedError::Unreadable},
      {"revision with an exponent", {{R"("revision":3)", R"("revision":3e0)"}}, FeedError::Unreadable},
      {"size negative", {{R"("size":1048577)", R"("size":-1)"}}, FeedError::Unreadable},
      {"size above 64 bits", {{R"("size":1048577)", R"("size":18446744073709551616)"}}, FeedError::Unreadable},
      {"published with an exponent", {{R"("published":1699990000)", R"("published":1.7e9)"}}, FeedError::Unreadable},
      {"url twice, same value",
       {{R"("url":"quill/1.4.2/Quill-1.4.2-x64.msi")",
         R"("url":"quill/1.4.2/Quill-1.4.2-x64.msi","url":"quill/1.4.2/Quill-1.4.2-x64.msi")"}},
       FeedError::Unreadable},
      {"min_os not text", {{R"("min_os":"Windows 10 22H2")", R"("min_os":10)"}}, FeedError::Unreadable},
      {"windows build above 32 bits",
       {{R"("windows_build":19045)", R"("windows_build":4294967296)"}},
       FeedError::Unreadable},
      {"ram as text", {{R"("ram_mb":4096)", R"("ram_mb":"4096")"}}, FeedError::Unreadable},
      {"null url", {{R"("url":"quill/1.4.2/Quill-1.4.2-x64.msi")", R"("url":null)"}}, FeedError::Unreadable},
      {"extra member", {{R"("revision":3,)", R"("revision":3,"channel":{"x":[1,2]},)"}}, std::nullopt},
      {"gpu null", {{R"("gpu":"recommended")", R"("gpu":null)"}}, std::nullopt},
      {"published negative", {{R"("published":1699990000)", R"("published":-5)"}}, std::nullopt},
      {"platform as a one-member object",
       {{R"("platform":"windows-x64")", R"("platform":{"windows-x64":null})"}},
       std::nullopt},
      // Versions and revision.
      {"largest version, revision 99",
       {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1.2.654")"},
        {R"("revision":3)", R"("revision":99)"},
        {R"("version":"1.4.203")", R"("version":"1.2.65499")"},
        {R"("machine_version":"1.4.203")", R"("machine_version":"1.2.65499")"}},
       std::nullopt},
      {"largest version, revision 5",
       {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1.2.654")"},
        {R"("revision":3)", R"("revision":5)"},
        {R"("version":"1.4.203")", R"("version":"1.2.65405")"},
        {R"("machine_version":"1.4.203")", R"("machine_version":"1.2.65405")"}},
       std::nullopt},
      {"patch 0, revision 5",
       {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1.2.0")"},
        {R"("revision":3)", R"("revision":5)"},
        {R"("version":"1.4.203")", R"("version":"1.2.5")"},
        {R"("machine_version":"1.4.203")", R"("machine_version":"1.2.5")"}},
       std::nullopt},
      {"all zero, revision 1",
       {{R"("upstream_version":"1.4.2")", R"("upstream_version":"0.0.0")"},
        {R"("revision":3)", R"("revision":1)"},
        {R"("version":"1.4.203")", R"("version":"0.0.1")"},
        {R"("machine_version":"1.4.203")", R"("machine_version":"0.0.1")"}},
       std::nullopt},
      {"255.255 majors",
       {{R"("upstream_version":"1.4.2")", R"("upstream_version":"255.255.2")"},
        {R"("version":"1.4.203")", R"("version":"255.255.203")"},
        {R"("machine_version":"1.4.203")", R"("machine_version":"255.255.203")"}},
       std::nullopt},
      {"major 256",
       {{R"("upstream_version":"1.4.2")", R"("upstream_version":"256.4.2")"},
        {R"("version":"1.4.203")", R"("version":"256.4.203")"},
        {R"("machine_version":"1.4.203")", R"("machine_version":"256.4.203")"}},
       FeedError::InvalidRelease},
      {"minor 256",
       {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1.256.2")"},
        {R"("version":"1.4.203")", R"("version":"1.256.203")"},
        {R"("machine_version":"1.4.203")", R"("machine_version":"1.256.203")"}},
       FeedError::InvalidRelease},
      {"patch 655",
       {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1.4.655")"},
        {R"("version":"1.4.203")", R"("version":"1.4.65503")"},
        {R"("machine_version":"1.4.203")", R"("machine_version":"1.4.65503")"}},
       FeedError::InvalidRelease},
      {"leading zero",
       {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1.04.2")"}},
       FeedError::InvalidRelease},
      {"two parts", {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1.4")"}}, FeedError::InvalidRelease},
      {"four parts", {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1.4.2.0")"}}, FeedError::InvalidRelease},
      {"empty part", {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1..2")"}}, FeedError::InvalidRelease},
      {"signed part", {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1.4.+2")"}}, FeedError::InvalidRelease},
      {"part beyond 32 bits",
       {{R"("upstream_version":"1.4.2")", R"("upstream_version":"4294967297.4.2")"}},
       FeedError::InvalidRelease},
      {"letters", {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1.4.2b")"}}, FeedError::InvalidRelease},
      {"revision 0",
       {{R"("revision":3)", R"("revision":0)"},
        {R"("version":"1.4.203")", R"("version":"1.4.200")"},
        {R"("machine_version":"1.4.203")", R"("machine_version":"1.4.200")"}},
       FeedError::InvalidRelease},
      {"revision 100",
       {{R"("revision":3)", R"("revision":100)"},
        {R"("version":"1.4.203")", R"("version":"1.4.300")"},
        {R"("machine_version":"1.4.203")", R"("machine_version":"1.4.300")"}},
       FeedError::InvalidRelease},
      {"machine version of another revision",
       {{R"("version":"1.4.203")", R"("version":"1.4.204")"},
        {R"("machine_version":"1.4.203")", R"("machine_version":"1.4.204")"}},
       FeedError::InvalidRelease},
      {"machine version with a leading zero",
       {{R"("version":"1.4.203")", R"("version":"1.04.203")"},
        {R"("machine_version":"1.4.203")", R"("machine_version":"1.04.203")"}},
       FeedError::InvalidRelease},
      // Size and digests.
      {"size 0", {{R"("size":1048577)", R"("size":0)"}}, FeedError::InvalidRelease},
      {"installer digest of 63 digits",
       {{"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08",
         "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A0"}},
       FeedError::InvalidRelease},
      {"installer digest with a g",
       {{"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08",
         "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A0G"}},
       FeedError::InvalidRelease},
      {"manifest digest of 65 digits",
       {{"B94D27B9934D3E08A52E52D7DA7DABFAC484EFE37A5380EE9088F7ACE2EFCDE9",
         "B94D27B9934D3E08A52E52D7DA7DABFAC484EFE37A5380EE9088F7ACE2EFCDE90"}},
       FeedError::InvalidRelease},
      // Addresses.
      {"installer path from the root",
       {{R"("url":"quill/1.4.2/Quill-1.4.2-x64.msi")", R"("url":"/quill/Quill.msi")"}},
       FeedError::InvalidUrl},
      {"installer path climbing out",
       {{R"("url":"quill/1.4.2/Quill-1.4.2-x64.msi")", R"("url":"quill/../../Quill.msi")"}},
       FeedError::InvalidUrl},
      {"installer as an absolute address",
       {{R"("url":"quill/1.4.2/Quill-1.4.2-x64.msi")", R"("url":"https://download.example/Quill.msi")"}},
       FeedError::InvalidUrl},
      {"release notes climbing out",
       {{R"("ar":"quill/1.4.2/notes.ar.md")", R"("ar":"quill/../../notes.md")"}},
       FeedError::InvalidUrl},
      {"release notes under any language code",
       {{R"("ar":"quill/1.4.2/notes.ar.md")", R"("AR_x y":"quill/1.4.2/notes.ar.md")"}},
       std::nullopt},
      {"manifest with a query",
       {{R"("manifest_url":"quill/1.4.2/manifest.windows-x64.json")",
         R"("manifest_url":"https://download.example/m.json?v=1")"}},
       FeedError::InvalidUrl},
      {"manifest over http",
       {{R"("manifest_url":"quill/1.4.2/manifest.windows-x64.json")",
         R"("manifest_url":"http://download.example/m.json")"}},
       FeedError::InvalidUrl},
      {"manifest on another host",
       {{R"("manifest_url":"quill/1.4.2/manifest.windows-x64.json")",
         R"("manifest_url":"https://elsewhere.example/m.json")"}},
       std::nullopt},
      // Order: the first broken rule decides.
      {"version before size",
       {{R"("upstream_version":"1.4.2")", R"("upstream_version":"1.4")"}, {R"("size":1048577)", R"("size":0)"}},
       FeedError::InvalidRelease},
      {"digest before address",
       {{R"("url":"quill/1.4.2/Quill-1.4.2-x64.msi")", R"("url":"/x")"},
        {"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08", "x"}},
       FeedError::InvalidRelease},
      {"reading before the rules",
       {{R"("size":1048577)", R"("size":0)"}, {R"("revision":3)", R"("revision":-3)"}},
       FeedError::Unreadable},
  };
  // Values just past a type's range must fail instead of wrapping: an upstream major of 4294967297
  // would turn into 1, and a revision of 4294967296 into 0. Where a row breaks two rules, the
  // earlier stage answers: reading comes before the release rules, and digests come before
  // addresses.
  for (const auto& c : cases) {
    // The change is made in the entry before it is placed in the index, so a snippet has to be
    // unique in kEntry only. Texts shared with the other builds do not get in the way.
    expect_outcome(parse_signed(index_text(apply(std::string(kEntry), c.replacements))), c.error, c.name);
  }
}

TEST(SignedIndex, OptionalMembersOfABuild) {
  // Takes out the four members that a build may leave away. The requirements snippet has to repeat
  // the fixture's text byte for byte, so a change to kEntry must be made here too.
  const std::string bare = apply(
      std::string(kEntry),
      {{R"("min_os":"Windows 10 22H2",)", ""},
       {R"("requirements":{"min_os":{"windows_build":19045,"macos":null},"ram_mb":4096,"disk_mb":null,"cpu_features":["sse4.2","avx2"],"gpu":"recommended"},)",
        ""},
       {R"("published":1699990000,)", ""},
       {R"("release_notes":{"en":"quill/1.4.2/notes.en.md","ar":"quill/1.4.2/notes.ar.md"},)", ""}});
  Result<SignedIndex, FeedError> index = parse_signed(index_text(bare));
  ASSERT_TRUE(index.ok()) << describe(index);
  // A reference into index, which stays alive to the end of the test; the comparison with the null
  // form below depends on that.
  const IndexEntry& entry = index->entries.at(1);
  EXPECT_EQ(entry.min_os, std::nullopt);
  EXPECT_EQ(entry.requirements, std::nullopt);
  EXPECT_EQ(entry.published, std::nullopt);
  // Missing notes give an empty map, not an absent value, so there is no separate state for "not
  // stated".
  EXPECT_TRUE(entry.release_notes.empty());

  // Null is accepted for these three and must read the same as leaving them out. release_notes is
  // not in the list because null is refused for it.
  const std::string nulls =
      apply(bare, {{R"("revision":3,)", R"("revision":3,"min_os":null,"requirements":null,"published":null,)"}});
  Result<SignedIndex, FeedError> with_nulls = parse_signed(index_text(nulls));
  ASSERT_TRUE(with_nulls.ok()) << describe(with_nulls);
  // Compares the whole entry, so a null that left any trace in another member would show up as
  // well.
  EXPECT_EQ(with_nulls->entries.at(1), entry);

  // An empty requirements object states requirements, none of them set: not the same as none.
  const std::string empty = apply(bare, {{R"("revision":3,)", R"("revision":3,"requirements":{},)"}});
  Result<SignedIndex, FeedError> with_empty = parse_signed(index_text(empty));
  ASSERT_TRUE(with_empty.ok()) << describe(with_empty);
  ASSERT_TRUE(with_empty->entries.at(1).requirements.has_value());
  EXPECT_EQ(*with_empty->entries.at(1).requirements, Requirements{});
  // Compares with an empty optional. Code that reads requirements must therefore test for presence
  // first and not take an empty set of needs as a sign that none were stated.
  EXPECT_NE(with_empty->entries.at(1).requirements, std::optional<Requirements>());
}

// Covers what the two containers may hold: an empty product list, a product without builds, an id
// of the greatest length and a platform that is named twice.
TEST(SignedIndex, ProductsAndPlatformsMaps) {
  // Puts a product list into an otherwise valid document whose times match the fixture's, so
  // parse_signed with its default clock finds it inside the window.
  const auto document = [](std::string_view products) {
    return std::string(R"({"schema":2,"created":1700000000,"expires":1700086400,"products":)") + std::string(products) +
           "}";
  };
  Result<SignedIndex, FeedError> none = parse_signed(document("[]"));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->entries.empty());
  // A product without builds is valid and simply adds no entry, so it leaves no mark in the
  // result.
  Result<SignedIndex, FeedError> empty_platforms = parse_signed(document(R"([{"id":"quill","platforms":{}}])"));
  ASSERT_TRUE(empty_platforms.ok());
  EXPECT_TRUE(empty_platforms->entries.empty());

  const std::string id64(64, 'z');
  Result<SignedIndex, FeedError> long_id =
      parse_signed(document(std::string(R"([{"id":")") + id64 + R"(","platforms":{}}])"));
  // 64 bytes is the longest id allowed; the rejection table holds the same case with 65.
  EXPECT_TRUE(long_id.ok());

  // A platform named twice keeps the later build.
  const std::string later =
      apply(std::string(kEntry), {{R"("revision":3)", R"("revision":4)"},
                                  {R"("version":"1.4.203")", R"("version":"1.4.204")"},
                                  {R"("machine_version":"1.4.203")", R"("machine_version":"1.4.204")"}});
  // Both builds are valid by themselves, since revision 4 gives 2 * 100 + 4 = 204. Platforms are
  // read as a map, where a later value replaces an earlier one, whereas a member repeated inside a
  // record, such as url or schema, makes the document unreadable.
  Result<SignedIndex, FeedError> twice =
      parse_signed(document(std::string(R"([{"id":"quill","platforms":{"windows-x64":)") + std::string(kEntry) +
                            R"(,"windows-x64":)" + later + "}}]"));
  ASSERT_TRUE(twice.ok()) << describe(twice);
  // One entry, not two: the replaced build must not stay in the list beside its successor.
  ASSERT_EQ(twice->entries.size(), 1u);
  EXPECT_EQ(twice->entries[0].revision, 4u);

  // The record forms the reader also takes: the index as the array of its values.
  Result<SignedIndex, FeedError> array_form = parse_signed(R"([2,1700000000,1700086400,[]])");
  // Values are taken by position: schema, created, expires, products. Moving a member in the index
  // record would change what this form means, even though the named form would still read the
  // same.
  ASSERT_TRUE(array_form.ok());
  // Checking the third value shows that the two times were not swapped.
  EXPECT_EQ(array_form->expires, 1700086400);
}

}  // namespace
}  // namespace tolvane::feed
