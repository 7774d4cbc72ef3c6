/*
 * Presents one KesChannel through the ChannelService interface. Releases and notices are computed
 * by the channel_builds functions from what the last refresh stored, so a caller refreshes first
 * to get current answers.
 */
#include "native/kes_channel/channel_service.h"

#include <utility>

#include "base/result.h"
#include "feed/machine_profile.h"
#include "native/kes_channel/channel_builds.h"
#include "native/kes_channel/kes_channel.h"

namespace tolvane::native {

namespace {

class SignedChannelService final : public ChannelService {
 public:
  explicit SignedChannelService(KesChannel& channel) : channel_(channel) {}

  void refresh(const HttpAgent& agent, const model::BrandProfile& profile) override {
    channel_.refresh(agent, profile);
  }

  CheckOutcome release(const model::BrandProfile& profile, const model::ProfileApp& app) override {
    return channel_release(channel_, profile, app);
  }

  ChannelFindings builds(std::string_view app_id) override {
    ChannelBuildNotices notices = channel_builds(channel_, app_id);
    return ChannelFindings{std::move(notices.lines), notices.blocked};
  }

  // Describes the machine by the profile the channel probes once and then keeps, so later hardware
  // changes do not show. A failure to write the JSON becomes an empty result and its error text is
  // dropped.
  std::optional<std::string> machine_profile_json() override {
    Result<std::string> json = feed::profile_json(channel_.system_profile());
    if (!json) return std::nullopt;
    return std::move(*json);
  }

 private:
  // Not owned: the channel must outlive this service and the shared pointers to it.
  KesChannel& channel_;
};

}  // namespace

std::shared_ptr<ChannelService> signed_channel_service(KesChannel& channel) {
  return std::make_shared<SignedChannelService>(channel);
}

}  // namespace tolvane::native
