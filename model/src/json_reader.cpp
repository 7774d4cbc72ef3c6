#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "json_prescan.h"
#include "model/json.h"

namespace tolvane::model {

namespace {

using json_detail::HugeNumber;
using json_detail::Prescan;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A token as the parser shows it in messages: control characters as "<U+001F>".
std::string escaped_token(std::string_view token) {
  std::string shown;
  for (const char c : token) {
    if (static_cast<unsigned char>(c) <= 0x1F) {
      char code[16];
      std::snprintf(code, sizeof code, "<U+%.4X>", static_cast<unsigned>(static_cast<unsigned char>(c)));
      shown += code;
    } else {
      shown += c;
    }
  }
  return shown;
}

// Builds a JsonValue from the parser's events. The parser keeps its own stack, so only the depth
// limit here bounds nesting; containers under construction are reached through `open_`.
class DomBuilder {
 public:
  // `huge`: the numbers of `text` that the parser sees in a finite stand-in, by their index;
  // `parsed`: the text as the parser sees it.
  DomBuilder(const JsonReadOptions& options, std::string_view text, std::string_view parsed,
             const std::vector<HugeNumber>& huge)
      : max_depth_(options.max_depth), skip_member_(options.skip_member), text_(text), parsed_(parsed), huge_(huge) {}

  bool null() { return skipped_scalar() || add(JsonValue()); }
  bool boolean(bool value) { return skipped_scalar() || add(JsonValue(value)); }
  bool number_integer(std::int64_t value) {
    ++numbers_;
    return skipped_scalar() || add(JsonValue(value));
  }
  bool number_unsigned(std::uint64_t value) {
    ++numbers_;
    return skipped_scalar() || add(JsonValue(value));
  }
  bool number_float(double value, const std::string& text) {
    const std::size_t index = numbers_++;
    if (next_huge_ < huge_.size() && huge_[next_huge_].index == index) {
      const HugeNumber& huge = huge_[next_huge_++];
      const std::string_view original = text_.substr(huge.offset, huge.length);
      const double infinite = original.front() == '-' ? -HUGE_VAL : HUGE_VAL;
      return skipped_scalar() || add(JsonValue(JsonNumber{std::string(original), infinite}));
    }
    return skipped_scalar() || add(JsonValue(JsonNumber{text, value}));
  }
  bool string(std::string& value) { return skipped_scalar() || add(JsonValue(std::move(value))); }
  bool binary(nlohmann::json::binary_t&) { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) { return skipped_open() || open(JsonValue(JsonObject())); }
  bool key(std::string& key) {
    if (skipped_depth_ > 0) return true;
    if (skip_member_ && skip_member_(open_.size(), key)) {
      skip_next_ = true;
      return true;
    }
    open_.back()->members().push_back(JsonMember{std::move(key), JsonValue()});
    return true;
  }
  bool end_object() {
    if (skipped_depth_ > 0) {
      --skipped_depth_;
    } else {
      open_.pop_back();
    }
    return true;
  }
  bool start_array(std::size_t) { return skipped_open() || open(JsonValue(JsonArray())); }
  bool end_array() { return end_object(); }

  bool parse_error(std::size_t position, const std::string& last_token, const nlohmann::detail::exception& error) {
    // what() reads "[json.exception.parse_error.101] parse error at line 1, column 2: …".
    std::string text = error.what();
    if (const auto close = text.find("] "); text.rfind("[json.exception.", 0) == 0 && close != std::string::npos) {
      text.erase(0, close + 2);
    }
    if (!huge_.empty()) text = with_original_token(std::move(text), position, last_token);
    return fail("malformed JSON: " + text);
  }
  JsonValue& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  bool fail(std::string text) {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }

  // The message with its "last read" token as the document has it, not as the stand-ins of huge
  // numbers made it: the token is the run of bytes that ends where the parser stopped.
  std::string with_original_token(std::string text, std::size_t position, const std::string& token) const {
    position = std::min(position, parsed_.size());
    for (std::size_t length = 0; length <= position; ++length) {
      if (escaped_token(parsed_.substr(position - length, length)) != token) continue;
      const std::string original = escaped_token(text_.substr(position - length, length));
      const std::string quoted = "last read: '" + token + "'";
      if (const std::size_t at = text.find(quoted); at != std::string::npos) {
        text.replace(at, quoted.size(), "last read: '" + original + "'");
      }
      break;
    }
    return text;
  }

  // Places a value in the innermost open container (or as the document) and returns where it lives.
  JsonValue* place(JsonValue value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    JsonValue& parent = *open_.back();
    if (parent.type() == JsonType::Array) {
      parent.items().push_back(std::move(value));
      return &parent.items().back();
    }
    JsonValue& slot = parent.members().back().value;
    slot = std::move(value);
    return &slot;
  }

  bool add(JsonValue value) {
    place(std::move(value));
    return true;
  }

  // A scalar inside a skipped value, or a skipped value that is a scalar.
  bool skipped_scalar() {
    if (skipped_depth_ > 0) return true;
    if (!skip_next_) return false;
    skip_next_ = false;
    return true;
  }

  // A container inside a skipped value, or the one that starts it; only counted, never built.
  bool skipped_open() {
    if (skipped_depth_ == 0 && !skip_next_) return false;
    skip_next_ = false;
    ++skipped_depth_;
    return true;
  }

  bool open(JsonValue container) {
    if (open_.size() >= max_depth_) {
      return fail("JSON nested deeper than " + std::to_string(max_depth_) + " levels");
    }
    // Only the innermost open container grows, so pointers to the outer ones stay valid.
    open_.push_back(place(std::move(container)));
    return true;
  }

  std::size_t max_depth_;
  const std::function<bool(std::size_t, std::string_view)>& skip_member_;
  std::string_view text_;
  std::string_view parsed_;
  const std::vector<HugeNumber>& huge_;
  std::size_t next_huge_ = 0;
  std::size_t numbers_ = 0;        // number events so far
  bool skip_next_ = false;         // the next value belongs to a skipped member
  std::size_t skipped_depth_ = 0;  // open containers of the skipped value being read
  JsonValue root_;
  std::vector<JsonValue*> open_;
  std::string error_;
};

}  // namespace

Result<JsonValue> parse_json(std::string_view text, const JsonReadOptions& options) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    if (!options.allow_bom) return make_error("malformed JSON: byte-order mark before the document");
    text.remove_prefix(kByteOrderMark.size());
    // The parser would skip a second mark without a word.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      return make_error("malformed JSON: byte-order mark before the document");
    }
  }
  // The parser's lexer takes a NUL for the end of the input, so trailing bytes after one would
  // pass unseen; and it refuses well-formed numbers beyond a double's range.
  const Prescan found = json_detail::prescan(text);
  if (found.nul) return make_error("malformed JSON: NUL byte at " + json_detail::position_text(text, *found.nul));
  std::string finite;
  std::string_view parsed_text = text;
  if (!found.huge.empty()) {
    finite = json_detail::with_finite_numbers(text, found.huge);
    parsed_text = finite;
  }
  DomBuilder builder(options, text, parsed_text, found.huge);
  const bool parsed = nlohmann::json::sax_parse(parsed_text.begin(), parsed_text.end(), &builder,
                                                nlohmann::json::input_format_t::json, /*strict=*/true,
                                                /*ignore_comments=*/false);
  if (!parsed) {
    return make_error(builder.error().empty() ? std::string("malformed JSON") : builder.error());
  }
  return std::move(builder.root());
}

}  // namespace tolvane::model
