#include "ui/app/app_search.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "base/utf8.h"
#include "search/keyboard_layout.h"
#include "search/normalize.h"
#include "search/query.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kSynonyms = {{
    {"art", "Art generation فن توليد رسوم"},
    {"cad", "CAD design رسم هندسي تصميم هندسة"},
    {"slides", "Slides presentation شرائح عروض تقديمية"},
    {"sheet", "Sheet spreadsheet جداول بيانات حسابات"},
    {"write", "Write word text كتابة نصوص معالجة الكلمات"},
    {"audio", "Audio sound music صوت موسيقى تسجيل"},
    {"film", "Film video montage فيلم فيديو مونتاج"},
    {"motion", "Motion effects حركة مؤثرات تحريك"},
    {"layout", "Layout publishing تخطيط نشر تصميم الصفحات"},
    {"vector", "Vector illustration رسم متجهات رسومات توضيحية"},
    {"light", "Light photography تصوير إضاءة تحرير الصور الخام"},
    {"pdf", "PDF documents مستندات وثائق ملفات بي دي إف"},
    {"photo", "Photo photos image editor تصوير صور صورة تحرير الصور"},
}};

// The byte length of the Unicode White_Space character at `pos`, or 0 when none starts there.
std::size_t white_space_length(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) {
    return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0U;
  };
  const unsigned first = byte(0);
  if (first == ' ' || (first >= 9 && first <= 13)) return 1;
  if (first == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  if (first == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;  // U+1680
  if (first == 0xE2 && byte(1) == 0x80) {
    const unsigned third = byte(2);
    if ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF) return 3;
  }
  if (first == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;  // U+205F
  if (first == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;  // U+3000
  return 0;
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t length = white_space_length(text, pos);
    if (length == 0) {
      ++pos;
      continue;
    }
    if (pos > start) words.push_back(text.substr(start, pos - start));
    pos += length;
    start = pos;
  }
  if (pos > start) words.push_back(text.substr(start, pos - start));
  return words;
}

}  // namespace

std::string_view app_synonyms(std::string_view app_id) {
  for (const auto& [id, text] : kSynonyms) {
    if (id == app_id) return text;
  }
  return {};
}

search::SearchDocument app_search_document(const model::ProfileApp& app) {
  search::SearchDocument document;
  document.id = app.id;
  document.name = app.name;
  const std::string_view synonyms = app_synonyms(app.id);
  document.second_name = std::string(synonyms);
  for (std::string_view word : split_words(synonyms)) document.keywords.emplace_back(word);
  if (!model::visit_repository_product(app.id, [&](const model::RepositoryProduct& product) {
        document.summary = product.tagline.en;
        document.description = product.tagline.ar;
        document.keywords.push_back(product.category.en);
        document.keywords.push_back(product.category.ar);
      })) {
    document.summary = app.category;
    document.description = std::string(tr(app.category));
  }
  document.full_weight = true;
  document.group = 1;
  return document;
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

// Whether every word of the query begins some word of the text; `word_of` gives the text's words.
template <class Words, class WordOf>
bool words_begin_words(const std::vector<std::string_view>& query_words, const Words& text_words, WordOf word_of) {
  return std::all_of(query_words.begin(), query_words.end(), [&](std::string_view word) {
    return std::any_of(text_words.begin(), text_words.end(),
                       [&](const auto& entry) { return begins_with(word_of(entry), word); });
  });
}

// search_matches of a text that is already normalised.
bool normalized_text_matches(std::string_view query, std::string_view normalized) {
  if (normalized.find(query) != std::string::npos) return true;
  return words_begin_words(split_words(query), split_words(normalized), [](std::string_view word) { return word; });
}

}  // namespace

bool search_matches(std::string_view query, std::string_view text) {
  return normalized_text_matches(query, search::normalize_text(text));
}

