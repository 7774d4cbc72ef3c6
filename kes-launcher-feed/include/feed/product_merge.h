#pragma once
// The merge of every repository's products into the one catalog the launcher shows and installs
// from: the first repository that lists an id owns it, turned-down claims become conflict texts,
// installed products no repository lists any more are retained, at most 512 products, display order.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/catalog.h"

namespace tolvane::feed {

// One repository's products, in the order of the repository list.
using RepositoryProducts = std::pair<std::string, std::vector<model::RepositoryProduct>>;

struct MergedProducts {
  // At most 512, sorted by order and then id. Each carries its owner in repo_id; delisted marks a
  // product retained only because it is installed.
  std::vector<model::RepositoryProduct> products;
  // Repository id to its conflict texts "{product id} ({owner id})" in the order they arose; a
  // repository without conflicts has no entry.
  std::unordered_map<std::string, std::vector<std::string>> conflicts;
};

// Never fails and changes none of its inputs. `previous` is the last merged catalog (or the
// built-in one), `keep` the ids of the apps installed on this computer.
MergedProducts merge_repository_products(const std::vector<model::RepositoryProduct>& previous,
                                         const std::vector<RepositoryProducts>& repositories,
                                         const std::unordered_set<std::string>& keep);

}  // namespace tolvane::feed
