/*
 * Checks which signature files, key texts and raw signatures the feed's verifier accepts and
 * refuses, mostly by signing a document at run time and then altering one thing about it. The
 * first tests cover reading the JSON file and deriving key ids. The parameterised fixture then
 * runs the whole path for both key types: a file naming a key id and a base64 signature, judged
 * against an expected id, a key text and the body behind its tag and line feed. The later tests
 * call the P-256 and Ed25519 primitives directly on raw bytes, where no tag is added. Many
 * refusals sit next to an accepted near-twin, so a verifier that refused everything would fail
 * too.
 */
#include "feed/signature.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "feed/base64.h"
#include "feed/deployment_signing.h"
#include "feed/digest.h"
#include "feed/signature_primitives.h"
#include "testsupport/signing_keys.h"

namespace tolvane::feed {
namespace {

using testsupport::concat;
using testsupport::encode_base64;
using testsupport::KeyType;
using testsupport::signature_json;
using testsupport::TestKey;

// The tests use this only as bytes to sign; its JSON is not parsed here, so another text would
// serve as well, provided index 5 exists for the bit flip below.
constexpr std::string_view kBody = R"({"schema":1,"products":[]})";

// ---------------------------------------------------------------------------------------------
// The signature file

TEST(ReleaseSig, ReadsTheTwoMembersAndIgnoresOthers) {
  struct Case {
    std::string_view text;
    std::string_view key_id;
    std::string_view sig;
  };
  // Member order is free, and the four JSON white space characters may surround the object. The
  // last case repeats "comment", which is accepted because that member is ignored; repeating
  // "key_id" or "sig" is refused in the next test.
  const Case cases[] = {
      {R"({"key_id":"0123456789abcdef","sig":"QUJD"})", "0123456789abcdef", "QUJD"},
      {R"({"sig":"QUJD","key_id":"k"})", "k", "QUJD"},
      {" \t\r\n{\"key_id\":\"k\",\"sig\":\"s\"}\n\r\t ", "k", "s"},
      {R"({"comment":"made by the release machine","key_id":"k","extra":[1,{"a":null}],"sig":"s"})", "k", "s"},
      {R"({"key_id":"k","sig":"s","comment":1,"comment":2})", "k", "s"},
  };
  for (const Case& c : cases) {
    const Result<ReleaseSig> sig = parse_release_sig(c.text);
    // ASSERT rather than EXPECT: the lines below read through the result, which holds no value
    // when parsing failed.
    ASSERT_TRUE(sig.ok()) << c.text << ": " << sig.error();
    EXPECT_EQ(sig->key_id, c.key_id);
    EXPECT_EQ(sig->sig, c.sig);
  }
}

TEST(ReleaseSig, RefusesUnreadableFiles) {
  // Both members must be present exactly once and be strings, in one object with nothing but white
  // space around it. A byte order mark, vertical tab or form feed does not count as JSON white
  // space, and a trailing comma is not repaired.
  const std::string_view cases[] = {
      "",
      "   ",
      R"({"key_id":"k"})",
      R"({"sig":"s"})",
      R"({"key_id":"k","sig":"s","sig":"s"})",
      R"({"key_id":"k","key_id":"k","sig":"s"})",
      R"({"key_id":1,"sig":"s"})",
      R"({"key_id":"k","sig":null})",
      R"({"key_id":"k","sig":["s"]})",
      R"(["k","s"])",
      R"("k")",
      "\xef\xbb\xbf{\"key_id\":\"k\",\"sig\":\"s\"}",
      R"({"key_id":"k","sig":"s"} x)",
      R"({"key_id":"k","sig":"s"}{})",
      "\v{\"key_id\":\"k\",\"sig\":\"s\"}",
      "{\"key_id\":\"k\",\"sig\":\"s\"}\f",
      R"({"key_id":"k","sig":"s",})",
  };
  for (const std::string_view text : cases) {
    EXPECT_FALSE(parse_release_sig(text).ok()) << text;
  }
}

// ---------------------------------------------------------------------------------------------
// Key ids and the built-in key

TEST(KeyId, IsTheFirstSixteenHexCharactersOfTheKeyTextDigest) {
  // The well-known SHA-256 of "abc" begins ba7816bf8f01cfea, so the id is the first 8 digest bytes
  // in lower-case hex. The digest covers the key text, not the decoded key: one added line feed
  // gives another id.
  EXPECT_EQ(key_id_of("abc"), "ba7816bf8f01cfea");
  EXPECT_EQ(key_id_of(builtin_catalog_key()), kBuiltinCatalogKeyId);
  EXPECT_NE(key_id_of(std::string(builtin_catalog_key()) + "\n"), kBuiltinCatalogKeyId);
}

TEST(KeyId, BuiltInKeyIsAnUncompressedP256PointOnTheCurve) {
  // 65 bytes are 21 groups of three and two bytes over, so base64 needs 22 groups of four
  // characters: 88 with one "=" at the end.
  ASSERT_EQ(builtin_catalog_key().size(), 88u);
  const auto point = decode_base64(builtin_catalog_key());
  ASSERT_TRUE(point.has_value());
  ASSERT_EQ(point->size(), 65u);
  EXPECT_EQ((*point)[0], '\x04');
  // Wrapped as a SubjectPublicKeyInfo (the fixed P-256 header), OpenSSL's own check passes it.
  const std::string der = testsupport::hex_decode("3059301306072a8648ce3d020106082a8648ce3d030107034200") + *point;
  // d2i_PUBKEY advances the pointer it is given, so it gets a separate cursor instead of the
  // string's own data pointer.
  const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der.size())),
                                                          EVP_PKEY_free);
  ASSERT_NE(key, nullptr);
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> check(
      EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr), EVP_PKEY_CTX_free);
  // Compared with 1 because OpenSSL can report an error as a negative number, which a plain truth
  // test would take for success.
  EXPECT_EQ(EVP_PKEY_public_check(check.get()), 1);
}

