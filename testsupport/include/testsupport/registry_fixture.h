#pragma once
// An in-memory registry for tests, built from code.

#include <filesystem>
#include <memory>
#include <string_view>

#include "base/result.h"
#include "platform/registry.h"

namespace tolvane::testsupport {

// An in-memory registry built from code, for tests: both hives are writable through set(), and
// a malformed path given to add_key, set or add_unreadable_subkey throws std::invalid_argument
// (a mistake in the test). Through the Registry interface it behaves as the other registries.
class RegistryFixture final : public platform::Registry {
 public:
  RegistryFixture();
  ~RegistryFixture() override;
  RegistryFixture(const RegistryFixture&) = delete;
  RegistryFixture& operator=(const RegistryFixture&) = delete;

  // Creates hive\path (and its parents) in `view`.
  RegistryFixture& add_key(platform::Hive hive, std::string_view path,
                           platform::RegistryView view = platform::RegistryView::Default);
  // Creates the key when needed and sets one value, replacing an earlier one of the same name.
  RegistryFixture& set(platform::Hive hive, std::string_view path, std::string_view name, platform::RegistryValue value,
                       platform::RegistryView view = platform::RegistryView::Default);
  // Makes subkey enumeration of hive\path report one more unreadable entry.
  RegistryFixture& add_unreadable_subkey(platform::Hive hive, std::string_view path,
                                         platform::RegistryView view = platform::RegistryView::Default);

  // Writes the content in the stand-in's file format, e.g. to seed open_file_registry().
  Result<void> save_file(const std::filesystem::path& file) const;

  Result<std::unique_ptr<platform::RegistryKey>> open_key(
      platform::Hive hive, std::string_view path,
      platform::RegistryView view = platform::RegistryView::Default) const override;
  Result<std::unique_ptr<platform::RegistryKey>> create_user_key(std::string_view path) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tolvane::testsupport
