#pragma once
// The failure kind of every feed operation and its words in English and Arabic.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tolvane::feed {

// One byte. Values 0 to 3 double as the untrusted states of a signed document. APIs say "no
// failure" with an empty optional; records that hold the byte form use kNoFeedErrorByte.
enum class FeedError : std::uint8_t {
  Unsigned = 0,
  SignatureInvalid = 1,
  Expired = 2,
  FutureDated = 3,
  TooLarge = 4,
  Unreadable = 5,
  UnsupportedFormat = 6,
  InvalidRelease = 7,
  InvalidUrl = 8,
  ManifestMismatch = 9,
  SizeMismatch = 10,
  IntegrityFailed = 11,
  VerificationUnreadable = 12,
};

inline constexpr int kFeedErrorCount = 13;
inline constexpr std::uint8_t kNoFeedErrorByte = 255;

// The byte form: the value of the error, or kNoFeedErrorByte for none.
std::uint8_t feed_error_byte(std::optional<FeedError> error);
// Back from the byte form; a byte that is neither a value nor kNoFeedErrorByte is an error.
Result<std::optional<FeedError>> feed_error_from_byte(std::uint8_t byte);

// The Arabic message when the code's first two bytes are "ar" (byte-wise, case-sensitive: "ar",
// "ar-EG", "ar_SA"), the English message for every other code.
std::string_view feed_error_message(FeedError error, std::string_view language_code);

// "{English} / {Arabic}": how the backend shows a feed failure to every user.
std::string bilingual_text(FeedError error);

}  // namespace tolvane::feed
