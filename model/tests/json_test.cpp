/*
 * Pins down the JSON layer from text to values and back: parsing, UTF-8 checks, typed reading into
 * plain variables and structs, and writing. Parsing tests go through two helpers that record a
 * failure when a document is unexpectedly refused or accepted, and the typed tests feed the parsed
 * values into the readers. Errors are mostly compared by their exact text or their prefix, so
 * changing a message means changing it here too. The writer tests compare whole outputs byte for
 * byte, in compact and indented form.
 */
#include "model/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::model {
namespace {

// A refused document is recorded with its text and error, and a null value is returned so that the
// test can continue.
JsonValue parse_ok(std::string_view text, const JsonReadOptions& options = {}) {
  Result<JsonValue> parsed = parse_json(text, options);
  EXPECT_TRUE(parsed.ok()) << "text: " << text << "\nerror: " << (parsed ? "" : parsed.error());
  return parsed ? std::move(parsed).value() : JsonValue();
}

// Returns the error for comparison; a document that parses is a failure and gives an empty string,
// which matches no expected message.
std::string parse_error(std::string_view text, const JsonReadOptions& options = {}) {
  Result<JsonValue> parsed = parse_json(text, options);
  EXPECT_FALSE(parsed.ok()) << "accepted: " << text;
  return parsed ? std::string() : parsed.error();
}

TEST(JsonParse, NumbersKeepTheirForm) {
  struct Case {
    std::string_view text;
    JsonType type;
    std::string number_text;  // for JsonType::Number
  };
  // The type follows from how the number is written, not from its value alone: 12 is UInt but 12.0
  // and 1e3 are Number. Integers one step outside the 64-bit ranges also become Number, with their
  // digits kept.
  const Case cases[] = {
      {"12", JsonType::UInt, ""},
      {"0", JsonType::UInt, ""},
      {"-1", JsonType::Int, ""},
      {"18446744073709551615", JsonType::UInt, ""},
      {"-9223372036854775808", JsonType::Int, ""},
      {"12.0", JsonType::Number, "12.0"},
      {"1e3", JsonType::Number, "1e3"},
      {"-2.5E-3", JsonType::Number, "-2.5E-3"},
      {"18446744073709551616", JsonType::Number, "18446744073709551616"},
      {"-9223372036854775809", JsonType::Number, "-9223372036854775809"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const JsonValue value = parse_ok(c.text);
    ASSERT_EQ(value.type(), c.type);
    if (c.type == JsonType::Number) {
      EXPECT_EQ(value.as_number().text, c.number_text);
    }
  }
  EXPECT_EQ(parse_ok("18446744073709551615").as_uint(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parse_ok("-9223372036854775808").as_int(), std::numeric_limits<std::int64_t>::min());
  EXPECT_DOUBLE_EQ(parse_ok("1e3").as_number().value, 1000.0);
}

TEST(JsonParse, ObjectsKeepDocumentOrderAndRepeatedKeys) {
  // The repeated key "b" must appear twice, at its original places. The parser leaves it to the
  // readers to decide what a repetition means.
  const JsonValue value = parse_ok(R"({"b":1,"a":[true,null,"x"],"b":{"c":-3}})");
  ASSERT_EQ(value.type(), JsonType::Object);
  const JsonObject& members = value.members();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].key, "b");
  EXPECT_EQ(members[0].value.as_uint(), 1u);
  EXPECT_EQ(members[1].key, "a");
  ASSERT_EQ(members[1].value.items().size(), 3u);
  EXPECT_TRUE(members[1].value.items()[0].as_bool());
  EXPECT_TRUE(members[1].value.items()[1].is_null());
  EXPECT_EQ(members[1].value.items()[2].as_string(), "x");
  EXPECT_EQ(members[2].key, "b");
  EXPECT_EQ(members[2].value.members().at(0).value.as_int(), -3);
}

TEST(JsonParse, StringsDecodeEscapesAndKeepUtf8) {
  EXPECT_EQ(parse_ok(R"("a\"b\\c\/d\b\f\n\r\t\u0000\u00e9\ud83d\ude00")").as_string(),
            std::string("a\"b\\c/d\b\f\n\r\t") + std::string(1, '\0') + "\xC3\xA9\xF0\x9F\x98\x80");
  // Characters written directly as UTF-8 come through byte for byte.
  EXPECT_EQ(parse_ok("\"\xE2\x82\xAC \xF0\x9F\x98\x80\"").as_string(), "\xE2\x82\xAC \xF0\x9F\x98\x80");
}

TEST(JsonParse, RefusesMalformedDocuments) {
  // Covers empty input, text after the first value, trailing commas, bad literals and number
  // forms, and strings with illegal content. Comments are refused as well.
  const std::string_view cases[] = {
      "",
      "   ",
      "{} x",
      "{}{}",
      "1 2",
      "[] ]",
      "[1,]",
      "{\"a\":1,}",
      "{'a':1}",
      "nul",
      "01",
      "1.",
      "+1",
      "NaN",
      "[1",
      "\"a\nb\"",  // raw control character in a string
      "\"\\x41\"",
      "// comment\n{}",
      // Ill-formed UTF-8: a stray byte, an overlong form, an encoded surrogate, a cut sequence,
      // a code point above U+10FFFF, and the same in a key.
      "\"\xFF\"",
      "\"\xC0\xAF\"",
      "\"\xED\xA0\x80\"",
      "\"\xE2\x82\"",
      "\"\xF4\x90\x80\x80\"",
      "{\"\xFF\":1}",
      // An escaped lone surrogate is not a character either.
      "\"\\ud800\"",
      "\"\\udc00x\"",
  };
  for (const std::string_view text : cases) {
    SCOPED_TRACE(text);
    const std::string error = parse_error(text);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the message may vary.
    EXPECT_EQ(error.rfind("malformed JSON", 0), 0u) << error;
  }
}

// The parser's lexer ends the input at a NUL: every document is read to its last byte instead.
TEST(JsonParse, ANulByteAnywhereIsRefused) {
  // The lengths are given explicitly, since the strings would otherwise end at the first NUL. The
  // byte is placed after the document, before it, between tokens, inside a string and after a
  // backslash.
  const std::string cases[] = {
      std::string("{\"apps\":{}}\0garbage", 19),
      std::string("{\"apps\":{}}\0", 12),
      std::string("\0", 1),
      std::string(" \0{}", 4),
      std::string("{\"a\":1\0}", 9),
      std::string("{\"a\":\"x\0\"}", 10),
      std::string("[\"\\\0\"]", 6),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(parse_error(text).rfind("malformed JSON: NUL byte at line 1, column ", 0), 0u);
    // Skipping every member must not hide the NUL either.
    EXPECT_FALSE(parse_json(text, {.skip_member = [](std::size_t, std::string_view) { return true; }}).ok());
  }
  // The position is that of the first NUL: the closing brace is column 1 of the third line, so the
  // byte after it is column 2.
  EXPECT_EQ(parse_error(std::string("{\n \"a\": 1\n}\0", 13)), "malformed JSON: NUL byte at line 3, column 2");
  // An escaped NUL is a character of the string like any other.
  EXPECT_EQ(parse_ok(R"(["\u0000"])").items().at(0).as_string(), std::string(1, '\0'));
}

// Numbers beyond a double's range are well-formed JSON: kept with their text, infinite in value;
// a reader that needs a number judges its range.
TEST(JsonParse, NumbersBeyondADoubleAreKept) {
  // The literals cover both signs, upper- and lower-case exponents, a small fraction with a large
  // exponent, and an exponent too long for a 64-bit integer.
  const std::string_view cases[] = {"1.5e+9999",
                                    "-1e+9999",
                                    "123123e100000",
                                    "1e400",
                                    "1E309",
                                    "-0.0000000000000000000000000000000000001e347",
                                    "1e99999999999999999999999"};
  for (const std::string_view text : cases) {
    SCOPED_TRACE(text);
    const JsonValue value = parse_ok(text);
    ASSERT_EQ(value.type(), JsonType::Number);
    // The text must match exactly, including the case of the exponent letter, because the infinite
    // value no longer tells these numbers apart.
    EXPECT_EQ(value.as_number().text, text);
    EXPECT_TRUE(std::isinf(value.as_number().value));
    EXPECT_EQ(std::signbit(value.as_number().value), text.front() == '-');
  }
  // An integer of 401 digits without an exponent is also beyond a double and keeps each digit.
  const std::string digits = "1" + std::string(400, '0');
  EXPECT_EQ(parse_ok(digits).as_number().text, digits);
  // Near the limit, what a double can hold stays finite; tiny values become zero as before.
  EXPECT_DOUBLE_EQ(parse_ok("1.7976931348623157e308").as_number().value, 1.7976931348623157e308);
  // The largest double is about 1.79769313486231571e308, and values up to about
  // 1.79769313486231581e308 round down to it. This one lies above that, so it becomes infinite.
  EXPECT_TRUE(std::isinf(parse_ok("1.7976931348623159e308").as_number().value));
  EXPECT_EQ(parse_ok("1e-9999").as_number().value, 0.0);
  // Zero stays zero however large the exponent, so the exponent alone must not decide.
  EXPECT_EQ(parse_ok("0e99999").as_number().value, 0.0);

  // Anywhere in a document, members, elements and skipped members alike, in order.
  const JsonValue document = parse_ok(R"({"a":[1,1e400,2.5,-1e400,3],"b":1E999,"c":"1e999","d":0.5})");
  const JsonArray& a = document.members().at(0).value.items();
  EXPECT_EQ(a.at(0).as_uint(), 1u);
  EXPECT_EQ(a.at(1).as_number().text, "1e400");
  EXPECT_EQ(a.at(2).as_number().text, "2.5");
  EXPECT_EQ(a.at(3).as_number().text, "-1e400");
  EXPECT_EQ(a.at(4).as_uint(), 3u);
  EXPECT_EQ(document.members().at(1).value.as_number().text, "1E999");
  EXPECT_EQ(document.members().at(2).value.as_string(), "1e999");
  EXPECT_EQ(document.members().at(3).value.as_number().text, "0.5");
  // The oversized number in the skipped member must not lend its text to "z", the next one that is
  // kept.
  const JsonValue skipped = parse_ok(R"({"x":{"y":[1e400]},"z":7e999})",
                                     {.skip_member = [](std::size_t, std::string_view key) { return key == "x"; }});
  ASSERT_EQ(skipped.members().size(), 1u);
  EXPECT_EQ(skipped.members().at(0).value.as_number().text, "7e999");

  // A field that needs an integer refuses it as it refuses any other number form.
  std::uint64_t size = 0;
  EXPECT_FALSE(read_json(parse_ok("1e400"), size).ok());

  // Malformed documents stay malformed, with their error at the same place.
  EXPECT_EQ(parse_error("[1e400,]").rfind("malformed JSON", 0), 0u);
  // The bracket is column 1, the number takes columns 2 to 6 and the space column 7, so the error
  // belongs to the x at column 8.
  const std::string error = parse_error("[1e400 x]");
  EXPECT_NE(error.find("line 1, column 8"), std::string::npos) << error;
  EXPECT_NE(error.find("last read: '1e400 x'"), std::string::npos) << error;
}

TEST(JsonParse, WhiteSpaceAroundTheValueIsAllowed) {
  EXPECT_EQ(parse_ok(" \t\r\n{ \"a\" : [ 1 , 2 ] }\n\n").members().at(0).value.items().size(), 2u);
}

TEST(JsonParse, ByteOrderMarkOnlyWhenAllowed) {
  // The mark is accepted once, as the very first bytes, and only with the option set. A second
  // mark, or one after a space, is refused even then.
  const std::string_view with_mark = "\xEF\xBB\xBF{\"a\":1}";
  EXPECT_EQ(parse_error(with_mark), "malformed JSON: byte-order mark before the document");
  EXPECT_EQ(parse_ok(with_mark, {.allow_bom = true}).members().at(0).key, "a");
  EXPECT_FALSE(parse_json("\xEF\xBB\xBF\xEF\xBB\xBF{}", {.allow_bom = true}).ok());
  EXPECT_FALSE(parse_json(" \xEF\xBB\xBF{}", {.allow_bom = true}).ok());
}

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonParse, DepthLimit) {
  // The default limit is inclusive: 128 nested containers pass and the 129th fails.
  EXPECT_TRUE(parse_json(nested_arrays(128)).ok());
  EXPECT_EQ(parse_error(nested_arrays(129)), "JSON nested deeper than 128 levels");
  // Objects and arrays count alike, and scalars do not: the document has two objects and one
  // array, so it just fits. With a limit of 0 a bare scalar is still allowed, but an empty array
  // is not.
  EXPECT_TRUE(parse_json(R"({"a":{"b":[1]}})", {.max_depth = 3}).ok());
  EXPECT_EQ(parse_error(R"({"a":{"b":[[1]]}})", {.max_depth = 3}), "JSON nested deeper than 3 levels");
  EXPECT_TRUE(parse_json("1", {.max_depth = 0}).ok());
  EXPECT_FALSE(parse_json("[]", {.max_depth = 0}).ok());
}

