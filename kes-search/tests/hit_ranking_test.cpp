/*
 * Checks rank_hits against a plain stable sort. tied_hits makes repeatable hits in ascending
 * position, rank_hits reorders them with the help of a buffer, and the kept front part is compared
 * with reference_order as index and score pairs. One test ranks whole lists over several score
 * ranges, the other cuts one list at several limits.
 */
#include "hit_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace tolvane::search::detail {
namespace {

// Best score first, equal scores by ascending position: the order every ranking must give.
std::vector<SearchHit> reference_order(std::vector<SearchHit> hits) {
  // Stability settles the ties: the input is in ascending position, so equal scores stay that way.
  std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) { return a.score > b.score; });
  return hits;
}

using Flat = std::vector<std::pair<std::size_t, std::int32_t>>;

// Reads just the first `count` hits, which must not exceed the size; what lies beyond the kept
// ones is not compared.
Flat flat(const std::vector<SearchHit>& hits, std::size_t count) {
  Flat out;
  for (std::size_t i = 0; i < count; ++i) out.emplace_back(hits[i].index, hits[i].score);
  return out;
}

// Hits in ascending position with many equal scores, spread over `spread` values from `low`.
std::vector<SearchHit> tied_hits(std::size_t count, std::int32_t low, std::uint32_t spread) {
  std::vector<SearchHit> hits;
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    // Adding as unsigned lets a negative `low` wrap back correctly: -5 with remainder 7 gives 2.
    // `spread` must not be 0.
    hits.push_back({i, static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + (state >> 8) % spread)});
  }
  return hits;
}

TEST(RankHits, SortsBestFirstAndKeepsPositionsOfEqualScores) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* what;
    std::vector<SearchHit> hits;
  };
  // Ties at both ends of the range: positions 3 and 77 must come first, 40 and 41 last. The gap
  // between these scores does not fit in a signed 32-bit integer.
  std::vector<SearchHit> extremes = tied_hits(100, -5, 10);
  extremes[3].score = kMax;
  extremes[40].score = kMin;
  extremes[41].score = kMin;
  extremes[77].score = kMax;
  const std::vector<Case> cases = {
      {"few hits", tied_hits(7, 1600, 4)},
      {"many ties over a search's spread of scores", tied_hits(500, -800, 11000)},
      {"one score only", tied_hits(64, 9800, 1)},
      {"negative and positive", tied_hits(300, -300000, 600000)},
      {"the whole 32-bit range", extremes},
  };
  for (const Case& c : cases) {
    std::vector<SearchHit> hits = c.hits;
    std::vector<SearchHit> buffer;
    const std::size_t kept = rank_hits(hits, hits.size(), buffer);
    EXPECT_EQ(kept, hits.size()) << c.what;
    EXPECT_EQ(flat(hits, kept), flat(reference_order(c.hits), c.hits.size())) << c.what;
  }
}

TEST(RankHits, ALimitKeepsTheBestInTheSameOrder) {
  const std::vector<SearchHit> hits = tied_hits(200, 1000, 40);
  const std::vector<SearchHit> expected = reference_order(hits);
  // Shared by the calls below, so contents left from one ranking must not affect the next.
  std::vector<SearchHit> buffer;
  for (const std::size_t limit : {std::size_t{1}, std::size_t{2}, std::size_t{10}, std::size_t{31}, std::size_t{32},
                                  std::size_t{199}, std::size_t{200}, std::size_t{5000}}) {
    std::vector<SearchHit> ranked = hits;
    const std::size_t kept = rank_hits(ranked, limit, buffer);
    // An ASSERT, because `kept` bounds the reads from both lists on the next line. Limit 5000 must
    // give 200.
    ASSERT_EQ(kept, std::min(limit, hits.size())) << limit;
    EXPECT_EQ(flat(ranked, kept), flat(expected, kept)) << limit;
  }
  std::vector<SearchHit> none;
  EXPECT_EQ(rank_hits(none, 10, buffer), 0u);
}

}  // namespace
}  // namespace tolvane::search::detail