bool app_matches_query(const search::SearchDocument& document, std::string_view query) {
  if (search_matches(query, document.name) || search_matches(query, document.second_name) ||
      search_matches(query, document.summary) || search_matches(query, document.description)) {
    return true;
  }
  for (const std::string& keyword : document.keywords) {
    if (search_matches(query, keyword)) return true;
  }
  return false;
}

void AppSearch::rebuild(const model::ProfileSnapshot& snapshot, const LanguageCatalog& language) {
  const model::BrandProfile& profile = *snapshot;
  profile_ = snapshot;
  language_ = &language;
  query_.reset();
  matches_query_.reset();
  holding_text_.reset();
  holding_.clear();
  all_ids_.clear();
  all_ids_.reserve(profile.apps.size());
  std::vector<search::SearchDocument> documents;
  documents.reserve(profile.apps.size());
  texts_.clear();
  documents_.clear();
  documents_.reserve(profile.apps.size());
  fields_.clear();
  words_.clear();
  for (const model::ProfileApp& app : profile.apps) {
    all_ids_.push_back(app.id);
    search::SearchDocument document = app_search_document(app);
    Document& place = documents_.emplace_back();
    place.start = texts_.size();
    place.first_field = fields_.size();
    const auto add = [&](const std::string& text) {
      const std::string normalized = search::normalize_text(text);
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
      field.mask = search::ByteMask::of(normalized);
      for (std::string_view word : split_words(normalized)) {
        words_.push_back({field.start + static_cast<std::size_t>(word.data() - normalized.data()), word.size()});
        field.word_starts.add(static_cast<unsigned char>(word.front()));
      }
      field.words = words_.size() - field.first_word;
      texts_.append(normalized).push_back('\n');
    };
    for (const std::string* text : {&document.name, &document.second_name, &document.summary, &document.description}) {
      add(*text);
    }
    for (const std::string& keyword : document.keywords) add(keyword);
    place.size = texts_.size() - place.start;
    place.fields = fields_.size() - place.first_field;
    place.mask = search::ByteMask::of(std::string_view(texts_).substr(place.start, place.size));
    documents.push_back(std::move(document));
  }
  // On the heap, so that the session's reference stays good when the app state moves.
  index_ = std::make_unique<search::SearchIndex>(search::build_search_index(std::move(documents)));
  session_.emplace(*index_);
}

bool AppSearch::matches(std::size_t document, const QueryForm& query) const {
  const Document& place = documents_[document];
  if (!place.mask.covers(query.mask)) return false;
  const std::string_view texts = texts_;
  // The query holds no line break, so it occurs in the joined fields only inside one of them. A
  // single word that begins a word of a field occurs in it too.
  if (query.words.size() < 2) return texts.substr(place.start, place.size).find(query.text) != std::string_view::npos;
  // Several words: the field that holds them, each beginning a word or whole, holds their bytes.
  for (std::size_t f = place.first_field; f < place.first_field + place.fields; ++f) {
    const Field& field = fields_[f];
    if (!field.mask.covers(query.mask)) continue;
    const std::span<const Word> words(words_.data() + field.first_word, field.words);
    const auto word_of = [&](const Word& word) { return std::string_view(texts.data() + word.start, word.length); };
    if (field.word_starts.covers(query.word_initials) && words_begin_words(query.words, words, word_of)) return true;
    if (texts.substr(field.start, field.size).find(query.text) != std::string_view::npos) return true;
  }
  return false;
}

AppSearch::QueryForm::QueryForm(std::string form) : text(std::move(form)), words(split_words(text)) {
  for (std::string_view word : words) {
    for (const char byte : word) mask.add(static_cast<unsigned char>(byte));
    word_initials.add(static_cast<unsigned char>(word.front()));
  }
}

void AppSearch::follow_profile(const model::ProfileSnapshot& profile) {
  const LanguageCatalog& language = current_language();
  if (profile_ != profile || language_ != &language) rebuild(profile, language);
}

