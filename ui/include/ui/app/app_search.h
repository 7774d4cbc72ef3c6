#pragma once
// The search of the app library: one search document per app of a profile, searched by the search
// library's field search, which keeps only the hits where a field really holds the query, as typed
// or as typed on the other keyboard layout.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/brand_profile.h"
#include "search/field_search.h"
#include "search/index.h"
#include "search/synonyms.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

// The search library's field rules and the built-in apps' synonyms, reached by the library view's
// code through this header as well.
using search::app_matches_query;
using search::app_synonyms;
using search::search_matches;

// The search document of one profile app, with the catalog product of the same id when there is
// one: its synonyms are its second name and, word by word, its first keywords.
search::SearchDocument app_search_document(const model::ProfileApp& app);

// The ids of the apps of the profile that the raw query finds, best first; every app id in profile
// order when the query normalises to nothing. Builds the index for this one call.
std::vector<std::string> search_keywords(const model::ProfileSnapshot& profile, std::string_view query);

// search_keywords that keeps its field search from one call to the next: it is built again only
// when the profile handed in or the interface language changes, and the last query's answer is
// kept for the frames that ask for it again.
class AppSearch {
 public:
  const std::vector<std::string>& keywords(const model::ProfileSnapshot& profile, std::string_view query) {
    return *shared_keywords(profile, query);
  }
  // keywords() as the answer it keeps, which stays good after the next query replaces it.
  std::shared_ptr<const std::vector<std::string>> shared_keywords(const model::ProfileSnapshot& profile,
                                                                  std::string_view query);
  // The places in the profile's app list of the ids of `ids`, in their order, when `ids` is the
  // answer kept for the last query; empty for any other list.
  std::span<const std::size_t> profile_places(const std::vector<std::string>& ids) const;
  // The apps keywords() finds for a query, not ranked: their places in the app list of the profile
  // searched, in its order (search::FieldSearch::matches).
  struct Matches {
    // The profile searched, which the places index: the one handed in when asked, which a catalog
    // installed by another thread may have replaced since.
    model::ProfileSnapshot profile;
    std::vector<std::size_t> places;
  };
  // The matches of the query in the profile; the last answer is kept for the frames that ask for it
  // again.
  std::shared_ptr<const Matches> shared_matches(const model::ProfileSnapshot& profile, std::string_view query);

 private:
  void rebuild(const model::ProfileSnapshot& snapshot, const LanguageCatalog& language);
  // rebuild() when the profile or the interface language is not the one built for.
  void follow_profile(const model::ProfileSnapshot& profile);

  // The profile built for; a snapshot never changes, so its address tells a change.
  model::ProfileSnapshot profile_;
  const LanguageCatalog* language_ = nullptr;
  // One document per app of the profile, in its order, so that a document's position is the app's
  // place.
  std::optional<search::FieldSearch> search_;
  std::optional<std::string> query_;
  std::shared_ptr<const std::vector<std::string>> ids_;
  std::vector<std::size_t> places_;           // of `ids_`
  std::optional<std::string> matches_query_;  // the query shared_matches() answered last
  std::shared_ptr<const Matches> matches_;
};

}  // namespace tolvane::ui