TEST(JsonParse, AMillionOpeningBracketsEndInACleanError) {
  // The brackets are never closed, yet the depth error is expected: the limit must stop the parser
  // long before the end of the input.
  EXPECT_EQ(parse_error(std::string(1'000'000, '[')), "JSON nested deeper than 128 levels");
  // Here the second brace stands where a key is required, so the syntax error comes before the
  // depth limit is reached.
  EXPECT_EQ(parse_error(std::string(1'000'000, '{')).rfind("malformed JSON", 0), 0u);
}

TEST(JsonParse, DeepDocumentsAreBuiltAndDestroyedWithoutRecursion) {
  // Far deeper than any call stack could unwind recursively, members and elements mixed.
  constexpr std::size_t kDepth = 200'000;
  std::string text;
  // Even levels open an array and odd levels an object with one member. The closing loop runs from
  // the innermost level outwards with the same parity test, so the brackets match.
  for (std::size_t i = 0; i < kDepth; ++i) text += i % 2 == 0 ? "[" : "{\"k\":";
  text += "0";
  for (std::size_t i = kDepth; i-- > 0;) text += i % 2 == 0 ? "]" : "}";
  // The limit is raised to exactly the depth of the document, so that the depth check does not end
  // the test early.
  Result<JsonValue> parsed = parse_json(text, {.max_depth = kDepth});
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  // Moving the value out leaves this variable as the owner of the whole tree, so the assignment
  // below is what destroys it.
  JsonValue moved = std::move(parsed).value();
  EXPECT_EQ(moved.type(), JsonType::Array);
  moved = JsonValue();  // the old tree goes here
  EXPECT_TRUE(moved.is_null());
}

