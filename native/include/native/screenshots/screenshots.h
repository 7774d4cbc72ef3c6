#pragma once
// The pictures of an app's details page: fetched once, kept in the screenshot cache, and handed
// to the window as Screenshot events.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/brand_profile.h"
#include "native/http/http_agent.h"
#include "native/runtime/backend_events.h"
#include "native/store/store.h"

namespace tolvane::native {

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
  model::ProfileSnapshot profile;  // the profile `details` was found in
};

// One Screenshot event per picture of the details row, in its order.
void screenshot_job(const ScreenshotJob& job);

// Fetches at most 2 MiB, accepts only a JPEG picture and keeps it in `cache_file`.
ScreenshotFetch fetch_screenshot(const HttpAgent& agent, std::string_view url, const std::filesystem::path& cache_file);

}  // namespace tolvane::native
