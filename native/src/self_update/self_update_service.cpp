/*
 * Puts the free self-update functions behind the SelfUpdateService interface; the adapter holds no
 * state and only forwards calls.
 */
#include "native/self_update/self_update_service.h"

#include <utility>

#include "native/self_update/self_update.h"

namespace tolvane::native {

namespace {

class LauncherSelfUpdate final : public SelfUpdateService {
 public:
  void run(LauncherUpdateJob job) override { self_update_job(std::move(job)); }
  // Without the native:: qualifier the name would find this method itself and recurse without end.
  std::optional<model::SemVer> current_version() override { return native::current_version(); }
  bool recently_attempted(const std::filesystem::path& data_dir, const model::Release& release) override {
    return self_update_recently_attempted(data_dir, release);
  }
};

}  // namespace

std::shared_ptr<SelfUpdateService> launcher_self_update() { return std::make_shared<LauncherSelfUpdate>(); }

}  // namespace tolvane::native
