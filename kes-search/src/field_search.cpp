#include "search/field_search.h"

#include <algorithm>
#include <utility>

#include "base/utf8.h"
#include "prepared_query.h"
#include "search/keyboard_layout.h"
#include "search/normalize.h"

namespace tolvane::search {

bool search_matches(std::string_view query, std::string_view text) {
  return detail::text_holds(detail::prepare_query(query), normalize_text(text), nullptr);
}

bool app_matches_query(const SearchDocument& document, std::string_view query) {
  const detail::PreparedQuery prepared = detail::prepare_query(query);
  const auto holds = [&](std::string_view text) { return detail::text_holds(prepared, normalize_text(text), nullptr); };
  return holds(document.name) || holds(document.second_name) || holds(document.summary) ||
         holds(document.description) || std::any_of(document.keywords.begin(), document.keywords.end(), holds);
}

namespace {

// Whether `text` begins with `prefix`, told by its first byte for most texts: words are short, and
// a call into the C library costs more than comparing them here.
bool begins_with(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// A normalised form of the query, taken apart once per keystroke.
struct FieldSearch::QueryForm {
  explicit QueryForm(std::string form) : text(std::move(form)), prepared(detail::prepare_query(text)) {}
  QueryForm(const QueryForm&) = delete;  // `prepared` views `text`
  QueryForm& operator=(const QueryForm&) = delete;
  QueryForm(QueryForm&& other) noexcept : QueryForm(std::move(other.text)) {}

  std::string text;
  detail::PreparedQuery prepared;
};

FieldSearch::FieldSearch(std::vector<SearchDocument> documents)
    : index_(std::make_unique<SearchIndex>(build_search_index(std::move(documents)))), session_(*index_) {
  documents_.reserve(index_->entries.size());
  for (const SearchEntry& entry : index_->entries) {
    Document& place = documents_.emplace_back();
    place.start = texts_.size();
    place.first_field = fields_.size();
    const auto add = [&](const std::string& normalized) {
      const auto same = [&](std::size_t i) {
        return std::string_view(texts_).substr(fields_[i].start, fields_[i].size) == normalized;
      };
      if (normalized.empty()) return;
      for (std::size_t i = place.first_field; i < fields_.size(); ++i) {
        if (same(i)) return;
      }
      Field& field = fields_.emplace_back();
      field.start = texts_.size();
      field.size = normalized.size();
      field.first_word = words_.size();
      field.mask = ByteMask::of(normalized);
      for (std::string_view word : split_words(normalized)) {
        words_.push_back({field.start + static_cast<std::size_t>(word.data() - normalized.data()), word.size()});
        field.word_starts.add(static_cast<unsigned char>(word.front()));
      }
      field.words = words_.size() - field.first_word;
      texts_.append(normalized).push_back('\n');
    };
    for (const std::string* text : {&entry.name, &entry.second_name, &entry.summary, &entry.description}) add(*text);
    for (const std::string& keyword : entry.keywords) add(keyword);
    place.size = texts_.size() - place.start;
    place.fields = fields_.size() - place.first_field;
    place.mask = ByteMask::of(std::string_view(texts_).substr(place.start, place.size));
  }
}

bool FieldSearch::holds(std::size_t document, const QueryForm& query) const {
  const Document& place = documents_[document];
  if (!place.mask.covers(query.prepared.mask)) return false;
  const std::string_view texts = texts_;
  // The query holds no line break, so it occurs in the joined fields only inside one of them. A
  // single word that begins a word of a field occurs in it too.
  if (query.prepared.words.size() < 2) {
    return texts.substr(place.start, place.size).find(query.text) != std::string_view::npos;
  }
  // Several words: the field that holds them holds their bytes. This is detail::text_holds over
  // the field's words as split when the search was built, which a keystroke's pass over thousands
  // of short fields reads quicker than it searches each field's bytes for every word.
  const std::vector<std::string_view>& query_words = query.prepared.words;
  for (std::size_t f = place.first_field; f < place.first_field + place.fields; ++f) {
    const Field& field = fields_[f];
    if (!field.mask.covers(query.prepared.mask)) continue;
    const Word* const first = words_.data() + field.first_word;
    const Word* const last = first + field.words;
    const auto begins_a_word = [&](std::string_view word) {
      return std::any_of(first, last, [&](const Word& text_word) {
        return begins_with(std::string_view(texts.data() + text_word.start, text_word.length), word);
      });
    };
    if (field.word_starts.covers(query.prepared.word_initials) &&
        std::all_of(query_words.begin(), query_words.end(), begins_a_word)) {
      return true;
    }
    if (texts.substr(field.start, field.size).find(query.text) != std::string_view::npos) return true;
  }
  return false;
}

std::vector<std::size_t> FieldSearch::matches(std::string_view query) {
  const QueryForm normalized(normalize_text(query));
  std::vector<std::size_t> found;
  if (normalized.text.empty()) {
    found.resize(documents_.size());
    for (std::size_t i = 0; i < found.size(); ++i) found[i] = i;
    return found;
  }
  // The search finds nothing for a query this long.
  if (count_utf8_chars(normalized.text) > kMaxQueryChars) return found;
  // A document a field of which holds the query is one of the search's hits (its score there is
  // at least that of a substring), so that these are what rank() keeps when there are any.
  const auto look = [&](std::size_t document) {
    if (holds(document, normalized)) found.push_back(document);
  };
  if (holding_text_ && normalized.text.starts_with(*holding_text_)) {
    found.reserve(holding_.size());
    for (const std::size_t document : holding_) look(document);
  } else {
    for (std::size_t document = 0; document < documents_.size(); ++document) look(document);
  }
  holding_text_ = normalized.text;
  holding_ = found;
  if (!found.empty()) return found;
  // No field holds the query: the keyboard readings or the search's ranking alone decide.
  found = rank(query);
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::size_t> FieldSearch::rank(std::string_view query) {
  std::vector<std::size_t> ranked;
  const QueryForm normalized(normalize_text(query));
  // Every document in order: the index is not asked.
  if (normalized.text.empty()) {
    ranked.resize(documents_.size());
    for (std::size_t i = 0; i < ranked.size(); ++i) ranked[i] = i;
    return ranked;
  }

  // Where a hit's own text holds the query, the search says so: those are the documents that
  // holds() keeps for the query as typed, and they are kept in the search's order.
  std::vector<std::size_t> holding;
  for (const SearchGroup& group : session_.search(query, index_->documents.size(), {})) {
    for (const SearchHit& hit : group.hits) {
      if (hit.index >= documents_.size()) continue;
      ranked.push_back(hit.index);
      if (hit.holds_query) holding.push_back(hit.index);
    }
  }
  if (!holding.empty()) return holding;
  // No hit holds the query as typed; the keyboard readings may.
  std::vector<QueryForm> forms;
  for (std::string& reading : layout_readings(query, normalized.text)) forms.emplace_back(std::move(reading));
  std::vector<std::size_t> read;
  for (const std::size_t document : ranked) {
    if (std::any_of(forms.begin(), forms.end(), [&](const QueryForm& form) { return holds(document, form); })) {
      read.push_back(document);
    }
  }
  return read.empty() ? ranked : read;
}

}  // namespace tolvane::search