TEST(JsonUtf8, ValidityAndReplacement) {
  EXPECT_TRUE(is_valid_utf8(""));
  // The last character is U+10FFFF, the highest code point, so the upper bound is tested from the
  // valid side.
  EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"));
  // In order: a lone continuation byte, a cut sequence, an overlong form, and a lead byte beyond
  // the Unicode range.
  EXPECT_FALSE(is_valid_utf8("\x80"));
  EXPECT_FALSE(is_valid_utf8("\xC3"));
  EXPECT_FALSE(is_valid_utf8("\xE0\x80\x80"));
  EXPECT_FALSE(is_valid_utf8("\xF5\x80\x80\x80"));
  // The invalid byte becomes U+FFFD and its neighbours stay. The literals are split because a hex
  // escape takes all hex digits that follow, so the letter b would become part of it.
  EXPECT_EQ(to_valid_utf8("a\xFF"
                          "b\xC3\xA9"),
            "a\xEF\xBF\xBD"
            "b\xC3\xA9");
}

// --- typed reading --------------------------------------------------------------------------

struct Sample {
  // The fields differ in width, sign and type so that each kind of reader and its range error is
  // exercised through one record.
  std::uint64_t size = 0;
  std::int32_t offset = 0;
  std::string name;
  bool flag = false;
  std::optional<std::string> note;
  std::vector<std::string> tags;
};