TEST(KeyId, SigningTagIsFourAsciiCharacters) {
  ASSERT_EQ(kSigningTag.size(), 4u);
  // The range is 0x21 to 0x7e, so space, control characters and DEL are excluded. A byte of 0x80
  // or more fails whether char is signed or not.
  for (const char c : kSigningTag) EXPECT_TRUE(c > 0x20 && c < 0x7f) << c;
}

// ---------------------------------------------------------------------------------------------
// verify_detached_signature over documents signed at run time

class DetachedSignature : public ::testing::TestWithParam<KeyType> {
 protected:
  // GoogleTest builds a new fixture for each test and parameter, so no keys are shared between
  // tests. The members initialise in the order written: key_text needs key, and id needs key_text,
  // so reordering them would read an unset member.
  TestKey key = TestKey::generate(GetParam());
  TestKey other = TestKey::generate(GetParam());
  std::string key_text = key.public_key_text();
  std::string id = key_id_of(key_text);

  // Joins the right key id to any signature text, so that a refusal must come from the signature
  // and not from the id.
  std::string file_with_sig(std::string_view sig_base64) const { return signature_json(id, sig_base64); }
};

TEST_P(DetachedSignature, GoodSignatureVerifies) {
  EXPECT_TRUE(verify_detached_signature(kBody, key.signature_file(kBody), id, key_text));
  // Leading and trailing white space around the file.
  EXPECT_TRUE(verify_detached_signature(kBody, concat({" \n", key.signature_file(kBody), "\r\n"}), id, key_text));
  // Extra members do not matter.
  const std::string sig = encode_base64(key.sign_document(kBody));
  // Here "sig" comes before "key_id" and an unknown member leads, so the whole routine, not just
  // the parser, is shown not to depend on the layout.
  EXPECT_TRUE(verify_detached_signature(kBody, R"({"comment":"x","sig":")" + sig + R"(","key_id":")" + id + R"("})", id,
                                        key_text));
}

TEST_P(DetachedSignature, EmptyBodyIsTheTagAndLineFeedAlone) {
  const std::string file = key.signature_file("");
  EXPECT_TRUE(verify_detached_signature("", file, id, key_text));
  // sign_raw signs exactly the bytes given, while sign_document signs the body as the verifier
  // frames it. With an empty body the framed message is 5 bytes: the four-character tag and one
  // line feed.
  const std::string raw_tag_only = encode_base64(key.sign_raw(std::string(kSigningTag) + "\n"));
  EXPECT_TRUE(verify_detached_signature("", file_with_sig(raw_tag_only), id, key_text));
  // Without the tag, or without the line feed, it is another message.
  EXPECT_FALSE(verify_detached_signature("", file_with_sig(encode_base64(key.sign_raw(""))), id, key_text));
  // The tag without its line feed is 4 bytes, one short of the framed message, so the separator is
  // shown to be part of what is signed.
  EXPECT_FALSE(verify_detached_signature("", file_with_sig(encode_base64(key.sign_raw(std::string(kSigningTag)))), id,
                                         key_text));
}

