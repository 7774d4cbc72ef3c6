/*
 * Decodes padded base64 strictly, so each byte string has exactly one accepted spelling. A
 * 256-entry table built at compile time turns characters into six-bit values, and one pass over
 * the text packs them into bytes.
 */
#include "feed/base64.h"

#include <array>
#include <cstdint>

namespace tolvane::feed {

namespace {

constexpr std::uint8_t kInvalid = 0xff;

constexpr std::array<std::uint8_t, 256> make_alphabet() {
  std::array<std::uint8_t, 256> values{};
  values.fill(kInvalid);
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return values;
}

constexpr std::array<std::uint8_t, 256> kAlphabetValues = make_alphabet();

}  // namespace

// "TQ==" holds the values 19 and 16, which make the 12 bits 1232; shifting out the lowest 4 gives
// 77, "M". "TR==" leaves a 1 in those 4 bits and is refused. Empty text decodes to an empty
// string.
std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // The length is a nonzero multiple of 4 here, so the second-last character exists.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t data_chars = text.size() - padding;

  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 - padding);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (std::size_t i = 0; i < data_chars; ++i) {
    const std::uint8_t value = kAlphabetValues[static_cast<unsigned char>(text[i])];
    if (value == kInvalid) return std::nullopt;  // also "=" before the final padding
    // Older bits run off the top of the 32-bit value harmlessly, as only the lowest bit_count bits
    // are still unread.
    bits = (bits << 6) | value;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes.push_back(static_cast<char>((bits >> bit_count) & 0xff));
    }
  }
  // Whatever is left carries no data; a canonical encoder writes it as zero bits.
  if ((bits & ((1u << bit_count) - 1)) != 0) return std::nullopt;
  return bytes;
}

}  // namespace tolvane::feed