// Reads the record through a field table that works for both the object and the array form. Values
// go straight into the local sample, which is returned only when the whole record has been read;
// otherwise the error is passed on unchanged.
Result<Sample> read_sample(const JsonValue& value) {
  Sample sample;
  // Combines the list reader with the string reader, so an error in an element is reported with
  // its index.
  const auto read_tags = [](const JsonValue& v, std::vector<std::string>& target) {
    return read_json_list(v, target, [](const JsonValue& e, std::string& s) { return read_json(e, s); });
  };
  // The order of this table is the order of elements in the array form, so moving an entry changes
  // which arrays are accepted. The short length 4 permits an array that ends after "flag", leaving
  // out the last two fields.
  Result<void> read = read_json_record(value,
                                       {
                                           json_required("size", sample.size),
                                           json_required("offset", sample.offset),
                                           json_required("name", sample.name),
                                           json_required("flag", sample.flag),
                                           json_optional("note", sample.note),
                                           json_defaulted("tags", sample.tags, read_tags),
                                       },
                                       {.short_array_lengths = {4}});
  if (!read) return make_error(read.error());
  return sample;
}

// The text must be well-formed JSON, since a parse failure is recorded separately; the error
// returned is the one from the typed reader.
std::string sample_error(std::string_view text) {
  Result<Sample> sample = read_sample(parse_ok(text));
  EXPECT_FALSE(sample.ok()) << "accepted: " << text;
  return sample ? std::string() : sample.error();
}