TEST_P(DetachedSignature, RefusesAnyChangeToTheSignedBytes) {
  const std::string file = key.signature_file(kBody);
  std::string flipped(kBody);
  // Flips one bit: index 5 is the first "e" of "schema", and 0x65 becomes 0x64, a "d". The text is
  // still well-formed JSON, so only the signature can tell the difference.
  flipped[5] ^= 0x01;
  // One case each for a changed bit, a byte added at the end or the start, a trailing line feed, a
  // missing first byte and no body at all. White space counts here, unlike around the signature
  // file.
  const std::string cases[] = {
      flipped, std::string(kBody) + " ", concat({" ", kBody}), std::string(kBody) + "\n", std::string(kBody.substr(1)),
      ""};
  for (const std::string& changed : cases) {
    EXPECT_FALSE(verify_detached_signature(changed, file, id, key_text)) << changed;
  }
  // A body that carries the tag itself is not the message "tag, line feed, body" either.
  EXPECT_FALSE(verify_detached_signature(concat({kSigningTag, "\n", kBody}), file, id, key_text));
}

TEST_P(DetachedSignature, BytesAfterANulInTheSignatureFileDoNotVerify) {
  const std::string file = key.signature_file(kBody);
  // The explicit length 5 keeps the NUL and the four letters; built from the literal alone, the
  // string would end at the NUL and be empty, and the case would test the unaltered file.
  EXPECT_FALSE(verify_detached_signature(kBody, file + std::string("\0junk", 5), id, key_text));
  EXPECT_FALSE(verify_detached_signature(kBody, file + std::string(1, '\0'), id, key_text));
  EXPECT_TRUE(verify_detached_signature(kBody, file, id, key_text));
}

TEST_P(DetachedSignature, RefusesAnotherKeysSignature) {
  // This file comes from the other key throughout, its id included. The next check puts the right
  // id on the other key's signature, so there the signature itself has to fail.
  EXPECT_FALSE(verify_detached_signature(kBody, other.signature_file(kBody), id, key_text));
  EXPECT_FALSE(
      verify_detached_signature(kBody, file_with_sig(encode_base64(other.sign_document(kBody))), id, key_text));
}

TEST_P(DetachedSignature, KeyIdsAreComparedExactly) {
  const std::string sig = encode_base64(key.sign_document(kBody));
  std::string upper = id;
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Without a letter the upper-case cases would equal the good id. A random id has only digits
  // with a chance of (10/16)^16, about 1 in 1,800.
  ASSERT_NE(upper, id) << "an id of digits only; run again";
  const std::string digest = sha256_hex(key_text);
  struct Case {
    std::string file_id;
    std::string expected_id;
  };
  // Several cases give the same wrong id on both sides. Comparing the file's id with the expected
  // one would pass them, so the expected id must also match the one computed from the key text.
  const Case cases[] = {
      {upper, id},                                   // document id differs in case
      {id, upper},                                   // expected id in upper case
      {upper, upper},                                // both upper case: never the key's id
      {id.substr(0, 15), id.substr(0, 15)},          // 15 characters
      {digest.substr(0, 17), digest.substr(0, 17)},  // 17 characters
      {digest, digest},                              // the whole digest
      {id + " ", id},                                // no trimming
      {" " + id, id},
      {"", ""},
      {key_id_of(other.public_key_text()), key_id_of(other.public_key_text())},  // another key's id
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(verify_detached_signature(kBody, signature_json(c.file_id, sig), c.expected_id, key_text))
        << c.file_id << " / " << c.expected_id;
  }
  // The same signature with the right id passes, which shows that the refusals above came from the
  // ids.
  EXPECT_TRUE(verify_detached_signature(kBody, signature_json(id, sig), id, key_text));
}

