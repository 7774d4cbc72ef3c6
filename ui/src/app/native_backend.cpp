/*
 * Passes each call of the window's backend interface on to the engine it owns, changing only the
 * type of the clock reading.
 */
#include "ui/app/native_backend.h"

#include <limits>
#include <utility>

namespace tolvane::ui {

NativeBackend::NativeBackend(std::unique_ptr<native::Backend> engine) : engine_(std::move(engine)) {}

void NativeBackend::submit(native::BackendRequest request) { engine_->submit(std::move(request)); }

std::vector<native::BackendEvent> NativeBackend::take_events() { return engine_->take_events(); }

native::HostFacts NativeBackend::reveal_label() const { return engine_->reveal_label(); }

std::pair<std::uint8_t, std::uint8_t> NativeBackend::target_platform() const { return engine_->target_platform(); }

std::int64_t NativeBackend::unix_now() const {
  // The engine's clock is unsigned. A reading above the largest signed value is held at that
  // value, since a plain cast would turn it negative and put the time before 1970.
  const std::uint64_t now = engine_->unix_now();
  constexpr auto kLatest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(now > kLatest ? kLatest : now);
}

}  // namespace tolvane::ui
