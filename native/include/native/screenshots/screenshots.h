#pragma once
// The pictures of an app's details page: fetched once, kept in the screenshot cache, and handed
// to the window as Screenshot events.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "native/backend/backend_events.h"
#include "model/brand_profile.h"
#include "native/http/http_agent.h"

namespace tolvane::native {

// The largest picture fetched or read from the cache, in bytes.
inline constexpr std::uint64_t kMaxScreenshotBytes = 2'097'152;

// This picture cannot be had; others may.
struct PictureMissing {
  std::string error;
};
// The request itself failed; the job asks for no further picture of the app.
struct RequestFailed {
  std::string error;
};
struct Fetched {
  std::string bytes;
};
using ScreenshotFetch = std::variant<PictureMissing, RequestFailed, Fetched>;

// What the backend hands the job.
struct ScreenshotJob {
  std::filesystem::path cache_dir;
  std::optional<HttpAgent> agent;  // none when secure connections are unavailable
  EventQueue* events = nullptr;
  model::ProfileDetails details;
};

// The screenshot cache: cache_dir/screenshots, one folder per app id.
std::filesystem::path screenshots_dir(const std::filesystem::path& cache_dir);

// The cache file of a picture: cache_dir/screenshots/{app_id}/{picture}.jpg.
std::filesystem::path screenshot_cache_file(const std::filesystem::path& cache_dir, std::string_view app_id,
                                            std::string_view picture);

// One Screenshot event per picture of the details row, in its order.
void screenshot_job(const ScreenshotJob& job);

// Fetches at most 2 MiB, accepts only a JPEG picture and keeps it in `cache_file`.
ScreenshotFetch fetch_screenshot(const HttpAgent& agent, std::string_view url, const std::filesystem::path& cache_file);

}  // namespace tolvane::native