TEST(JsonRecord, ReadsFieldsInAnyOrderAndSkipsUnknownMembers) {
  // The unknown member appears twice with different types and must cause neither a type error nor
  // a duplicate error. The known fields come in reverse order to show that position does not
  // matter in the object form.
  Result<Sample> sample = read_sample(parse_ok(
      R"({"future":{"x":[1,{"y":null}]},"tags":["a","b"],"flag":true,"name":"n","offset":-7,"size":12,"future":2})"));
  ASSERT_TRUE(sample.ok()) << sample.error();
  EXPECT_EQ(sample->size, 12u);
  EXPECT_EQ(sample->offset, -7);
  EXPECT_EQ(sample->name, "n");
  EXPECT_TRUE(sample->flag);
  EXPECT_EQ(sample->note, std::nullopt);
  EXPECT_EQ(sample->tags, (std::vector<std::string>{"a", "b"}));
}

TEST(JsonRecord, OptionalFieldsTakeNullOrAbsence) {
  // Absence and an explicit null must lead to the same result for the optional note and for the
  // defaulted tags.
  for (const std::string_view text : {R"({"size":1,"offset":0,"name":"","flag":false})",
                                      R"({"size":1,"offset":0,"name":"","flag":false,"note":null,"tags":null})"}) {
    SCOPED_TRACE(text);
    Result<Sample> sample = read_sample(parse_ok(text));
    ASSERT_TRUE(sample.ok()) << sample.error();
    EXPECT_EQ(sample->note, std::nullopt);
    EXPECT_TRUE(sample->tags.empty());
  }
  Result<Sample> noted = read_sample(parse_ok(R"({"size":1,"offset":0,"name":"","flag":false,"note":"hi"})"));
  ASSERT_TRUE(noted.ok());
  EXPECT_EQ(noted->note, "hi");
}

TEST(JsonRecord, Errors) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // A field error names the field, and a list error adds the index of the element. The form of a
  // number is judged before its range: -1 is an integer and so out of range for "size", while
  // 12.0, 1e3 and 2^64 do not count as integers at all. A null is enough to fail a required field.
  // In the array form, five elements are refused although "tags" has a default, because only the
  // lengths 4 and 6 are accepted.
  const Case cases[] = {
      {R"({"size":1,"offset":0,"name":"","flag":false,"size":2})", "duplicate field `size`"},
      {R"({"size":1,"offset":0,"name":"","flag":false,"note":null,"note":"x"})", "duplicate field `note`"},
      {R"({"size":1,"offset":0,"flag":false})", "missing field `name`"},
      {R"({"size":1,"offset":0,"name":null,"flag":false})", "field `name`: expected a string, found null"},
      {R"({"size":12.0,"offset":0,"name":"","flag":false})", "field `size`: expected an integer, found 12.0"},
      {R"({"size":1e3,"offset":0,"name":"","flag":false})", "field `size`: expected an integer, found 1e3"},
      {R"({"size":18446744073709551616,"offset":0,"name":"","flag":false})",
       "field `size`: expected an integer, found 18446744073709551616"},
      {R"({"size":-1,"offset":0,"name":"","flag":false})",
       "field `size`: integer -1 out of range (0 to 18446744073709551615)"},
      {R"({"size":"1","offset":0,"name":"","flag":false})", "field `size`: expected an integer, found a string"},
      {R"({"size":1,"offset":2147483648,"name":"","flag":false})",
       "field `offset`: integer 2147483648 out of range (-2147483648 to 2147483647)"},
      {R"({"size":1,"offset":-2147483649,"name":"","flag":false})",
       "field `offset`: integer -2147483649 out of range (-2147483648 to 2147483647)"},
      {R"({"size":1,"offset":0,"name":"","flag":1})", "field `flag`: expected a boolean, found 1"},
      {R"({"size":1,"offset":0,"name":"","flag":true,"tags":["a",2]})",
       "field `tags`: element 1: expected a string, found 2"},
      {R"({"size":1,"offset":0,"name":"","flag":true,"tags":{}})", "field `tags`: expected an array, found an object"},
      {R"("text")", "expected an object or an array, found a string"},
      // The array form: declared order, every field present unless a short length is allowed.
      {R"([1,0,""])", "missing field `flag`"},
      {R"([1,0,"",true,null])", "missing field `tags`"},
      {R"([1,0,"",true,null,[],7])", "array of 7 elements, expected 6"},
      {R"([1,0,null,true])", "field `name`: expected a string, found null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sample_error(c.text), c.error);
  }
}

