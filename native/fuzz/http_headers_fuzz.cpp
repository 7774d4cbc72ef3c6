// Feeds arbitrary bytes to the readers of HTTP answer headers: the header integers of
// "retry-after" and "x-ratelimit-reset", lengths, "content-range", and the rate-limit verdict
// over a whole header list (one "name: value" a line; the first line's first bytes pick the status).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "native/http/http.h"
#include "native/http/http_client.h"

namespace {

using namespace tolvane::native;

// A fixed clock makes the rate-limit verdict depend on the input alone, so a failing input fails
// again on replay.
constexpr std::int64_t kNow = 1'700'000'000;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_value(std::string_view value) {
  if (const std::optional<std::int64_t> number = parse_header_integer(value)) {
    // Values are compared, not spellings, so the reader may accept a text that differs from what
    // std::to_string writes.
    require(parse_header_integer(std::to_string(*number)) == number);
  }
  if (const std::optional<std::uint64_t> length = parse_header_unsigned(value)) {
    require(parse_header_unsigned(std::to_string(*length)) == length);
  }
  if (const std::optional<ContentRange> range = parse_content_range(value)) {
    const std::string total = range->total ? std::to_string(*range->total) : "*";
    // The end is written as 0 because only start and total are compared: start 5 with total 20
    // becomes "bytes 5-0/20", which the reader must accept although the end lies below the start.
    const std::optional<ContentRange> again =
        parse_content_range("bytes " + std::to_string(range->start) + "-0/" + total);
    require(again && again->start == range->start && again->total == range->total);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_value(text);

  HeaderList headers;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    // Drops the line and its line feed. The last line may have none, so the cap keeps end + 1 from
    // passing the end: with 3 characters left, end is 3 and 3 are removed, not 4.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    headers.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 1)));
    check_value(line.substr(colon + 1));
  }
  // An even first byte picks 429; an odd one, or empty input, picks 403. Only 403 may end in Error
  // below; 429 must count as rate limited.
  const long status = size > 0 && data[0] % 2 == 0 ? 429 : 403;
  const GitHubAnswer answer = read_rate_limit(status, headers, kNow);
  if (!std::holds_alternative<GitHubAnswer::RateLimited>(answer.value)) {
    require(status == 403 && std::holds_alternative<GitHubAnswer::Error>(answer.value));
  }
  for (const auto& [name, value] : headers) {
    if (const std::optional<std::string_view> found = header_value(headers, name)) {
      // Bytes from 0x80 up fail whether char is signed (negative) or unsigned (above 0x7E).
      for (const char c : *found) require(c == '\t' || (c >= 0x20 && c <= 0x7E));
    }
  }
  return 0;
}
