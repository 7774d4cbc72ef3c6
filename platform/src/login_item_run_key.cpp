/*
 * Keeps the login item as a text value under the current user's run key, reaching the registry
 * through an interface the caller supplies. The key is opened anew for every operation, so no
 * handle is held between calls.
 */
#include "platform/login_item.h"
#include "platform/path_text.h"

namespace tolvane::platform {

namespace {

class RunKeyLoginItem final : public LoginItemStore {
 public:
  explicit RunKeyLoginItem(std::shared_ptr<Registry> registry) : registry_(std::move(registry)) {}

  // A missing key, a missing value and a value that is not text all count as absent; which program
  // it names is not compared.
  bool present() const override {
    Result<std::unique_ptr<RegistryKey>> key = registry_->open_key(Hive::CurrentUser, kRunKey);
    if (!key) return false;
    Result<RegistryValue> value = (*key)->read(kRunValueName);
    return value && value_text(*value).has_value();
  }

  Result<void> write(const std::filesystem::path& program) override {
    Result<std::unique_ptr<RegistryKey>> key = registry_->create_user_key(kRunKey);
    if (!key) return make_error(key.error());
    return (*key)->write(kRunValueName, RegistryValue::text(run_value_text(program)));
  }

  Result<void> remove() override {
    Result<std::unique_ptr<RegistryKey>> key = registry_->create_user_key(kRunKey);
    if (!key) return make_error(key.error());
    return (*key)->delete_value(kRunValueName);
  }

 private:
  std::shared_ptr<Registry> registry_;
};

}  // namespace

// The quotes keep a path with spaces in one piece: C:\My Apps\t.exe becomes "C:\My Apps\t.exe"
// --hidden.
std::string run_value_text(const std::filesystem::path& program) {
  std::string text = "\"";
  text.append(path_text(program));
  text.append("\" --hidden");
  return text;
}

std::unique_ptr<LoginItemStore> run_key_login_item(std::shared_ptr<Registry> registry) {
  return std::make_unique<RunKeyLoginItem>(std::move(registry));
}

}  // namespace tolvane::platform
