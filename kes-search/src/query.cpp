#include "search/query.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "search/keyboard_layout.h"
#include "search/normalize.h"
#include "prepared_query.h"
#include "unicode_text.h"

namespace tolvane::search {
namespace {

// A match at the word-prefix tier or better in a name, keyword or vocabulary term scores above
// this; substring and in-order matches, and summaries, stay at or below it.
constexpr std::int32_t kCloseMatchThreshold = 4999;
constexpr std::int32_t kLayoutReadingPenalty = 200;
constexpr std::int32_t kPartialWeightPenalty = 600;

std::vector<SearchGroup> preferred_listing(const SearchIndex& index, std::size_t limit,
                                           const std::vector<std::string>& preferred_ids) {
  SearchGroup listing{{}, kPreferredGroup};
  std::unordered_set<std::size_t> listed;
  for (const std::string& id : preferred_ids) {
    if (listing.hits.size() >= limit) break;
    const auto found = index.by_id.find(id);
    if (found == index.by_id.end() || !listed.insert(found->second).second) continue;
    const auto rank = static_cast<std::int32_t>(std::min(listing.hits.size(), kMaxPreferred));
    listing.hits.push_back({found->second, static_cast<std::int32_t>(kMaxPreferred) - rank});
  }
  if (listing.hits.empty()) return {};
  return {std::move(listing)};
}

// The query read with the other keyboard layout, normalised, in the order they are tried;
// readings that are empty or repeat the query or each other are left out.
std::vector<std::string> layout_readings(std::string_view typed, const std::string& normalised) {
  std::vector<std::string> readings;
  for (std::string reading : {normalize_text(latin_layout_to_arabic(typed)),
                              normalize_text(arabic_layout_to_latin(typed))}) {
    if (reading.empty() || reading == normalised ||
        std::find(readings.begin(), readings.end(), reading) != readings.end()) {
      continue;
    }
    readings.push_back(std::move(reading));
  }
  return readings;
}

std::unordered_map<std::string_view, std::int32_t> preference_boosts(
    const std::vector<std::string>& preferred_ids) {
  std::unordered_map<std::string_view, std::int32_t> boosts;
  const std::size_t count = std::min(preferred_ids.size(), kMaxPreferred);
  for (std::size_t position = 0; position < count; ++position) {
    boosts.emplace(preferred_ids[position],
                   static_cast<std::int32_t>(kMaxPreferred - position));  // first one wins
  }
  return boosts;
}

}  // namespace

std::vector<SearchGroup> search(const SearchIndex& index, std::string_view query, std::size_t limit,
                                const std::vector<std::string>& preferred_ids) {
  if (limit == 0) return {};
  const std::string normalised = normalize_text(query);
  if (normalised.empty()) return preferred_listing(index, limit, preferred_ids);
  if (detail::count_chars(normalised) > kMaxQueryChars) return {};

  std::vector<std::optional<std::int32_t>> scores(index.entries.size());
  std::optional<std::int32_t> best;
  const detail::PreparedQuery prepared = detail::prepare_query(normalised);
  // Masks from another build (or none) cannot vouch for these entries.
  const bool masked = index.masks.size() == index.entries.size();
  const auto masks_at = [&](std::size_t position) {
    return masked ? &index.masks[position] : nullptr;
  };
  for (std::size_t position = 0; position < index.entries.size(); ++position) {
    scores[position] =
        detail::score_document_prepared(index.entries[position], prepared, masks_at(position));
    if (scores[position] && (!best || *scores[position] > *best)) best = scores[position];
  }

  if (!best || *best <= kCloseMatchThreshold) {
    for (const std::string& reading : layout_readings(query, normalised)) {
      const detail::PreparedQuery prepared_reading = detail::prepare_query(reading);
      for (std::size_t position = 0; position < index.entries.size(); ++position) {
        const auto score = detail::score_document_prepared(index.entries[position],
                                                           prepared_reading, masks_at(position));
        if (!score) continue;
        const std::int32_t lowered = *score - kLayoutReadingPenalty;
        auto& kept = scores[position];
        if (!kept || lowered > *kept) kept = lowered;
      }
    }
  }

  const auto boosts = preference_boosts(preferred_ids);
  std::map<std::uint8_t, std::vector<SearchHit>> by_group;
  for (std::size_t position = 0; position < scores.size(); ++position) {
    if (!scores[position]) continue;
    const SearchDocument& document = index.documents[position];
    std::int32_t score = *scores[position];
    if (const auto boost = boosts.find(document.id); boost != boosts.end()) score += boost->second;
    if (!document.full_weight) score -= kPartialWeightPenalty;
    by_group[document.group].push_back({position, score});
  }

  std::vector<SearchGroup> groups;
  groups.reserve(by_group.size());
  for (auto& [group, hits] : by_group) {
    std::sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
      return a.score != b.score ? a.score > b.score : a.index < b.index;
    });
    if (hits.size() > limit) hits.resize(limit);
    groups.push_back({std::move(hits), group});
  }
  std::sort(groups.begin(), groups.end(), [](const SearchGroup& a, const SearchGroup& b) {
    const std::int32_t best_a = a.hits.front().score;
    const std::int32_t best_b = b.hits.front().score;
    return best_a != best_b ? best_a > best_b : a.group < b.group;
  });
  return groups;
}

}  // namespace tolvane::search