TEST_P(DetachedSignature, KeyTextMustBeCanonicalBase64) {
  const std::string sig = encode_base64(key.sign_document(kBody));
  // Both key forms do end in padding: 32 bytes take 44 characters and 65 bytes take 88, each with
  // one "=". The unpadded text therefore differs from the original.
  std::string unpadded = key_text;
  while (!unpadded.empty() && unpadded.back() == '=') unpadded.pop_back();
  const std::string texts[] = {
      key_text + "\n",
      unpadded,
      key_text.substr(0, 20) + "\n" + key_text.substr(20),
      " " + key_text,
  };
  for (const std::string& text : texts) {
    // The file carries the id of the altered text, so only the decoding refuses it.
    const std::string text_id = key_id_of(text);
    EXPECT_FALSE(verify_detached_signature(kBody, signature_json(text_id, sig), text_id, text)) << text;
  }
}

TEST_P(DetachedSignature, SignatureMustBeCanonicalBase64) {
  const std::string sig = encode_base64(key.sign_document(kBody));
  // 64 bytes are 21 groups of three and one byte over, which gives 88 characters, the last two of
  // them "=". The index arithmetic below relies on this.
  ASSERT_EQ(sig.substr(sig.size() - 2), "==");  // 64 bytes leave four unused bits
  std::string unpadded = sig.substr(0, sig.size() - 2);
  std::string low_bits = sig;
  // The last data character of a 64-byte signature carries four unused bits; set one of them.
  const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // For 88 characters this is index 85; the padding sits at 86 and 87.
  const std::size_t last = sig.size() - 3;
  // In canonical form the four unused bits are zero, so this character is A, Q, g or w, with the
  // values 0, 16, 32 and 48. Setting the lowest bit gives B, R, h or x. It is always a change, yet
  // a lenient decoder would still return the same 64 bytes.
  low_bits[last] = alphabet[alphabet.find(sig[last]) | 1];
  // A raw line feed inside a JSON string makes the file itself invalid, so that case stops at the
  // parser. The escaped "\\n" is valid JSON and puts a real line feed into the decoded string, so
  // there the base64 decoding must refuse it.
  const std::string cases[] = {
      unpadded,
      sig.substr(0, sig.size() - 1),
      sig.substr(0, 40) + "\n" + sig.substr(40),
      sig.substr(0, 40) + "\\n" + sig.substr(40),  // an escaped line feed inside the JSON string
      sig + "\\n",
      low_bits,
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(verify_detached_signature(kBody, file_with_sig(text), id, key_text)) << text;
  }
}

TEST_P(DetachedSignature, SignatureMustBeExactly64Bytes) {
  const std::string raw = key.sign_document(kBody);
  // The 65-byte and 128-byte cases begin with the complete good signature, so a verifier that read
  // only the first 64 bytes would accept them. The base64 is canonical in each case, which leaves
  // the length as the only thing wrong.
  const std::string cases[] = {raw.substr(0, 63), raw + '\0', raw + raw, raw.substr(0, 32), ""};
  for (const std::string& s : cases) {
    EXPECT_FALSE(verify_detached_signature(kBody, file_with_sig(encode_base64(s)), id, key_text)) << s.size();
  }
}

TEST_P(DetachedSignature, UnreadableSignatureFilesAreRefused) {
  const std::string sig = encode_base64(key.sign_document(kBody));
  const std::string good = signature_json(id, sig);
  // Each non-empty case contains the right id and a good signature, so it is the form of the file
  // that gets it refused, even where the duplicated "sig" has the same value twice.
  const std::string cases[] = {
      "\xef\xbb\xbf" + good,
      R"({"key_id":")" + id + R"(","sig":")" + sig + R"(","sig":")" + sig + R"("})",
      good + "x",
      R"([")" + id + R"(",")" + sig + R"("])",
      "",
  };
  for (const std::string& file : cases) {
    EXPECT_FALSE(verify_detached_signature(kBody, file, id, key_text)) << file;
  }
}

// Runs each TEST_P above once per key type. The lambda supplies readable suffixes, so a failure
// shows up as /Ed25519 or /P256 instead of an index.
INSTANTIATE_TEST_SUITE_P(BothKeyTypes, DetachedSignature, ::testing::Values(KeyType::Ed25519, KeyType::P256),
                         [](const auto& info) { return info.param == KeyType::Ed25519 ? "Ed25519" : "P256"; });

// ---------------------------------------------------------------------------------------------
// P-256 specifics

