#include "ui/app/app_search.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "search/keyboard_layout.h"
#include "search/normalize.h"
#include "search/query.h"
#include "ui/i18n/catalog.h"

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
  const auto byte = [&](std::size_t i) { return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0U; };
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

bool any_matches(const std::vector<const search::SearchDocument*>& documents, std::string_view query) {
  for (const search::SearchDocument* document : documents) {
    if (app_matches_query(*document, query)) return true;
  }
  return false;
}

}  // namespace

std::string_view app_synonyms(std::string_view app_id) {
  for (const auto& [id, text] : kSynonyms) {
    if (id == app_id) return text;
  }
  return {};
}

search::SearchDocument app_search_document(const native::ProfileApp& app) {
  search::SearchDocument document;
  document.id = app.id;
  document.name = app.name;
  const std::string_view synonyms = app_synonyms(app.id);
  document.second_name = std::string(synonyms);
  for (std::string_view word : split_words(synonyms)) document.keywords.emplace_back(word);
  if (std::optional<native::RepositoryProduct> product = native::find_repository_product(app.id)) {
    document.summary = std::move(product->tagline.en);
    document.description = std::move(product->tagline.ar);
    document.keywords.push_back(std::move(product->category.en));
    document.keywords.push_back(std::move(product->category.ar));
  } else {
    document.summary = app.category;
    document.description = std::string(tr(app.category));
  }
  document.full_weight = true;
  document.group = 1;
  return document;
}

bool search_matches(std::string_view query, std::string_view text) {
  const std::string normalized = search::normalize_text(text);
  if (normalized.find(query) != std::string::npos) return true;
  const std::vector<std::string_view> text_words = split_words(normalized);
  for (std::string_view word : split_words(query)) {
    bool found = false;
    for (std::string_view candidate : text_words) {
      if (candidate.substr(0, word.size()) == word) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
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

std::vector<std::string> search_keywords(std::string_view query) {
  const native::BrandProfile& profile = native::active_profile();
  const std::string normalized = search::normalize_text(query);
  std::vector<std::string> ids;
  if (normalized.empty()) {
    // Every app in the profile's order: no index is needed, and the frame asks this every frame.
    ids.reserve(profile.apps.size());
    for (const native::ProfileApp& app : profile.apps) ids.push_back(app.id);
    return ids;
  }
  std::vector<search::SearchDocument> documents;
  documents.reserve(profile.apps.size());
  for (const native::ProfileApp& app : profile.apps) documents.push_back(app_search_document(app));
  const search::SearchIndex index = search::build_search_index(std::move(documents));

  std::vector<const search::SearchDocument*> ranked;
  for (const search::SearchGroup& group : search::search(index, query, index.documents.size(), {})) {
    for (const search::SearchHit& hit : group.hits) {
      if (hit.index < index.documents.size()) ranked.push_back(&index.documents[hit.index]);
    }
  }
  const auto keep = [&](const auto& matches) {
    for (const search::SearchDocument* document : ranked) {
      if (matches(*document)) ids.push_back(document->id);
    }
    return ids;
  };

  if (any_matches(ranked, normalized)) {
    return keep([&](const search::SearchDocument& document) { return app_matches_query(document, normalized); });
  }
  std::vector<std::string> forms;
  for (std::string form : {search::normalize_text(search::latin_layout_to_arabic(query)),
                           search::normalize_text(search::arabic_layout_to_latin(query))}) {
    if (!form.empty() && form != normalized) forms.push_back(std::move(form));
  }
  const bool some_form_matches = [&] {
    for (const std::string& form : forms) {
      if (any_matches(ranked, form)) return true;
    }
    return false;
  }();
  if (!some_form_matches) {
    return keep([](const search::SearchDocument&) { return true; });
  }
  return keep([&](const search::SearchDocument& document) {
    for (const std::string& form : forms) {
      if (app_matches_query(document, form)) return true;
    }
    return false;
  });
}

}  // namespace tolvane::ui
