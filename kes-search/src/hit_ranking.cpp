#include "hit_ranking.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace tolvane::search::detail {
namespace {

// Below this many hits a comparison sort is quicker than counting buckets.
constexpr std::size_t kRadixThreshold = 32;

struct RanksBefore {
  bool operator()(const SearchHit& a, const SearchHit& b) const {
    return a.score != b.score ? a.score > b.score : a.index < b.index;
  }
};

// A stable sort by descending score, eight bits of the key per pass and only as many passes as
// the spread of the scores needs (two for the scores a search gives).
void radix_sort_by_score(std::span<SearchHit> hits, std::vector<SearchHit>& buffer) {
  const auto [low, high] = std::minmax_element(
      hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) { return a.score < b.score; });
  const auto top = static_cast<std::uint32_t>(high->score);
  // Unsigned arithmetic: the distance from the best score fits in 32 bits for any two scores.
  const std::uint32_t spread = top - static_cast<std::uint32_t>(low->score);
  const auto key = [top](const SearchHit& hit) { return top - static_cast<std::uint32_t>(hit.score); };
  buffer.resize(hits.size());
  SearchHit* from = hits.data();
  SearchHit* to = buffer.data();
  for (unsigned shift = 0; shift < 32 && (spread >> shift) != 0; shift += 8) {
    std::array<std::size_t, 256> starts{};
    for (std::size_t i = 0; i < hits.size(); ++i) ++starts[(key(from[i]) >> shift) & 0xFF];
    std::size_t total = 0;
    for (std::size_t& start : starts) total += std::exchange(start, total);
    for (std::size_t i = 0; i < hits.size(); ++i) to[starts[(key(from[i]) >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != hits.data()) std::copy(from, from + hits.size(), hits.data());
}

}  // namespace

std::size_t rank_hits(std::span<SearchHit> hits, std::size_t limit, std::vector<SearchHit>& buffer) {
  if (limit < hits.size()) {
    const auto kept = hits.begin() + static_cast<std::ptrdiff_t>(limit);
    std::nth_element(hits.begin(), kept, hits.end(), RanksBefore{});
    std::sort(hits.begin(), kept, RanksBefore{});
    return limit;
  }
  if (hits.size() < kRadixThreshold) {
    std::sort(hits.begin(), hits.end(), RanksBefore{});
  } else {
    radix_sort_by_score(hits, buffer);
  }
  return hits.size();
}

}  // namespace tolvane::search::detail