class P256 : public ::testing::Test {
 protected:
  // The primitives take the message as it stands, so the tag-like prefix in it is ordinary data
  // here. The point is the 65-byte uncompressed form: tag, x, then y.
  TestKey key = TestKey::generate(KeyType::P256);
  std::string point = key.public_key();
  std::string message = "KSM1\nP-256 document";
};

// The group order n, big-endian.
const std::string p256_order =
    testsupport::hex_decode("ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551");

TEST_F(P256, DerFormIsRefusedRawFormVerifies) {
  // The raw form is r followed by s, 32 bytes each. DER wraps the same kind of pair in an ASN.1
  // structure with its own lengths.
  const std::string raw = key.sign_raw(message);
  EXPECT_TRUE(detail::verify_p256_raw(message, raw, point));
  EXPECT_FALSE(detail::verify_p256_raw(message, key.sign_der(message), point));
  // Through the whole routine: a signature file holding the DER form.
  const std::string text = key.public_key_text();
  const std::string file =
      signature_json(key_id_of(text), encode_base64(key.sign_der(concat({kSigningTag, "\n", kBody}))));
  // The id is right and the DER signature covers the properly framed message, so only its encoding
  // can cause the refusal.
  EXPECT_FALSE(verify_detached_signature(kBody, file, key_id_of(text), text));
}

TEST_F(P256, RAndSMustLieBetweenOneAndNMinusOne) {
  const std::string raw = key.sign_raw(message);
  const std::string r = raw.substr(0, 32);
  const std::string s = raw.substr(32);
  const std::string zero(32, '\0');
  const std::string ones(32, '\xff');
  // (r, n − s) is the other valid signature of the pair: ECDSA has no low-s rule here.
  std::unique_ptr<BIGNUM, decltype(&BN_free)> n(
      BN_bin2bn(reinterpret_cast<const unsigned char*>(p256_order.data()), 32, nullptr), BN_free);
  std::unique_ptr<BIGNUM, decltype(&BN_free)> sv(
      BN_bin2bn(reinterpret_cast<const unsigned char*>(s.data()), 32, nullptr), BN_free);
  // Computes n − s in place; BN_sub allows the result to be one of its operands.
  ASSERT_TRUE(BN_sub(sv.get(), n.get(), sv.get()));
  std::string negated_s(32, '\0');
  // The padded call keeps leading zero bytes. Without padding a small value would come out shorter
  // than 32 bytes and no longer line up as the second half of the signature.
  ASSERT_EQ(BN_bn2binpad(sv.get(), reinterpret_cast<unsigned char*>(negated_s.data()), 32), 32);
  EXPECT_TRUE(detail::verify_p256_raw(message, r + negated_s, point));

  // Takes r and s in turn to the values just outside the range: 0 below it, n itself as the first
  // value above it, and 2^256 − 1 as the largest that 32 bytes can hold. The other half stays
  // good, except where both are zero.
  const std::string cases[] = {zero + s, r + zero, zero + zero, p256_order + s, r + p256_order, ones + s, r + ones};
  for (const std::string& sig : cases) {
    EXPECT_FALSE(detail::verify_p256_raw(message, sig, point));
  }
}

TEST_F(P256, PointEncodings) {
  const std::string raw = key.sign_raw(message);
  EXPECT_TRUE(detail::verify_p256_raw(message, raw, key.compressed_point()));

  std::string off_curve = point;
  // Byte 64 is the last byte of y. One x has at most two matching y values, y and p − y, so
  // changing y alone leaves the curve.
  off_curve[64] ^= 0x01;
  std::string hybrid = point;
  // The hybrid form carries both coordinates and also the parity of y in its tag, 06 for even and
  // 07 for odd. The parity is set correctly here, so the point is sound and only the tag is
  // unwelcome.
  hybrid[0] = static_cast<char>(0x06 | (static_cast<unsigned char>(point[64]) & 1));
  std::string wrong_parity = key.compressed_point();
  // Turns tag 02 into 03 or the reverse, which selects p − y: a valid point, but the negated key.
  wrong_parity[0] ^= 0x01;
  const std::string cases[] = {
      off_curve,
      hybrid,
      std::string(1, '\0'),  // the identity
      point.substr(0, 64),   // too short for its tag
      point + '\0',          // too long for its tag
      key.compressed_point() + '\0',
      concat({"\x04", key.compressed_point().substr(1)}),  // compressed length with the uncompressed tag
      concat({"\x02", point.substr(1)}),                   // uncompressed length with a compressed tag
      std::string(65, '\0'),
      "",
      wrong_parity,  // another point: the signature does not hold for it
  };
  for (const std::string& p : cases) {
    EXPECT_FALSE(detail::verify_p256_raw(message, raw, p)) << testsupport::encode_base64(p);
  }
}

