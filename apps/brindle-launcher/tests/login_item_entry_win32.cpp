#include "login_item_entry.h"
#include "platform/login_item.h"
#include "platform/registry.h"

namespace tolvane::launcher::testing {

namespace {

void delete_run_value() {
  std::unique_ptr<platform::Registry> registry = platform::open_system_registry();
  if (auto key = registry->create_user_key(platform::kRunKey)) (void)(*key)->delete_value(platform::kRunValueName);
}

}  // namespace

SystemLoginEntry::SystemLoginEntry() { delete_run_value(); }

SystemLoginEntry::~SystemLoginEntry() { delete_run_value(); }

std::optional<std::string> SystemLoginEntry::command() const {
  std::unique_ptr<platform::Registry> registry = platform::open_system_registry();
  auto key = registry->open_key(platform::Hive::CurrentUser, platform::kRunKey);
  if (!key) return std::nullopt;
  auto value = (*key)->read(platform::kRunValueName);
  if (!value) return std::nullopt;
  return platform::value_text(*value);
}

}  // namespace tolvane::launcher::testing
