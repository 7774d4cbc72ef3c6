/*
 * Turns a profile's apps into search documents and ranks them against a query, remembering the
 * latest answers. Each query first passes through follow_profile, which rebuilds the index when
 * the profile or the language has changed. Ranked ids and matches are remembered apart, one query
 * each, and handed out as shared pointers, so a result already given out outlives the next query.
 */
#include "ui/app/app_search.h"

#include <memory>
#include <utility>

#include "search/normalize.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

search::SearchDocument app_search_document(const model::ProfileApp& app) {
  search::SearchDocument document;
  document.id = app.id;
  document.name = app.name;
  const std::string_view synonyms = search::app_synonyms(app.id);
  document.second_name = std::string(synonyms);
  for (std::string_view word : search::split_words(synonyms)) document.keywords.emplace_back(word);
  // A product known to the repository brings its own English and Arabic texts, so either language
  // finds it. Any other app has only its category and the translation into the current language,
  // which is why a language change calls for a rebuild.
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

void AppSearch::rebuild(const model::ProfileSnapshot& snapshot, const LanguageCatalog& language) {
  const model::BrandProfile& profile = *snapshot;
  profile_ = snapshot;
  language_ = &language;
  // Forgetting both queries is what makes the old ids_, places_ and matches_ unusable; they are
  // replaced at the next query.
  query_.reset();
  matches_query_.reset();
  std::vector<search::SearchDocument> documents;
  documents.reserve(profile.apps.size());
  // Documents are handed over in the profile's order, with none skipped, so that a place can stand
  // for an app of the profile.
  for (const model::ProfileApp& app : profile.apps) documents.push_back(app_search_document(app));
  search_.emplace(std::move(documents));
}

void AppSearch::follow_profile(const model::ProfileSnapshot& profile) {
  const LanguageCatalog& language = current_language();
  if (profile_ != profile || language_ != &language) rebuild(profile, language);
}

std::shared_ptr<const std::vector<std::string>> AppSearch::shared_keywords(const model::ProfileSnapshot& profile,
                                                                           std::string_view query) {
  follow_profile(profile);
  // Comparing the query is enough, because follow_profile has just dropped it if the profile or
  // language moved on.
  if (query_ && *query_ == query) return ids_;
  query_ = std::string(query);
  places_ = search_->rank(query);
  std::vector<std::string> ids;
  ids.reserve(places_.size());
  for (const std::size_t place : places_) ids.push_back(search_->index().documents[place].id);
  // A new vector is made instead of editing the old one, which earlier callers may still hold.
  ids_ = std::make_shared<const std::vector<std::string>>(std::move(ids));
  return ids_;
}

std::shared_ptr<const AppSearch::Matches> AppSearch::shared_matches(const model::ProfileSnapshot& profile,
                                                                    std::string_view query) {
  follow_profile(profile);
  if (matches_query_ && *matches_query_ == query) return matches_;
  matches_query_ = std::string(query);
  // The snapshot travels with the matches, so their holder still has the profile they were drawn
  // from after a rebuild.
  matches_ = std::make_shared<const Matches>(Matches{profile_, search_->matches(query)});
  return matches_;
}

// Recognises the list by address: only the very vector last returned by shared_keywords gets its
// places, and a copy with equal ids gets an empty span. The span views places_, so the next new
// query ends its use.
std::span<const std::size_t> AppSearch::profile_places(const std::vector<std::string>& ids) const {
  if (&ids != ids_.get() || places_.size() != ids.size()) return {};
  return places_;
}

std::vector<std::string> search_keywords(const model::ProfileSnapshot& profile, std::string_view query) {
  AppSearch search;
  return search.keywords(profile, query);
}

}  // namespace tolvane::ui