std::shared_ptr<const std::vector<std::string>> AppSearch::shared_keywords(const model::ProfileSnapshot& profile,
                                                                           std::string_view query) {
  follow_profile(profile);
  if (query_ && *query_ == query) return ids_;
  query_ = std::string(query);
  ids_ = std::make_shared<const std::vector<std::string>>(rank(query, places_));
  return ids_;
}

std::shared_ptr<const AppSearch::Matches> AppSearch::shared_matches(const model::ProfileSnapshot& profile,
                                                                    std::string_view query) {
  follow_profile(profile);
  if (matches_query_ && *matches_query_ == query) return matches_;
  matches_query_ = std::string(query);
  matches_ = std::make_shared<const Matches>(Matches{profile_, find_matches(query)});
  return matches_;
}

std::vector<std::size_t> AppSearch::find_matches(std::string_view query) {
  const QueryForm normalized(search::normalize_text(query));
  std::vector<std::size_t> found;
  if (normalized.text.empty()) {
    found.resize(all_ids_.size());
    for (std::size_t i = 0; i < found.size(); ++i) found[i] = i;
    return found;
  }
  // The search finds nothing for a query this long.
  if (count_utf8_chars(normalized.text) > search::kMaxQueryChars) return found;
  // A document a field of which holds the query is one of the search's hits (its score there is
  // at least that of a substring), so that these are what rank() keeps when there are any.
  const auto look = [&](std::size_t document) {
    if (matches(document, normalized)) found.push_back(document);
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
  rank(query, found);
  std::sort(found.begin(), found.end());
  return found;
}

std::span<const std::size_t> AppSearch::profile_places(const std::vector<std::string>& ids) const {
  if (&ids != ids_.get() || places_.size() != ids.size()) return {};
  return places_;
}

std::vector<std::string> AppSearch::rank(std::string_view query, std::vector<std::size_t>& places) {
  places.clear();
  const QueryForm normalized(search::normalize_text(query));
  // Every app in the profile's order: the index is not asked.
  if (normalized.text.empty()) {
    places.resize(all_ids_.size());
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = i;
    return all_ids_;
  }

  std::vector<std::size_t> ranked;
  // Where a hit's own text holds the query, the search says so: those are the documents that
  // matches() keeps for the query as typed, and they are kept in the search's order.
  std::vector<std::size_t> holding;
  for (const search::SearchGroup& group : session_->search(query, index_->documents.size(), {})) {
    for (const search::SearchHit& hit : group.hits) {
      if (hit.index >= documents_.size()) continue;
      ranked.push_back(hit.index);
      if (hit.holds_query) holding.push_back(hit.index);
    }
  }
  const auto any_matches = [&](const QueryForm& form) {
    return std::any_of(ranked.begin(), ranked.end(), [&](std::size_t document) { return matches(document, form); });
  };
  std::vector<std::string> ids;
  const auto keep = [&](const std::vector<std::size_t>& documents, const auto& kept) {
    ids.reserve(documents.size());
    places.reserve(documents.size());
    for (std::size_t document : documents) {
      if (!kept(document)) continue;
      ids.push_back(index_->documents[document].id);
      places.push_back(document);
    }
    return ids;
  };
  const auto every = [](std::size_t) { return true; };

  if (!holding.empty()) return keep(holding, every);
  // No hit holds the query as typed; the keyboard readings may.
  std::vector<QueryForm> forms;
  for (std::string form : {search::normalize_text(search::latin_layout_to_arabic(query)),
                           search::normalize_text(search::arabic_layout_to_latin(query))}) {
    if (!form.empty() && form != normalized.text) forms.emplace_back(std::move(form));
  }
  if (std::none_of(forms.begin(), forms.end(), any_matches)) return keep(ranked, every);
  return keep(ranked, [&](std::size_t document) {
    return std::any_of(forms.begin(), forms.end(), [&](const QueryForm& form) { return matches(document, form); });
  });
}

std::vector<std::string> search_keywords(const model::ProfileSnapshot& profile, std::string_view query) {
  AppSearch search;
  return search.keywords(profile, query);
}

}  // namespace tolvane::ui
