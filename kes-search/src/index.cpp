#include "search/index.h"

#include <algorithm>
#include <limits>

#include "base/utf8.h"
#include "search/normalize.h"
#include "search/vocabulary.h"
#include "unicode_text.h"

namespace tolvane::search {
namespace {

bool has_label(const VocabularyEntry& entry, const std::string& name) {
  return std::find(entry.labels.begin(), entry.labels.end(), name) != entry.labels.end();
}

std::vector<std::string> vocabulary_terms(const std::string& name, const std::string& second_name) {
  std::vector<std::string> terms;
  if (name.empty() && second_name.empty()) return terms;
  for (const VocabularyEntry& entry : search_vocabulary()) {
    if ((!name.empty() && has_label(entry, name)) || (!second_name.empty() && has_label(entry, second_name))) {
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

// Every byte at a place where a word may begin, by the rule the scoring tests places by: the
// text's start, or after a white-space character.
ByteMask word_starts_of(std::string_view text) {
  ByteMask starts;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (at == 0 || detail::follows_white_space(text, at)) starts.add(static_cast<unsigned char>(text[at]));
  }
  return starts;
}

void add_text(std::string_view text, TextStore& store, ByteMask& all) {
  const IndexedText indexed{static_cast<std::uint32_t>(store.bytes.size()), static_cast<std::uint32_t>(text.size()),
                            static_cast<std::uint32_t>(count_utf8_chars(text)), ByteMask::of(text),
                            word_starts_of(text)};
  store.bytes.append(text);
  store.texts.push_back(indexed);
  all.low |= indexed.mask.low;
  all.high |= indexed.mask.high;
}

// Appends the entry's texts to the index's stores and gives their place and masks. A text that
// repeats one of the entry's own texts before it is stored empty, so that it is never compared:
// those before weigh at least as much (names, then keywords, vocabulary terms, summary and
// description), so the copy could not raise the entry's score, and it holds the query exactly
// when the text it repeats does.
EntryMasks index_texts(const SearchDocument& document, const SearchEntry& entry, SearchIndex& index) {
  EntryMasks masks;
  masks.first_name_text = static_cast<std::uint32_t>(index.name_texts.texts.size());
  masks.keywords = static_cast<std::uint32_t>(entry.keywords.size());
  masks.vocabulary_terms = static_cast<std::uint32_t>(entry.vocabulary_terms.size());
  masks.group = document.group;
  masks.full_weight = document.full_weight;
  std::vector<std::string_view> own;  // the entry's own texts added so far
  own.reserve(4 + entry.keywords.size());
  const auto add = [&](std::string_view text, TextStore& store, bool is_own) {
    const bool repeat = !text.empty() && std::find(own.begin(), own.end(), text) != own.end();
    add_text(repeat ? std::string_view() : text, store, masks.all);
    if (is_own && !repeat) own.push_back(text);
  };
  add(entry.name, index.name_texts, true);
  add(entry.second_name, index.name_texts, true);
  for (const std::string& keyword : entry.keywords) add(keyword, index.name_texts, true);
  for (const std::string& term : entry.vocabulary_terms) add(term, index.name_texts, false);
  add(entry.summary, index.further_texts, true);
  add(entry.description, index.further_texts, true);
  return masks;
}

struct StoreSizes {
  std::size_t name_bytes = 0;
  std::size_t name_texts = 0;
  std::size_t further_bytes = 0;

  void add(const SearchEntry& entry) {
    name_bytes += entry.name.size() + entry.second_name.size();
    for (const std::string& keyword : entry.keywords) name_bytes += keyword.size();
    for (const std::string& term : entry.vocabulary_terms) name_bytes += term.size();
    name_texts += 2 + entry.keywords.size() + entry.vocabulary_terms.size();
    further_bytes += entry.summary.size() + entry.description.size();
  }
};

}  // namespace

ByteMask ByteMask::of(std::string_view text) {
  ByteMask mask;
  for (const char byte : text) mask.add(static_cast<unsigned char>(byte));
  return mask;
}

SearchIndex build_search_index(std::vector<SearchDocument> documents) {
  SearchIndex index;
  index.entries.reserve(documents.size());
  StoreSizes sizes;
  for (const SearchDocument& document : documents) {
    index.entries.push_back(make_entry(document));
    sizes.add(index.entries.back());
  }
  // Offsets are 32 bits wide; an index beyond that (never a real catalog) is searched without
  // the stores.
  constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (sizes.name_bytes <= kMax && sizes.name_texts <= kMax && sizes.further_bytes <= kMax &&
      documents.size() <= kMax / 2) {
    index.name_texts.bytes.reserve(sizes.name_bytes);
    index.name_texts.texts.reserve(sizes.name_texts);
    index.further_texts.bytes.reserve(sizes.further_bytes);
    index.further_texts.texts.reserve(2 * documents.size());
    index.masks.reserve(documents.size());
    for (std::size_t position = 0; position < documents.size(); ++position) {
      index.masks.push_back(index_texts(documents[position], index.entries[position], index));
    }
  }
  index.by_id.reserve(documents.size());
  for (std::size_t position = 0; position < documents.size(); ++position) {
    index.by_id.emplace(documents[position].id, position);  // keeps the first of an id
  }
  index.documents = std::move(documents);
  return index;
}

}  // namespace tolvane::search
