#include "platform/environment.h"
#include "platform/known_folders.h"
#include "platform/login_item.h"

namespace tolvane::platform {

namespace {

// A store that fails every change: the autostart folder cannot be found.
class MissingLoginItem final : public LoginItemStore {
 public:
  explicit MissingLoginItem(std::string error) : error_(std::move(error)) {}
  bool present() const override { return false; }
  Result<void> write(const std::filesystem::path&) override { return make_error(error_); }
  Result<void> remove() override { return make_error(error_); }

 private:
  std::string error_;
};

}  // namespace

std::unique_ptr<LoginItemStore> system_login_item() {
  Result<std::filesystem::path> config = roaming_app_data_folder();
  if (!config) return std::make_unique<MissingLoginItem>(config.error());
  return xdg_login_item(*config / "autostart");
}

Result<std::filesystem::path> login_item_program() {
  Result<std::filesystem::path> executable = executable_path();
  if (!executable) return executable;
  // Run from an AppImage, the executable lies in a mount that is gone after log-out.
  if (std::optional<std::filesystem::path> image =
          appimage_program(environment_variable("APPIMAGE"), environment_variable("APPDIR"), *executable)) {
    return *image;
  }
  return executable;
}

}  // namespace tolvane::platform
