/*
 * Merges the product lists of several repositories into one sorted catalog of limited size. The
 * first repository to list an id owns it, so the order of the repositories decides who wins.
 * Products from the previous catalog that nobody lists now are added afterwards if the caller
 * wants them kept, marked as delisted.
 */
#include "feed/product_merge.h"

#include <algorithm>

#include "feed/repository_document.h"

namespace tolvane::feed {

namespace {

std::string conflict_text(std::string_view product_id, std::string_view owner) {
  std::string text(product_id);
  text += " (";
  text += owner;
  text += ')';
  return text;
}

}  // namespace

MergedProducts merge_repository_products(const std::vector<model::RepositoryProduct>& previous,
                                         const std::vector<RepositoryProducts>& repositories,
                                         const std::unordered_set<std::string>& keep) {
  MergedProducts merged;
  // Maps a product id to the repository that claimed it; both passes use it to keep ids unique.
  std::unordered_map<std::string, std::string> owners;

  for (const auto& [repository, products] : repositories) {
    for (const model::RepositoryProduct& product : products) {
      if (const auto owner = owners.find(product.id); owner != owners.end()) {
        // Recorded under the losing repository and naming the winner, as in "editor (first-repo)".
        // A repository that lists an id twice conflicts with itself.
        merged.conflicts[repository].push_back(conflict_text(product.id, owner->second));
        continue;
      }
      // A full catalog ends this repository's turn: its remaining claims are not even looked at.
      if (merged.products.size() >= kMaxRepositoryProducts) break;
      owners.emplace(product.id, repository);
      model::RepositoryProduct copy = model::clone_repository_product(product);
      copy.repo_id = repository;
      copy.delisted = false;
      merged.products.push_back(std::move(copy));
    }
  }

  for (const model::RepositoryProduct& product : previous) {
    // A live listing replaces the old one, and a repeated id within the previous list is dropped
    // by the same test.
    if (owners.contains(product.id) || !keep.contains(product.id)) continue;
    if (merged.products.size() >= kMaxRepositoryProducts) continue;
    owners.emplace(product.id, product.repo_id);
    model::RepositoryProduct copy = model::clone_repository_product(product);
    copy.delisted = true;
    merged.products.push_back(std::move(copy));
  }

  std::stable_sort(merged.products.begin(), merged.products.end(),
                   [](const model::RepositoryProduct& a, const model::RepositoryProduct& b) {
                     // Ids are unique here, so the tie-break settles the order fully: (1, b), (1,
                     // a), (0, z) becomes z, a, b.
                     if (a.order != b.order) return a.order < b.order;
                     return a.id < b.id;
                   });
  return merged;
}

}  // namespace tolvane::feed
