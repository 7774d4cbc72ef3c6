#pragma once
// The search of the app library: one search document per app of a profile, ranked by the
// search library and kept only where a field really holds the query, as typed or as typed on the
// other keyboard layout.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/brand_profile.h"
#include "search/index.h"
#include "search/query.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

// The synonym words of one of the maker's built-in apps, English words first; empty for any other id.
std::string_view app_synonyms(std::string_view app_id);

// The search document of one profile app, with the catalog product of the same id when there is one.
search::SearchDocument app_search_document(const model::ProfileApp& app);

// True when `query` (already normalised) occurs in `text` once normalised, or when every word of
// the query begins some word of the text.
bool search_matches(std::string_view query, std::string_view text);

// search_matches of the query against the name, second name, summary, description and each
// keyword of the document, in that order; each field is tested by itself.
bool app_matches_query(const search::SearchDocument& document, std::string_view query);

// The ids of the apps of the profile that the raw query finds, best first; every app id in profile
// order when the query normalises to nothing. Builds the index for this one call.
std::vector<std::string> search_keywords(const model::ProfileSnapshot& profile, std::string_view query);

// search_keywords that keeps its index, and each app's normalised fields, from one call to the next:
// they are built again only when the profile handed in or the interface language changes, and the
// last query's answer is kept for the frames that ask for it again.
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
  // searched, in its order. Most often these are the apps a field of which holds the query, found
  // without scoring; a query that extends the last one asked here is then looked for in that one's
  // apps alone, since no field holds it where none held the shorter one.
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
  // A word of a field: where it starts in `texts_`, and its length in bytes.
  struct Word {
    std::size_t start = 0;
    std::size_t length = 0;
  };
  // A normalised field of a document, one of the stretches of `texts_`, and its words, split once
  // when the index is built.
  struct Field {
    std::size_t start = 0;  // in `texts_`
    std::size_t size = 0;
    std::size_t first_word = 0;  // in `words_`
    std::size_t words = 0;
    search::ByteMask mask;         // of the field's bytes
    search::ByteMask word_starts;  // of the first byte of each word
  };
  // A normalised form of the query and its words, split once per keystroke.
  struct QueryForm {
    explicit QueryForm(std::string form);
    QueryForm(const QueryForm&) = delete;  // `words` views `text`
    QueryForm& operator=(const QueryForm&) = delete;
    QueryForm(QueryForm&& other) : QueryForm(std::move(other.text)) {}

    std::string text;
    std::vector<std::string_view> words;
    search::ByteMask mask;           // of the bytes of `text` but its spaces
    search::ByteMask word_initials;  // of the first byte of each word
  };
  // The fields of one document side by side in `texts_`, each followed by a line break, which no
  // normalised text holds, and the bytes they hold, so that a query of one word is looked for once
  // a document, and not at all where a byte of it is missing.
  struct Document {
    std::size_t start = 0;  // in `texts_`
    std::size_t size = 0;
    std::size_t first_field = 0;  // in `fields_`
    std::size_t fields = 0;
    search::ByteMask mask;
  };

  void rebuild(const model::ProfileSnapshot& snapshot, const LanguageCatalog& language);
  // rebuild() when the profile or the interface language is not the one built for.
  void follow_profile(const model::ProfileSnapshot& profile);
  // The ids the query finds, best first, and their places in the profile's app list.
  std::vector<std::string> rank(std::string_view query, std::vector<std::size_t>& places);
  // app_matches_query over the normalised fields of one document.
  bool matches(std::size_t document, const QueryForm& query) const;
  // The places shared_matches() gives for the query, worked out.
  std::vector<std::size_t> find_matches(std::string_view query);

  // The profile built for; a snapshot never changes, so its address tells a change.
  model::ProfileSnapshot profile_;
  const LanguageCatalog* language_ = nullptr;
  std::unique_ptr<search::SearchIndex> index_;
  // Scores a query that extends the last one over the last one's matches only.
  std::optional<search::SearchSession> session_;
  // Every document's fields (name, second name, summary, description, keywords; one empty or the
  // same as one before is left out, since a query a field holds is never empty) and their words,
  // all side by side, so that a keystroke's pass over thousands of apps reads memory in order.
  std::string texts_;
  std::vector<Document> documents_;
  std::vector<Field> fields_;
  std::vector<Word> words_;
  std::vector<std::string> all_ids_;
  std::optional<std::string> query_;
  std::shared_ptr<const std::vector<std::string>> ids_;
  std::vector<std::size_t> places_;           // of `ids_`
  std::optional<std::string> matches_query_;  // the query shared_matches() answered last
  std::shared_ptr<const Matches> matches_;
  // The normalised query find_matches() looked for last and the documents a field of which holds
  // it, ascending.
  std::optional<std::string> holding_text_;
  std::vector<std::size_t> holding_;
};

}  // namespace tolvane::ui
