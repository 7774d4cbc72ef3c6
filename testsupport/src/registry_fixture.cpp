/*
 * Builds a registry tree in memory for tests and serves it through the platform's registry
 * interface. The adding methods turn a hive, path and view into stored path components, then
 * change the tree under the state's mutex and return the fixture for chaining. Opening a key hands
 * the same shared state to a tree registry, while saving writes the tree to a file.
 */
#include "testsupport/registry_fixture.h"

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "registry_tree.h"

namespace tolvane::testsupport {

// The fixture keeps its tree in memory.
struct RegistryFixture::State final : platform::TreeStore {
  std::mutex mutex;
  platform::RegistryTree tree;

  // The flag is ignored. `change` runs with the mutex held, so it must not call back into the
  // fixture, which would lock it again. An error is passed on, but edits made before it stay in
  // the tree.
  Result<void> with_tree(bool, const std::function<Result<void>(platform::RegistryTree&)>& change) override {
    std::lock_guard lock(mutex);
    return change(tree);
  }
};

RegistryFixture::RegistryFixture() : state_(std::make_shared<State>()) {}
RegistryFixture::~RegistryFixture() = default;

namespace {

// Fixture paths come from test code: a malformed one is a mistake in the test, not a case to
// handle quietly.
std::vector<std::string> fixture_path(platform::Hive hive, std::string_view path, platform::RegistryView view) {
  auto components = platform::stored_key_path(hive, path, view);
  if (!components) throw std::invalid_argument("RegistryFixture: " + components.error() + ": " + std::string(path));
  return std::move(*components);
}

}  // namespace

RegistryFixture& RegistryFixture::add_key(platform::Hive hive, std::string_view path, platform::RegistryView view) {
  // Resolved before locking, so a malformed path throws with the tree untouched.
  auto components = fixture_path(hive, path, view);
  std::lock_guard lock(state_->mutex);
  platform::make_node(state_->tree.root(hive), components);
  return *this;
}

RegistryFixture& RegistryFixture::set(platform::Hive hive, std::string_view path, std::string_view name,
                                      platform::RegistryValue value, platform::RegistryView view) {
  auto components = fixture_path(hive, path, view);
  std::lock_guard lock(state_->mutex);
  platform::make_node(state_->tree.root(hive), components).set_value(name, std::move(value));
  return *this;
}

RegistryFixture& RegistryFixture::add_unreadable_subkey(platform::Hive hive, std::string_view path,
                                                        platform::RegistryView view) {
  auto components = fixture_path(hive, path, view);
  std::lock_guard lock(state_->mutex);
  // Raises a count on the node instead of adding a child: two calls for one path leave it two
  // higher.
  ++platform::make_node(state_->tree.root(hive), components).unreadable_subkeys;
  return *this;
}

Result<void> RegistryFixture::save_file(const std::filesystem::path& file) const {
  std::lock_guard lock(state_->mutex);
  return platform::write_registry_file(file, state_->tree);
}

Result<std::unique_ptr<platform::RegistryKey>> RegistryFixture::open_key(platform::Hive hive, std::string_view path,
                                                                         platform::RegistryView view) const {
  // The registry object is a temporary; it shares ownership of the state with the fixture.
  return platform::make_tree_registry(state_)->open_key(hive, path, view);
}

Result<std::unique_ptr<platform::RegistryKey>> RegistryFixture::create_user_key(std::string_view path) {
  return platform::make_tree_registry(state_)->create_user_key(path);
}

}  // namespace tolvane::testsupport
