#pragma once
// The maker's signed channel as the backend reaches it: its refresh, each app's release and build
// findings from it, and the machine profile it judges builds against.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/brand_profile.h"
#include "native/http/http_agent.h"
#include "native/runtime/backend_events.h"

namespace tolvane::native {

class KesChannel;

// The requirement findings of the build the signed channel chose for this machine.
struct ChannelFindings {
  std::vector<std::pair<std::string, std::string>> lines;  // English, Arabic
  bool blocked = false;
};

class ChannelService {
 public:
  virtual ~ChannelService() = default;

  // Fetches and checks the channel's index again, for the apps of `profile`, the refreshing job's.
  virtual void refresh(const HttpAgent& agent, const model::BrandProfile& profile) = 0;
  // The latest release of an app of `profile` as the channel lists it.
  virtual CheckOutcome release(const model::BrandProfile& profile, const model::ProfileApp& app) = 0;
  virtual ChannelFindings builds(std::string_view app_id) = 0;
  // The machine profile as compact JSON (probed once per process); none when it cannot be written.
  virtual std::optional<std::string> machine_profile_json() = 0;
};

// The service over `channel`, which must outlive it.
std::shared_ptr<ChannelService> signed_channel_service(KesChannel& channel);

}  // namespace tolvane::native
