#pragma once
// The in-memory registry tree behind RegistryFixture and the file-kept stand-in, and a Registry
// over any place that keeps such a tree.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace tolvane::platform {

struct RegistryNode {
  std::string name;                                               // as created
  std::vector<std::pair<std::string, RegistryValue>> values;      // in the order they were first set
  std::map<std::string, std::unique_ptr<RegistryNode>> children;  // by folded name, so sorted
  std::size_t unreadable_subkeys = 0;

  RegistryValue* find_value(std::string_view name);
  void set_value(std::string_view name, RegistryValue value);
  bool erase_value(std::string_view name);
  RegistryNode* child(std::string_view name) const;
  RegistryNode& make_child(std::string_view name);
};

struct RegistryTree {
  RegistryNode user;
  RegistryNode machine;
  RegistryNode& root(Hive hive) { return hive == Hive::CurrentUser ? user : machine; }
};

// Names compare without regard to ASCII case, as the Windows registry does.
std::string fold_name(std::string_view name);

// The components of a key path as stored: split at backslashes, the 32-bit view of HKLM\SOFTWARE
// turned into HKLM\SOFTWARE\WOW6432Node. An empty component is an error; "" is the hive itself.
Result<std::vector<std::string>> stored_key_path(Hive hive, std::string_view path, RegistryView view);

RegistryNode* find_node(RegistryNode& root, const std::vector<std::string>& components);
RegistryNode& make_node(RegistryNode& root, const std::vector<std::string>& components);

// Where a tree lives. with_tree runs `change` on the tree under the store's lock; when `write`
// is set and `change` succeeds, the store keeps the changed tree.
class TreeStore {
 public:
  virtual ~TreeStore() = default;
  virtual Result<void> with_tree(bool write, const std::function<Result<void>(RegistryTree&)>& change) = 0;
};

// The stand-in's file format: reading is strict (any fault makes the whole file unreadable);
// writing goes through a temporary sibling that replaces the file in one step.
Result<RegistryTree> read_registry_file(const std::filesystem::path& file);
Result<void> write_registry_file(const std::filesystem::path& file, const RegistryTree& tree);

// A Registry whose keys live in a TreeStore; HKLM is read-only through it.
std::unique_ptr<Registry> make_tree_registry(std::shared_ptr<TreeStore> store);

// A file-kept registry without a file: reads see an empty store, writes fail with `why`.
std::unique_ptr<Registry> open_unavailable_registry(std::string why);

}  // namespace tolvane::platform
