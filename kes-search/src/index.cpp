#include "search/index.h"

#include <algorithm>

#include "search/normalize.h"
#include "search/vocabulary.h"

namespace tolvane::search {
namespace {

bool has_label(const VocabularyEntry& entry, const std::string& name) {
  return std::find(entry.labels.begin(), entry.labels.end(), name) != entry.labels.end();
}

std::vector<std::string> vocabulary_terms(const std::string& name, const std::string& second_name) {
  std::vector<std::string> terms;
  if (name.empty() && second_name.empty()) return terms;
  for (const VocabularyEntry& entry : search_vocabulary()) {
    if ((!name.empty() && has_label(entry, name)) ||
        (!second_name.empty() && has_label(entry, second_name))) {
      terms.insert(terms.end(), entry.terms.begin(), entry.terms.end());
    }
  }
  // std::string compares as unsigned bytes, which is the UTF-8 code point order.
  std::sort(terms.begin(), terms.end());
  terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
  return terms;
}

SearchEntry make_entry(const SearchDocument& document) {
  SearchEntry entry;
  entry.name = normalize_text(document.name);
  entry.second_name = normalize_text(document.second_name);
  entry.vocabulary_terms = vocabulary_terms(entry.name, entry.second_name);
  entry.summary = normalize_text(document.summary);
  entry.description = normalize_text(document.description);
  entry.keywords.reserve(document.keywords.size());
  for (const std::string& keyword : document.keywords) {
    entry.keywords.push_back(normalize_text(keyword));
  }
  return entry;
}

EntryMasks masks_of(const SearchEntry& entry) {
  EntryMasks masks;
  const auto add = [&](std::string_view text) {
    masks.texts.push_back(ByteMask::of(text));
    masks.all.low |= masks.texts.back().low;
    masks.all.high |= masks.texts.back().high;
  };
  masks.texts.reserve(4 + entry.keywords.size() + entry.vocabulary_terms.size());
  add(entry.name);
  add(entry.second_name);
  add(entry.summary);
  add(entry.description);
  for (const std::string& keyword : entry.keywords) add(keyword);
  for (const std::string& term : entry.vocabulary_terms) add(term);
  return masks;
}

}  // namespace

ByteMask ByteMask::of(std::string_view text) {
  ByteMask mask;
  for (const char byte : text) mask.add(static_cast<unsigned char>(byte));
  return mask;
}

SearchIndex build_search_index(std::vector<SearchDocument> documents) {
  SearchIndex index;
  index.entries.reserve(documents.size());
  index.masks.reserve(documents.size());
  for (const SearchDocument& document : documents) {
    index.entries.push_back(make_entry(document));
    index.masks.push_back(masks_of(index.entries.back()));
  }
  index.by_id.reserve(documents.size());
  for (std::size_t position = 0; position < documents.size(); ++position) {
    index.by_id.emplace(documents[position].id, position);  // keeps the first of an id
  }
  index.documents = std::move(documents);
  return index;
}

}  // namespace tolvane::search
