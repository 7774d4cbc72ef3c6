/*
 * Supplies the pictures of one app's page, from a cache on disk where it can and over HTTPS
 * otherwise. The job walks the pictures in order and pushes one event for each, holding either the
 * bytes or an error. A fetched picture is checked and written to the cache before its bytes travel
 * on, so a later job can find it there without a request.
 */
#include "native/screenshots/screenshots.h"

#include <fstream>
#include <iterator>

#include "model/profile_lookup.h"
#include "native/http/http.h"
#include "native/log_targets.h"
#include "native/store/store.h"
#include "platform/log.h"
#include "platform/path_text.h"

namespace tolvane::native {
namespace {

constexpr std::string_view kLogTarget = log_targets::kScreenshots;

// The check looks at the opening marker only, enough to keep an HTML error page out of the cache.
bool is_jpeg(std::string_view bytes) { return bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF"; }

}  // namespace

ScreenshotFetch fetch_screenshot(const HttpAgent& agent, std::string_view url,
                                 const std::filesystem::path& cache_file) {
  Result<std::optional<std::string>> body = get_bounded(agent, url, kMaxScreenshotBytes);
  if (!body) return RequestFailed{body.error()};
  if (!*body) return PictureMissing{"this picture isn't published"};
  if (!is_jpeg(**body)) return PictureMissing{"the answer isn't a JPEG picture"};
  // A failed write costs only the cache entry: the bytes are still returned.
  if (Result<void> written = write_atomic(cache_file, **body); !written) {
    platform::log(platform::LogLevel::Warn, kLogTarget,
                  "couldn't keep " + platform::path_text(cache_file) + ": " + written.error());
  }
  return Fetched{std::move(**body)};
}

void screenshot_job(const ScreenshotJob& job) {
  const std::string& app_id = job.details.id;
  std::optional<std::string> remembered;
  for (const model::ProfilePicture& picture : job.details.pictures) {
    const std::filesystem::path file = screenshot_cache_file(job.cache_dir, app_id, picture.name);
    if (std::optional<std::string> cached = read_cached_screenshot(file)) {
      push_screenshot_event(*job.events, app_id, picture.name, std::move(*cached));
      continue;
    }
    // Only a failed request is remembered. If the first of three pictures fails that way and the
    // second is cached, the second is still shown and the third gets the first one's error with no
    // new request.
    if (remembered) {
      push_screenshot_event(*job.events, app_id, picture.name, make_error(*remembered));
      continue;
    }
    ScreenshotFetch fetch = PictureMissing{"this page has no such picture"};
    if (!job.agent) {
      fetch = RequestFailed{"HTTPS isn't available"};
    } else if (std::optional<std::string> url = model::screenshot_url(*job.profile, job.details, picture.name)) {
      fetch = fetch_screenshot(*job.agent, *url, file);
    }
    if (auto* fetched = std::get_if<Fetched>(&fetch)) {
      push_screenshot_event(*job.events, app_id, picture.name, std::move(fetched->bytes));
      continue;
    }
    const bool request_failed = std::holds_alternative<RequestFailed>(fetch);
    std::string error = request_failed ? std::get<RequestFailed>(fetch).error : std::get<PictureMissing>(fetch).error;
    platform::log(platform::LogLevel::Warn, kLogTarget,
                  "picture " + app_id + "/" + picture.name + " unavailable: " + error);
    // The copy comes first, since the push below moves the text out.
    if (request_failed) remembered = error;
    push_screenshot_event(*job.events, app_id, picture.name, make_error(std::move(error)));
  }
}

}  // namespace tolvane::native
