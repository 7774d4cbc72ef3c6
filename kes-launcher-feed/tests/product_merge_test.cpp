/*
 * Checks how the product lists of several repositories become one catalog. Repositories are taken
 * in the given order: the first to list an id owns it, and a later listing is recorded under the
 * losing repository as "id (owner)". Products of the previous catalog that are named in the keep
 * list survive as delisted when no repository lists them and the cap leaves room. The result is
 * sorted by order and then by id, so the tests compare whole id lists.
 */
#include "feed/product_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/repository_document.h"

namespace tolvane::feed {
namespace {

using model::RepositoryProduct;

RepositoryProduct product(std::string id, std::int32_t order = 0, std::string name = "") {
  RepositoryProduct p;
  p.id = std::move(id);
  // Reads p.id, because id has been moved from just above.
  p.name = name.empty() ? p.id : std::move(name);
  p.order = order;
  p.repo_id = "somewhere-else";  // the merge names the owner itself
  return p;
}

// "p" and the number (built by appending: GCC 12 misreports "literal" + std::string).
std::string numbered_id(std::size_t n) {
  std::string id = "p";
  id += std::to_string(n);
  return id;
}

// Keeps the order of the products, so a comparison checks the sorting as well as the selection.
std::vector<std::string> ids_of(const std::vector<RepositoryProduct>& products) {
  std::vector<std::string> ids;
  for (const RepositoryProduct& p : products) ids.push_back(p.id);
  return ids;
}

// The pointer refers into merged.products, so merged must outlive it. Null when the id is absent.
const RepositoryProduct* find(const MergedProducts& merged, std::string_view id) {
  for (const RepositoryProduct& p : merged.products) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

using Conflicts = std::vector<std::string>;

TEST(ProductMerge, FirstRepositoryOwnsAnId) {
  const std::vector<RepositoryProducts> repositories{
      {"kesmark", {product("x", 0, "from kesmark"), product("y")}},
      {"tools", {product("x", 0, "from tools"), product("z"), product("x")}},
  };
  const MergedProducts merged = merge_repository_products({}, repositories, {});
  EXPECT_EQ(ids_of(merged.products), (std::vector<std::string>{"x", "y", "z"}));
  const RepositoryProduct* x = find(merged, "x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->name, "from kesmark");
  EXPECT_EQ(x->repo_id, "kesmark");
  EXPECT_FALSE(x->delisted);
  // The helper had set "somewhere-else", so this shows that the merge writes the owner's id over
  // what the product brought along.
  EXPECT_EQ(find(merged, "z")->repo_id, "tools");
  // Listed twice by the loser: the text twice.
  EXPECT_EQ(merged.conflicts.at("tools"), (Conflicts{"x (kesmark)", "x (kesmark)"}));
  EXPECT_FALSE(merged.conflicts.contains("kesmark"));
  EXPECT_EQ(merged.conflicts.size(), 1u);
}

// The owner named in the conflict is the repository itself, and the first of its two listings
// wins.
TEST(ProductMerge, RepeatWithinOneRepositoryIsItsOwnConflict) {
  const MergedProducts merged =
      merge_repository_products({}, {{"tools", {product("x", 0, "first"), product("x", 0, "second")}}}, {});
  ASSERT_EQ(merged.products.size(), 1u);
  EXPECT_EQ(merged.products[0].name, "first");
  EXPECT_EQ(merged.conflicts.at("tools"), (Conflicts{"x (tools)"}));
}

// The first repository fills the catalog. In "tools", p7 is already owned and becomes a conflict,
// then "fresh" finds no room and ends the turn, so p8 is not recorded. "more" still gets its own
// turn, which records p9.
TEST(ProductMerge, CatalogCapStopsARepositorysTurn) {
  std::vector<RepositoryProduct> full;
  for (std::size_t i = 0; i < kMaxRepositoryProducts; ++i) full.push_back(product(numbered_id(i)));
  const std::vector<RepositoryProducts> repositories{
      {"kesmark", full},
      // A conflict is still recorded; what follows it in this repository is not looked at.
      {"tools", {product("p7"), product("fresh"), product("p8")}},
      {"more", {product("p9"), product("other")}},
  };
  const MergedProducts merged = merge_repository_products({}, repositories, {});
  EXPECT_EQ(merged.products.size(), kMaxRepositoryProducts);
  EXPECT_EQ(find(merged, "fresh"), nullptr);
  EXPECT_EQ(merged.conflicts.at("tools"), (Conflicts{"p7 (kesmark)"}));
  EXPECT_EQ(merged.conflicts.at("more"), (Conflicts{"p9 (kesmark)"}));
}

// Three fates: "gone" is kept but no longer listed, "dropped" is not in the keep list, and
// "listed" is in both, where the repository's copy replaces the previous one.
TEST(ProductMerge, RetainedProducts) {
  RepositoryProduct gone = product("gone", 1);
  gone.repo_id = "tools";
  RepositoryProduct dropped = product("dropped", 1);
  RepositoryProduct listed = product("listed", 1, "previous copy");
  const std::vector<RepositoryProduct> previous{gone, dropped, listed};
  const std::vector<RepositoryProducts> repositories{{"kesmark", {product("listed", 1, "fresh copy")}}};

  const MergedProducts merged = merge_repository_products(previous, repositories, {"gone", "listed"});
  // The orders are equal, so the id decides. Sorting by name would put "fresh copy" before "gone".
  EXPECT_EQ(ids_of(merged.products), (std::vector<std::string>{"gone", "listed"}));
  const RepositoryProduct* kept = find(merged, "gone");
  EXPECT_TRUE(kept->delisted);
  EXPECT_EQ(kept->repo_id, "tools");  // keeps the repository it came from
  const RepositoryProduct* fresh = find(merged, "listed");
  EXPECT_EQ(fresh->name, "fresh copy");
  EXPECT_FALSE(fresh->delisted);
  EXPECT_EQ(fresh->repo_id, "kesmark");
  EXPECT_TRUE(merged.conflicts.empty());

  // Without keep nothing of previous survives.
  EXPECT_EQ(ids_of(merge_repository_products(previous, repositories, {}).products),
            (std::vector<std::string>{"listed"}));
}

TEST(ProductMerge, RetainedProductsRespectTheCapAndEachOther) {
  std::vector<RepositoryProduct> full;
  // Stops one short of the cap and so leaves a single free place. The first "kept-a" takes it, its
  // second copy is passed over, and "kept-b" no longer fits.
  for (std::size_t i = 0; i + 1 < kMaxRepositoryProducts; ++i) full.push_back(product(numbered_id(i)));
  RepositoryProduct first = product("kept-a");
  first.repo_id = "tools";
  RepositoryProduct again = product("kept-a", 0, "a second copy");
  RepositoryProduct second = product("kept-b");
  const MergedProducts merged =
      merge_repository_products({first, again, second}, {{"kesmark", full}}, {"kept-a", "kept-b"});
  EXPECT_EQ(merged.products.size(), kMaxRepositoryProducts);
  EXPECT_EQ(find(merged, "kept-a")->name, "kept-a");
  EXPECT_EQ(find(merged, "kept-b"), nullptr);
}

TEST(ProductMerge, EmptyInputs) {
  const MergedProducts merged = merge_repository_products({}, {}, {});
  EXPECT_TRUE(merged.products.empty());
  EXPECT_TRUE(merged.conflicts.empty());
}

// Order is compared as a signed number, from the lowest 32-bit value to the highest, so a
// comparison by subtraction would overflow. Among the four products of order 5 the ids compare
// bytewise: "a" is a prefix of "a-", and "-" comes before "b".
TEST(ProductMerge, DisplayOrder) {
  const std::vector<RepositoryProducts> repositories{
      {"kesmark", {product("b", 5), product("a", 5), product("z", -1)}},
      {"tools", {product("ab", 5), product("a-", 5), product("m", 2147483647), product("n", -2147483647 - 1)}},
  };
  const MergedProducts merged = merge_repository_products({}, repositories, {});
  EXPECT_EQ(ids_of(merged.products), (std::vector<std::string>{"n", "z", "a", "a-", "ab", "b", "m"}));
}

// "y" is kept and so becomes delisted in the result, and "x" gets a new repo_id. Neither change
// may reach the caller's vectors.
TEST(ProductMerge, InputsAreNotChanged) {
  const std::vector<RepositoryProducts> repositories{{"tools", {product("x")}}};
  const std::vector<RepositoryProduct> previous{product("y")};
  const std::vector<RepositoryProducts> repositories_before = repositories;
  const std::vector<RepositoryProduct> previous_before = previous;
  (void)merge_repository_products(previous, repositories, {"y"});
  EXPECT_EQ(repositories, repositories_before);
  EXPECT_EQ(previous, previous_before);
}

}  // namespace
}  // namespace tolvane::feed
