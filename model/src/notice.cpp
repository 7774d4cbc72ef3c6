/*
 * Turns a raw notice into a trimmed and shortened one, and drops it when both title and body are
 * blank.
 */
#include "model/notice.h"

#include <utility>

#include "base/trim.h"
#include "base/utf8.h"
#include "model/shorten.h"
#include "model/version.h"

namespace tolvane::model {
namespace {

constexpr std::size_t kTitleLimit = 200;
constexpr std::size_t kBodyLimit = 4000;
constexpr std::size_t kLinkLimit = 2000;

bool is_usable_link(std::string_view link) {
  return (link.starts_with("https://") || link.starts_with("http://")) && link.size() <= kLinkLimit &&
         find_unicode_whitespace(link) == std::string_view::npos;
}

}  // namespace

std::optional<Notice> notice_from_raw(RawNotice raw, std::string_view kind) {
  // Both are views, so the texts in `raw` must stay unchanged until they are copied below.
  const std::string_view title = trim_unicode_whitespace(raw.title);
  const std::string_view body = trim_unicode_whitespace(raw.body);
  if (title.empty() && body.empty()) return std::nullopt;

  Notice notice;
  // The id uses the title before shortening; without a time it reads "kind::title".
  notice.id.append(kind).append(":").append(raw.created_at.value_or("")).append(":").append(title);
  notice.title = shorten_text(title, kTitleLimit);
  notice.body = shorten_text(body, kBodyLimit);
  // An unusable link is left out and the notice is kept.
  if (raw.maybe_web_link && is_usable_link(*raw.maybe_web_link)) {
    notice.link = std::move(raw.maybe_web_link);
  }
  if (raw.created_at) notice.created_at = parse_rfc3339(*raw.created_at);
  return notice;
}

}  // namespace tolvane::model
