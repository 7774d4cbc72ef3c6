/*
 * Lets tests put chosen channel data into native objects by forwarding to the library's testing
 * accessor, which takes over the moved arguments.
 */
#include "testsupport/channel_snapshots.h"

#include <utility>

#include "kes_channel/kes_channel_testing.h"

namespace tolvane::testsupport {

void replace_channel_snapshots(native::KesChannel& channel, std::vector<native::ChannelSnapshot> snapshots) {
  native::testing::ChannelAccess::replace_snapshots(channel, std::move(snapshots));
}

void store_ostrel_channel(native::OstrelChannelState& slot, std::optional<feed::OstrelChannel> channel) {
  // The optional is forwarded as it is, even when empty.
  native::testing::ChannelAccess::store(slot, std::move(channel));
}

}  // namespace tolvane::testsupport
