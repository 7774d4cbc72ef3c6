#include "search/query.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "hit_ranking.h"
#include "prepared_query.h"
#include "search/keyboard_layout.h"
#include "search/normalize.h"
#include "unicode_text.h"

namespace tolvane::search {
namespace {

// A match at the word-prefix tier or better in a name, keyword or vocabulary term scores above
// this; substring and in-order matches, and summaries, stay at or below it.
constexpr std::int32_t kCloseMatchThreshold = 4999;
constexpr std::int32_t kLayoutReadingPenalty = 200;
constexpr std::int32_t kPartialWeightPenalty = 600;
using detail::kNoScore;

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

std::unordered_map<std::string_view, std::int32_t> preference_boosts(const std::vector<std::string>& preferred_ids) {
  std::unordered_map<std::string_view, std::int32_t> boosts;
  const std::size_t count = std::min(preferred_ids.size(), kMaxPreferred);
  for (std::size_t position = 0; position < count; ++position) {
    boosts.emplace(preferred_ids[position],
                   static_cast<std::int32_t>(kMaxPreferred - position));  // first one wins
  }
  return boosts;
}

// Whether the index's masks and text stores were built for its entries; others cannot vouch for
// them, and a search then reads the entries and documents.
bool has_search_form(const SearchIndex& index) {
  const std::size_t entries = index.entries.size();
  if (index.masks.size() != entries || index.further_texts.texts.size() != 2 * entries) return false;
  if (entries == 0) return true;
  const EntryMasks& last = index.masks.back();
  return std::size_t{last.first_name_text} + 2 + last.keywords + last.vocabulary_terms == index.name_texts.texts.size();
}

using Matches = SearchSession::Matches;

// The positions a search last time found for the longest text that `text` begins with; null when
// it begins with none of them, and every position has to be scored.
const std::vector<std::uint32_t>* narrowed(const std::vector<Matches>* previous, std::string_view text) {
  if (previous == nullptr) return nullptr;
  const Matches* best = nullptr;
  for (const Matches& matches : *previous) {
    if (text.starts_with(matches.text) && (best == nullptr || matches.text.size() > best->text.size())) {
      best = &matches;
    }
  }
  return best == nullptr ? nullptr : &best->positions;
}

// Calls `visit` for every position of `count`, or for the positions of `within` alone.
template <typename Visit>
void visit_positions(const std::vector<std::uint32_t>* within, std::size_t count, Visit visit) {
  if (within == nullptr) {
    for (std::size_t position = 0; position < count; ++position) visit(position);
  } else {
    for (const std::uint32_t position : *within) visit(position);
  }
}

// Scores every entry against the query and, when nothing matched closely, its keyboard
// readings; `scores` gets one per position, kNoScore where none matched, and `holds` whether an
// own text of a matched entry holds the query itself. With `previous`, a text that extends one
// searched there scores only what that one matched; with `next`, each text scored leaves what it
// matched.
void score_entries(const SearchIndex& index, bool indexed, std::string_view typed, const std::string& normalised,
                   std::vector<std::int32_t>& scores, std::vector<unsigned char>& holds,
                   const std::vector<Matches>* previous, std::vector<Matches>* next) {
  const auto score_at = [&](std::size_t position, const detail::PreparedQuery& query, std::int32_t beat, bool* held) {
    if (!indexed) return detail::score_document_prepared(index.entries[position], query, beat, held);
    // Most entries lack a byte of the query: they are passed over here, without a call.
    if (!index.masks[position].all.covers(query.mask)) return detail::kNoScore;
    return detail::score_indexed_document(index, position, query, beat, held);
  };
  const auto remember = [&](const std::string& text) -> std::vector<std::uint32_t>* {
    if (next == nullptr) return nullptr;
    next->push_back({text, {}});
    return &next->back().positions;
  };
  scores.assign(index.entries.size(), kNoScore);
  holds.assign(index.entries.size(), 0);
  std::int32_t best = kNoScore;
  const detail::PreparedQuery prepared = detail::prepare_query(normalised);
  {
    std::vector<std::uint32_t>* matched = remember(normalised);
    visit_positions(narrowed(previous, normalised), scores.size(), [&](std::size_t position) {
      bool held = false;
      scores[position] = score_at(position, prepared, kNoScore, &held);
      holds[position] = held ? 1 : 0;
      best = std::max(best, scores[position]);
      if (matched != nullptr && scores[position] != kNoScore) {
        matched->push_back(static_cast<std::uint32_t>(position));
      }
    });
  }
  if (best > kCloseMatchThreshold) return;
  for (const std::string& reading : layout_readings(typed, normalised)) {
    const detail::PreparedQuery prepared_reading = detail::prepare_query(reading);
    std::vector<std::uint32_t>* matched = remember(reading);
    visit_positions(narrowed(previous, reading), scores.size(), [&](std::size_t position) {
      std::int32_t& kept = scores[position];
      // Only a reading score that beats the kept one by the penalty changes anything.
      const std::int32_t beat = kept == kNoScore ? kNoScore : kept + kLayoutReadingPenalty;
      const std::int32_t score = score_at(position, prepared_reading, beat, nullptr);
      // A document with a score of its own may match the reading below `beat`, unseen: it stays
      // a candidate for the readings that extend this one.
      if (matched != nullptr && (score != kNoScore || kept != kNoScore)) {
        matched->push_back(static_cast<std::uint32_t>(position));
      }
      if (score != kNoScore) kept = std::max(kept, score - kLayoutReadingPenalty);
    });
  }
}

std::vector<SearchGroup> search_index(const SearchIndex& index, std::string_view query, std::size_t limit,
                                      const std::vector<std::string>& preferred_ids,
                                      const std::vector<Matches>* previous, std::vector<Matches>* scored,
                                      detail::SearchScratch& scratch) {
  if (limit == 0) return {};
  const std::string normalised = normalize_text(query);
  if (normalised.empty()) return preferred_listing(index, limit, preferred_ids);
  if (detail::count_chars(normalised) > kMaxQueryChars) return {};

  const bool indexed = has_search_form(index);
  score_entries(index, indexed, query, normalised, scratch.scores, scratch.holds, previous, scored);

  // The search form carries each document's group and weight, so that only boosts read documents.
  const auto group_of = [&](std::size_t position) {
    return indexed ? index.masks[position].group : index.documents[position].group;
  };
  const auto full_weight = [&](std::size_t position) {
    return indexed ? index.masks[position].full_weight : index.documents[position].full_weight;
  };
  const auto boosts = preference_boosts(preferred_ids);
  std::array<std::size_t, 256> group_sizes{};
  std::vector<SearchHit>& hits = scratch.hits;
  hits.clear();
  for (std::size_t position = 0; position < scratch.scores.size(); ++position) {
    std::int32_t score = scratch.scores[position];
    if (score == kNoScore) continue;
    if (!boosts.empty()) {
      const auto boost = boosts.find(index.documents[position].id);
      if (boost != boosts.end()) score += boost->second;
    }
    if (!full_weight(position)) score -= kPartialWeightPenalty;
    hits.push_back({position, score, scratch.holds[position] != 0});
    ++group_sizes[group_of(position)];
  }

  // The hits side by side by group number (a counting sort), each group's in ascending position.
  std::array<std::size_t, 257> group_starts{};
  for (std::size_t group = 0; group < group_sizes.size(); ++group) {
    group_starts[group + 1] = group_starts[group] + group_sizes[group];
  }
  std::vector<SearchHit>& by_group = scratch.by_group;
  by_group.resize(hits.size());
  std::array<std::size_t, 256> next{};
  std::copy(group_starts.begin(), group_starts.end() - 1, next.begin());
  for (const SearchHit& hit : hits) by_group[next[group_of(hit.index)]++] = hit;

  std::vector<SearchGroup> groups;
  for (std::size_t group = 0; group < group_sizes.size(); ++group) {
    if (group_sizes[group] == 0) continue;
    const std::span<SearchHit> group_hits(by_group.data() + group_starts[group], group_sizes[group]);
    const auto kept = static_cast<std::ptrdiff_t>(detail::rank_hits(group_hits, limit, scratch.ranking));
    groups.push_back(
        {std::vector<SearchHit>(group_hits.begin(), group_hits.begin() + kept), static_cast<std::uint8_t>(group)});
  }
  std::sort(groups.begin(), groups.end(), [](const SearchGroup& a, const SearchGroup& b) {
    const std::int32_t best_a = a.hits.front().score;
    const std::int32_t best_b = b.hits.front().score;
    return best_a != best_b ? best_a > best_b : a.group < b.group;
  });
  return groups;
}

}  // namespace

std::vector<SearchGroup> search(const SearchIndex& index, std::string_view query, std::size_t limit,
                                const std::vector<std::string>& preferred_ids) {
  detail::SearchScratch scratch;
  return search_index(index, query, limit, preferred_ids, nullptr, nullptr, scratch);
}

std::vector<SearchGroup> SearchSession::search(std::string_view query, std::size_t limit,
                                               const std::vector<std::string>& preferred_ids) {
  next_.clear();
  std::vector<SearchGroup> groups = search_index(*index_, query, limit, preferred_ids, &previous_, &next_, scratch_);
  // A search that scored no text (an empty query, no limit, one too long) leaves the memory as it was.
  if (!next_.empty()) std::swap(previous_, next_);
  return groups;
}

}  // namespace tolvane::search