TEST_F(P256, CompressedKeyTextVerifiesThroughTheWholeRoutine) {
  // A 33-byte key is also 44 characters of base64, like an Ed25519 key: the decoded length decides.
  const std::string text = encode_base64(key.compressed_point());
  // 33 bytes are exactly 11 groups of three, so the 44 characters have no padding; a 32-byte key
  // reaches 44 with one "=".
  ASSERT_EQ(text.size(), 44u);
  const std::string file = signature_json(key_id_of(text), encode_base64(key.sign_document(kBody)));
  EXPECT_TRUE(verify_detached_signature(kBody, file, key_id_of(text), text));
}

// ---------------------------------------------------------------------------------------------
// Ed25519 specifics: what the strict rule refuses that plain verification would accept

const std::string identity =
    testsupport::hex_decode("0100000000000000000000000000000000000000000000000000000000000000");
const std::string order8 = testsupport::hex_decode("c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a");

// The group order L, little-endian.
const std::string ed25519_order =
    testsupport::hex_decode("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");

using Bignum = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
// Ed25519 scalars are little-endian, unlike the big-endian r and s of P-256, hence the separate
// helpers.
Bignum le_number(std::string_view bytes) {
  return Bignum(
      BN_lebin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), nullptr),
      BN_free);
}
// Pads with zeros to 32 bytes. A value that does not fit makes the call return −1, which is
// recorded as a test failure, but the string is still returned.
std::string le_bytes(const BIGNUM* value) {
  std::string out(32, '\0');
  EXPECT_EQ(BN_bn2lebinpad(value, reinterpret_cast<unsigned char*>(out.data()), 32), 32);
  return out;
}

TEST(Ed25519, SmallOrderKeysAreRefused) {
  // With the identity as key and as R and s = 0, the equation holds for every message.
  const std::string forged = identity + std::string(32, '\0');
  // Plain verification must accept the forgery first: with A and R both the identity and s = 0,
  // the equation reads identity = identity. Only then does the refusal below prove the stricter
  // rule.
  ASSERT_TRUE(testsupport::openssl_accepts_ed25519("any message", forged, identity));
  EXPECT_FALSE(detail::verify_ed25519("any message", forged, identity));
  const std::string identity_text = encode_base64(identity);
  const std::string file = signature_json(key_id_of(identity_text), encode_base64(forged));
  EXPECT_FALSE(verify_detached_signature(kBody, file, key_id_of(identity_text), identity_text));

  // A key of order 8: one message in eight makes [h]A the identity, and then the same forgery holds.
  const std::string forged8 = identity + std::string(32, '\0');
  int accepted = 0;
  // Keys, signature and messages are all constants, so the same messages are found on every run.
  // At one in eight, 256 tries offer about 32 hits where three are needed.
  for (int i = 0; i < 256 && accepted < 3; ++i) {
    const std::string m = concat({"message ", std::to_string(i)});
    // A message that fails plain verification as well would prove nothing about the stricter rule,
    // so it is skipped.
    if (!testsupport::openssl_accepts_ed25519(m, forged8, order8)) continue;
    ++accepted;
    EXPECT_FALSE(detail::verify_ed25519(m, forged8, order8)) << m;
  }
  // Guards against an empty test: if no message had passed plain verification, the loop would have
  // checked nothing.
  EXPECT_EQ(accepted, 3);

  // Every small-order encoding, with either sign bit, and the encodings at p and p + 1.
  const char* encodings[] = {
      "0000000000000000000000000000000000000000000000000000000000000000",
      "0100000000000000000000000000000000000000000000000000000000000000",
      "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
      "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
      "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
      "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
      "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
  };
  for (const char* hex : encodings) {
    // The top bit of byte 31 holds the sign of x, so the seven encodings give fourteen keys.
    for (const char sign : {'\x00', '\x80'}) {
      std::string small = testsupport::hex_decode(hex);
      small[31] = static_cast<char>(small[31] | sign);
      EXPECT_FALSE(detail::verify_ed25519("m", identity + std::string(32, '\0'), small)) << hex;
    }
  }
}