TEST(JsonRecord, ArrayForm) {
  // All six elements are present; the null in fifth place is the empty note.
  Result<Sample> full = read_sample(parse_ok(R"([5,-1,"n",true,null,["t"]])"));
  ASSERT_TRUE(full.ok()) << full.error();
  EXPECT_EQ(full->size, 5u);
  EXPECT_EQ(full->tags, std::vector<std::string>{"t"});
  // Four elements is the permitted short length, so the missing note is left empty.
  Result<Sample> cut = read_sample(parse_ok(R"([5,-1,"n",true])"));
  ASSERT_TRUE(cut.ok()) << cut.error();
  EXPECT_EQ(cut->note, std::nullopt);
}

TEST(JsonRecord, IntegerWidths) {
  // The limits of the target type apply, not those of the parsed value: 255 fits in eight unsigned
  // bits and 256 is refused with the range in the message.
  std::uint8_t u8 = 0;
  EXPECT_TRUE(read_json(parse_ok("255"), u8).ok());
  EXPECT_EQ(u8, 255);
  EXPECT_EQ(read_json(parse_ok("256"), u8).error(), "integer 256 out of range (0 to 255)");
  std::int8_t i8 = 0;
  EXPECT_TRUE(read_json(parse_ok("-128"), i8).ok());
  EXPECT_EQ(i8, -128);
  EXPECT_FALSE(read_json(parse_ok("-129"), i8).ok());
  std::int64_t i64 = 0;
  EXPECT_TRUE(read_json(parse_ok("9223372036854775807"), i64).ok());
  // One above the signed maximum still parses as an unsigned integer, so the error is about range
  // and not about the form of the number.
  EXPECT_EQ(read_json(parse_ok("9223372036854775808"), i64).error(),
            "integer 9223372036854775808 out of range (-9223372036854775808 to 9223372036854775807)");
  std::uint32_t u32 = 0;
  EXPECT_FALSE(read_json(parse_ok("4294967296"), u32).ok());
  EXPECT_EQ(u32, 0u);  // a refused value leaves the target alone
}

TEST(JsonRecord, MapsLetTheLaterKeyWin) {
  std::map<std::string, std::uint64_t> map;
  const auto read_number = [](const JsonValue& v, std::uint64_t& n) { return read_json(v, n); };
  // Unlike a record, a map accepts a repeated key: "b" is 1 first and ends as 3.
  ASSERT_TRUE(read_json_map(parse_ok(R"({"b":1,"a":2,"b":3})"), map, read_number).ok());
  EXPECT_EQ(map, (std::map<std::string, std::uint64_t>{{"a", 2}, {"b", 3}}));
  // An error inside a map names the entry by its key. The content of the map after a failure is
  // not checked here.
  Result<void> bad = read_json_map(parse_ok(R"({"a":1,"b":"x"})"), map, read_number);
  EXPECT_EQ(bad.error(), "entry `b`: expected an integer, found a string");
  // Maps have no array form, so even an empty array is refused.
  EXPECT_EQ(read_json_map(parse_ok("[]"), map, read_number).error(), "expected an object, found an array");
}

// --- writing --------------------------------------------------------------------------------

TEST(JsonWrite, StringEscaping) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"quote \" and \\ back", R"("quote \" and \\ back")"},
      {"/slash/", R"("/slash/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x0b\x1b", R"("\u000b\u001b")"},
      {"\x7f", "\"\x7f\""},
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE2\x80\xA8",
       "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE2\x80\xA8\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string out;
    ASSERT_TRUE(append_json_string(out, c.text));
    EXPECT_EQ(out, c.json);
    EXPECT_EQ(parse_ok(out).as_string(), c.text);  // and it reads back
  }
  // A refused text must leave the output as it was, without an opening quote or the valid part
  // before the bad byte.
  std::string out = "x";
  EXPECT_FALSE(append_json_string(out, "bad \xFF"));
  EXPECT_EQ(out, "x");
}

