#pragma once
// The engine's channels filled by tests without a refresh: the signed channel's snapshots and the
// Ostrel slot.

#include <optional>
#include <vector>

#include "feed/pendry_catalog.h"
#include "native/kes_channel/kes_channel.h"
#include "native/kes_channel/ostrel_channel.h"

namespace tolvane::testsupport {

// Replaces every snapshot of `channel`.
void replace_channel_snapshots(native::KesChannel& channel, std::vector<native::ChannelSnapshot> snapshots);

// Puts `channel` into the Ostrel slot; none empties it.
void store_ostrel_channel(native::OstrelChannelState& slot, std::optional<feed::OstrelChannel> channel);

}  // namespace tolvane::testsupport