TEST(Ed25519, SmallOrderRIsRefused) {
  // With the secret scalar a, s = h·a mod L makes R = identity satisfy [s]B = R + [h]A.
  const TestKey key = TestKey::generate(KeyType::Ed25519);
  const std::string a_bytes = key.ed25519_scalar();
  const std::string public_key = key.public_key();
  const std::string message = "KSM1\nsmall-order R";

  unsigned char hash[64];
  // Ed25519 hashes R, then the public key, then the message. R must be fixed as the identity
  // before h can be computed, since h depends on it.
  const std::string hashed = identity + public_key + message;
  SHA512(reinterpret_cast<const unsigned char*>(hashed.data()), hashed.size(), hash);
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  Bignum h = le_number(std::string_view(reinterpret_cast<const char*>(hash), 64));
  Bignum a = le_number(a_bytes);
  Bignum l = le_number(ed25519_order);
  Bignum s(BN_new(), BN_free);
  // Since A = [a]B, this gives [s]B = [h·a]B = [h]A, and an identity R adds nothing to the
  // right-hand side. BN_mod_mul also reduces the 512-bit h, so s ends up below L and the range
  // rule for s cannot be what refuses it.
  ASSERT_TRUE(BN_mod_mul(s.get(), h.get(), a.get(), l.get(), ctx.get()));
  const std::string forged = identity + le_bytes(s.get());

  ASSERT_TRUE(testsupport::openssl_accepts_ed25519(message, forged, public_key));
  EXPECT_FALSE(detail::verify_ed25519(message, forged, public_key));
  // The key itself is fine: its own signature verifies.
  EXPECT_TRUE(detail::verify_ed25519(message, key.sign_raw(message), public_key));
}

TEST(Ed25519, NonCanonicalSIsRefused) {
  const TestKey key = TestKey::generate(KeyType::Ed25519);
  const std::string message = "KSM1\nmalleable";
  const std::string sig = key.sign_raw(message);
  Bignum s = le_number(sig.substr(32));
  Bignum l = le_number(ed25519_order);
  // The const applies to the owning pointer, not to the number, so BN_add can still write the sum.
  const Bignum s_plus_l(BN_new(), BN_free);
  // Plain addition, not modular, which would just give s back. B has order L, so [s + L]B equals
  // [s]B and the equation alone cannot tell them apart. The sum is below 2L and still fits in 32
  // bytes.
  ASSERT_TRUE(BN_add(s_plus_l.get(), s.get(), l.get()));
  EXPECT_TRUE(detail::verify_ed25519(message, sig, key.public_key()));
  EXPECT_FALSE(detail::verify_ed25519(message, sig.substr(0, 32) + le_bytes(s_plus_l.get()), key.public_key()));
  // L itself is the first value out of range; the next line uses the largest 32-byte value.
  EXPECT_FALSE(detail::verify_ed25519(message, sig.substr(0, 32) + ed25519_order, key.public_key()));
  EXPECT_FALSE(detail::verify_ed25519(message, sig.substr(0, 32) + std::string(32, '\xff'), key.public_key()));
}

TEST(Ed25519, KeyAndROfNoPointAreRefused) {
  const TestKey key = TestKey::generate(KeyType::Ed25519);
  const std::string message = "KSM1\npoints";
  const std::string sig = key.sign_raw(message);
  // y = 2 is not the y of any point of the curve: x² would have to be a non-square.
  const std::string no_point =
      testsupport::hex_decode("0200000000000000000000000000000000000000000000000000000000000000");
  // The same undecodable bytes are tried first as the key and then as R, each time with the other
  // parts good. The last two checks give a key that is one byte short and one byte long.
  EXPECT_FALSE(detail::verify_ed25519(message, sig, no_point));
  EXPECT_FALSE(detail::verify_ed25519(message, no_point + sig.substr(32), key.public_key()));
  EXPECT_FALSE(detail::verify_ed25519(message, sig, key.public_key().substr(0, 31)));
  EXPECT_FALSE(detail::verify_ed25519(message, sig, key.public_key() + '\0'));
}

}  // namespace
}  // namespace tolvane::feed
