/*
 * Implements registry keys on top of a tree of nodes held by a TreeStore. stored_key_path checks a
 * path and splits it into components, and a key object keeps those components instead of a pointer
 * to its node. Its operations go through the store's with_tree, where find_node walks down from
 * the hive's root and a callback works on the node found. Keys share ownership of the store, so
 * they can outlive the registry object that opened them.
 */
#include "registry_tree.h"

#include "base/ascii.h"
#include "platform/utf16.h"

namespace tolvane::platform {
namespace {

constexpr std::string_view kWow64Node = "WOW6432Node";

// `writable` is fixed at creation: keys from open_key are read-only, those from create_user_key
// can be written.
class TreeKey final : public RegistryKey {
 public:
  TreeKey(std::shared_ptr<TreeStore> store, Hive hive, std::vector<std::string> path, bool writable)
      : store_(std::move(store)), hive_(hive), path_(std::move(path)), writable_(writable) {}

  Result<RegistryValue> read(std::string_view name) const override {
    RegistryValue found;
    auto r = visit(false, [&](RegistryNode& node) -> Result<void> {
      auto* value = node.find_value(name);
      if (value == nullptr) return make_error("the value doesn't exist");
      // Copied while the store still holds the tree; a pointer kept past the callback could
      // dangle, as a file-kept tree lives for one operation.
      found = *value;
      return {};
    });
    if (!r) return make_error(r.error());
    return found;
  }

  Result<RegistryNames> subkey_names() const override {
    RegistryNames names;
    auto r = visit(false, [&](RegistryNode& node) -> Result<void> {
      // Listed in the order of the folded names but spelled as created.
      for (const auto& [folded, child] : node.children) names.names.push_back(child->name);
      names.unreadable = node.unreadable_subkeys;
      return {};
    });
    if (!r) return make_error(r.error());
    return names;
  }

  Result<RegistryNames> value_names() const override {
    RegistryNames names;
    auto r = visit(false, [&](RegistryNode& node) -> Result<void> {
      for (const auto& [name, value] : node.values) names.names.push_back(name);
      return {};
    });
    if (!r) return make_error(r.error());
    return names;
  }

  Result<void> write(std::string_view name, const RegistryValue& value) override {
    if (!writable_) return make_error("the key is open for reading only");
    // Must be refused here: reading the file back rejects names that aren't UTF-8, so a single bad
    // one would make the whole file unreadable.
    if (!utf8_to_utf16(name)) return make_error("the value name isn't valid UTF-8");
    return visit(true, [&](RegistryNode& node) -> Result<void> {
      node.set_value(name, value);
      return {};
    });
  }

  Result<void> delete_value(std::string_view name) override {
    if (!writable_) return make_error("the key is open for reading only");
    return visit(true, [&](RegistryNode& node) -> Result<void> {
      // The result is ignored on purpose of the contract: deleting a value that isn't there
      // succeeds.
      node.erase_value(name);
      return {};
    });
  }

 private:
  // The key is looked up afresh on every call, so it sees what others changed meanwhile.
  Result<void> visit(bool write, const std::function<Result<void>(RegistryNode&)>& use) const {
    return store_->with_tree(write, [&](RegistryTree& tree) -> Result<void> {
      RegistryNode* node = find_node(tree.root(hive_), path_);
      // An open key doesn't keep its node alive; creating the key again makes this object work
      // once more.
      if (node == nullptr) return make_error("the key was deleted");
      return use(*node);
    });
  }

  std::shared_ptr<TreeStore> store_;
  Hive hive_;
  std::vector<std::string> path_;
  bool writable_;
};

class TreeRegistry final : public Registry {
 public:
  explicit TreeRegistry(std::shared_ptr<TreeStore> store) : store_(std::move(store)) {}

  Result<std::unique_ptr<RegistryKey>> open_key(Hive hive, std::string_view path, RegistryView view) const override {
    auto components = stored_key_path(hive, path, view);
    if (!components) return make_error(components.error());
    // Only tests that the key exists, so opening never creates anything.
    auto r = store_->with_tree(false, [&](RegistryTree& tree) -> Result<void> {
      if (find_node(tree.root(hive), *components) == nullptr) return make_error("the key doesn't exist");
      return {};
    });
    if (!r) return make_error(r.error());
    return std::unique_ptr<RegistryKey>(std::make_unique<TreeKey>(store_, hive, std::move(*components), false));
  }