// Shared by both format tests, so they differ in white space alone. Inside an object each value
// needs a key call first; commas and line breaks are left to the writer. The empty containers
// appear both as list elements and as a member, since they are laid out differently from filled
// ones.
void write_sample(JsonWriter& writer) {
  writer.begin_object();
  writer.key("name");
  writer.string("a");
  writer.key("list");
  writer.begin_array();
  writer.integer(-1);
  writer.unsigned_integer(18446744073709551615u);
  writer.boolean(true);
  writer.null();
  writer.begin_object();
  writer.end_object();
  writer.begin_array();
  writer.end_array();
  writer.end_array();
  writer.key("empty");
  writer.begin_object();
  writer.end_object();
  writer.key("nested");
  writer.begin_object();
  writer.key("k");
  writer.boolean(false);
  writer.end_object();
  writer.end_object();
}

// Finishing takes the writer as an rvalue, so the writer is used up and its text or error is
// fetched once.
std::string written(JsonFormat format) {
  JsonWriter writer(format);
  write_sample(writer);
  Result<std::string> text = std::move(writer).finish();
  EXPECT_TRUE(text.ok());
  return text ? *text : std::string();
}

TEST(JsonWrite, CompactBytes) {
  // The compact form has no white space at all, and the largest unsigned integer is written with
  // all its digits.
  EXPECT_EQ(written(JsonFormat::compact()),
            R"({"name":"a","list":[-1,18446744073709551615,true,null,{},[]],"empty":{},"nested":{"k":false}})");
}

TEST(JsonWrite, PrettyBytes) {
  // Empty containers stay on one line as {} and [], and no line break follows the last brace.
  EXPECT_EQ(written(JsonFormat::pretty_with(2, "\n")),
            "{\n"
            "  \"name\": \"a\",\n"
            "  \"list\": [\n"
            "    -1,\n"
            "    18446744073709551615,\n"
            "    true,\n"
            "    null,\n"
            "    {},\n"
            "    []\n"
            "  ],\n"
            "  \"empty\": {},\n"
            "  \"nested\": {\n"
            "    \"k\": false\n"
            "  }\n"
            "}");
  // The indent width and line ending come from the format: four spaces per level give eight inside
  // the list, and each break is the two-byte \r\n.
  EXPECT_EQ(written(JsonFormat::pretty_with(4, "\r\n")),
            "{\r\n"
            "    \"name\": \"a\",\r\n"
            "    \"list\": [\r\n"
            "        -1,\r\n"
            "        18446744073709551615,\r\n"
            "        true,\r\n"
            "        null,\r\n"
            "        {},\r\n"
            "        []\r\n"
            "    ],\r\n"
            "    \"empty\": {},\r\n"
            "    \"nested\": {\r\n"
            "        \"k\": false\r\n"
            "    }\r\n"
            "}");
}

TEST(JsonWrite, TopLevelValuesAndEmptyContainers) {
  // At the top level both formats must give the same bytes, because nothing is nested that would
  // call for a line break.
  for (const JsonFormat format : {JsonFormat::compact(), JsonFormat::pretty_with(2, "\n")}) {
    JsonWriter object(format);
    object.begin_object();
    object.end_object();
    EXPECT_EQ(std::move(object).finish().value(), "{}");
    JsonWriter array(format);
    array.begin_array();
    array.end_array();
    EXPECT_EQ(std::move(array).finish().value(), "[]");
    JsonWriter text(format);
    text.string("x");
    EXPECT_EQ(std::move(text).finish().value(), "\"x\"");
  }
}

TEST(JsonWrite, InvalidUtf8FailsTheDocument) {
  // The bad string does not stop the calls that follow: the writer remembers the failure, and
  // finishing returns the error instead of a partial document.
  JsonWriter value_writer;
  value_writer.begin_array();
  value_writer.string("\xC3");
  value_writer.end_array();
  EXPECT_FALSE(value_writer.ok());
  EXPECT_EQ(std::move(value_writer).finish().error(), "text is not valid UTF-8");

  // A key is held to the same rule as a value, and writing its value afterwards does not clear the
  // failure.
  JsonWriter key_writer;
  key_writer.begin_object();
  key_writer.key("\xFF");
  key_writer.null();
  key_writer.end_object();
  EXPECT_FALSE(std::move(key_writer).finish().ok());
}

}  // namespace
}  // namespace tolvane::model
