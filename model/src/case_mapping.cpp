#include "model/case_mapping.h"

#include <unicode/ustring.h>

#include <cstdint>
#include <limits>

namespace tolvane::model {
namespace {

constexpr UChar32 kReplacementCharacter = 0xFFFD;
// The root locale: no language's special rules (Turkish dotless i and the like), only Unicode's
// default mapping, whatever the process locale is.
constexpr const char* kRootLocale = "";

// Runs one ICU conversion that reports its needed length first: `convert(buffer, capacity,
// status)` is called with no buffer, then again with one of the reported size.
template <typename Char, typename Convert>
bool run_sized(std::basic_string<Char>& out, Convert convert) {
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t needed = convert(nullptr, 0, status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  out.resize(static_cast<std::size_t>(needed));
  status = U_ZERO_ERROR;
  convert(out.data(), needed, status);
  return U_SUCCESS(status);
}

}  // namespace

std::string lower_case_full(std::string_view text) {
  if (text.empty()) return {};
  // Lower-casing can make a text longer: stay well inside ICU's 32-bit lengths.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4)) {
    return std::string(text);
  }
  const auto length = static_cast<std::int32_t>(text.size());

  std::u16string wide;
  const bool decoded = run_sized(wide, [&](UChar* out, std::int32_t capacity, UErrorCode& status) {
    std::int32_t written = 0;
    u_strFromUTF8WithSub(out, capacity, &written, text.data(), length, kReplacementCharacter, nullptr, &status);
    return written;
  });
  if (!decoded) return std::string(text);

  std::u16string lowered;
  const auto wide_length = static_cast<std::int32_t>(wide.size());
  const bool mapped = run_sized(lowered, [&](UChar* out, std::int32_t capacity, UErrorCode& status) {
    return u_strToLower(out, capacity, wide.data(), wide_length, kRootLocale, &status);
  });
  if (!mapped) return std::string(text);

  std::string result;
  const auto lowered_length = static_cast<std::int32_t>(lowered.size());
  const bool encoded = run_sized(result, [&](char* out, std::int32_t capacity, UErrorCode& status) {
    std::int32_t written = 0;
    u_strToUTF8(out, capacity, &written, lowered.data(), lowered_length, &status);
    return written;
  });
  return encoded ? result : std::string(text);
}

}  // namespace tolvane::model
