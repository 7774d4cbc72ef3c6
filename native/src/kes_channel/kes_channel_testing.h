#pragma once
// What tests reach inside the channel objects; testsupport/channel_snapshots.h offers it to them.

#include <optional>
#include <vector>

#include "feed/pendry_catalog.h"
#include "native/kes_channel/kes_channel.h"
#include "native/kes_channel/ostrel_channel.h"

namespace tolvane::native::testing {

struct ChannelAccess {
  // Replaces the whole snapshot list, as a refresh that ended would.
  static void replace_snapshots(KesChannel& channel, std::vector<ChannelSnapshot> snapshots);
  // Puts a channel into the slot, or empties it.
  static void store(OstrelChannelState& slot, std::optional<feed::OstrelChannel> channel);
};

}  // namespace tolvane::native::testing