  // Creates missing levels on the way down. A key that already exists keeps its values and
  // subkeys.
  Result<std::unique_ptr<RegistryKey>> create_user_key(std::string_view path) override {
    auto components = stored_key_path(Hive::CurrentUser, path, RegistryView::Default);
    if (!components) return make_error(components.error());
    auto r = store_->with_tree(true, [&](RegistryTree& tree) -> Result<void> {
      make_node(tree.user, *components);
      return {};
    });
    if (!r) return make_error(r.error());
    return std::unique_ptr<RegistryKey>(
        std::make_unique<TreeKey>(store_, Hive::CurrentUser, std::move(*components), true));
  }

 private:
  std::shared_ptr<TreeStore> store_;
};

bool same_name(std::string_view a, std::string_view b) { return fold_name(a) == fold_name(b); }

}  // namespace

std::string fold_name(std::string_view name) { return lower_ascii_letters(name); }

RegistryValue* RegistryNode::find_value(std::string_view name) {
  for (auto& [n, v] : values) {
    if (same_name(n, name)) return &v;
  }
  return nullptr;
}

void RegistryNode::set_value(std::string_view name, RegistryValue value) {
  // Replacing a value keeps its place in the list and the spelling of its name from the first time
  // it was set.
  if (auto* existing = find_value(name)) {
    *existing = std::move(value);
  } else {
    values.emplace_back(std::string(name), std::move(value));
  }
}

bool RegistryNode::erase_value(std::string_view name) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (same_name(it->first, name)) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

RegistryNode* RegistryNode::child(std::string_view name) const {
  // `children` must be searched with the folded name; the raw one would miss keys created with
  // capitals.
  auto it = children.find(fold_name(name));
  return it == children.end() ? nullptr : it->second.get();
}

RegistryNode& RegistryNode::make_child(std::string_view name) {
  // Indexing the map adds an empty slot when the name is new, which is filled below. For a known
  // name the first spelling stays.
  auto& slot = children[fold_name(name)];
  if (!slot) {
    slot = std::make_unique<RegistryNode>();
    slot->name = std::string(name);
  }
  return *slot;
}

Result<std::vector<std::string>> stored_key_path(Hive hive, std::string_view path, RegistryView view) {
  std::vector<std::string> components;
  if (!path.empty()) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = path.find('\\', start);
      std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      // Also catches a backslash at either end: "Software\" leaves an empty last part.
      if (part.empty()) return make_error("the key path has an empty part");
      if (!utf8_to_utf16(part)) return make_error("the key path isn't valid UTF-8");
      components.emplace_back(part);
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }
  // "SOFTWARE\Example" becomes SOFTWARE, WOW6432Node, Example. A path that already names the node
  // is left alone, so it isn't inserted twice. The default view isn't redirected.
  if (hive == Hive::LocalMachine && view == RegistryView::Bits32 && !components.empty() &&
      same_name(components[0], "SOFTWARE") && (components.size() < 2 || !same_name(components[1], kWow64Node))) {
    components.insert(components.begin() + 1, std::string(kWow64Node));
  }
  return components;
}

// With no components this is the root itself, so a hive can be opened like any key.
RegistryNode* find_node(RegistryNode& root, const std::vector<std::string>& components) {
  RegistryNode* node = &root;
  for (const auto& part : components) {
    node = node->child(part);
    if (node == nullptr) return nullptr;
  }
  return node;
}

// The reference stays valid while other nodes are added, since the map holds pointers to
// separately allocated nodes.
RegistryNode& make_node(RegistryNode& root, const std::vector<std::string>& components) {
  RegistryNode* node = &root;
  for (const auto& part : components) node = &node->make_child(part);
  return *node;
}

std::unique_ptr<Registry> make_tree_registry(std::shared_ptr<TreeStore> store) {
  return std::make_unique<TreeRegistry>(std::move(store));
}

}  // namespace tolvane::platform
