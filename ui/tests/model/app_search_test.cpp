// The app search over the built-in apps: documents, the word-prefix rule, the direct pass that
// drops fuzzy hits, the other keyboard layout and the queries that find everything or nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "../../../native/tests/profile_state_fixture.h"
#include "model/brand_profile.h"
#include "search/keyboard_layout.h"
#include "search/normalize.h"
#include "search/query.h"
#include "ui/app/app_search.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

class LibrarySearch : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::reset_profile_state();
    set_language(kLanguages[0]);
  }
  void TearDown() override {
    testsupport::reset_profile_state();
    set_language(kLanguages[0]);
  }

  static std::vector<std::string> profile_ids() {
    std::vector<std::string> ids;
    for (const model::ProfileApp& app : model::active_profile()->apps) ids.push_back(app.id);
    return ids;
  }

  static const model::ProfileApp& profile_app(const std::string& id) {
    for (const model::ProfileApp& app : model::active_profile()->apps) {
      if (app.id == id) return app;
    }
    throw std::runtime_error("no app " + id);
  }

  static std::set<std::string> as_set(const std::vector<std::string>& ids) { return {ids.begin(), ids.end()}; }
};

TEST(SearchMatches, SubstringOrEveryWordStartsSomeWord) {
  struct Case {
    const char* query;  // already normalised
    const char* text;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"", "anything", true},
      {"age ed", "Image editor", true},  // the whole query inside the text
      {"im ed", "Image editor", true},
      {"ed im", "Image editor", true},  // any order
      {"im im", "Image editor", true},
      {"im xe", "Image editor", false},
      {"mage", "Image editor", true},  // substring, not a word start
      {"mage x", "Image editor", false},
      {"spread", "Sheet spreadsheet", true},
      {"photo", "PHOTOS", true},  // the text is normalised, the query is not
      {"تحرير", "تحرير الصور", true},
      {"الص تح", "تحرير الصور", true},
      {"صور", "تحرير الصور", true},  // inside a word
      {"صو تح", "تحرير الصور", false},
      {"editor", "Image\u3000editor", true},
      {"x", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(search_matches(c.query, c.text), c.matches) << c.query << " / " << c.text;
}

TEST_F(LibrarySearch, EveryBuiltInSuiteAppHasItsSynonymsAndCatalogFields) {
  const search::SearchDocument photo = app_search_document(profile_app("photo"));
  EXPECT_EQ(photo.id, "photo");
  EXPECT_EQ(photo.name, "Photo");
  EXPECT_EQ(photo.second_name, "Photo photos image editor تصوير صور صورة تحرير الصور");
  EXPECT_EQ(photo.summary, "Image editing with layers, masks and live filters.");
  EXPECT_EQ(photo.description, model::find_repository_product("photo")->tagline.ar);
  const std::vector<std::string> keywords = {"Photo",
                                             "photos",
                                             "image",
                                             "editor",
                                             "تصوير",
                                             "صور",
                                             "صورة",
                                             "تحرير",
                                             "الصور",
                                             "Creative Studio",
                                             "الاستوديو الإبداعي"};
  EXPECT_EQ(photo.keywords, keywords);
  EXPECT_TRUE(photo.payload_a.empty() && photo.payload_b.empty());
  EXPECT_TRUE(photo.full_weight);

  // Every synonym text names its app's kind in its first word.
  std::size_t with_synonyms = 0;
  for (const model::ProfileApp& app : model::active_profile()->apps) {
    const std::string_view synonyms = app_synonyms(app.id);
    if (synonyms.empty()) continue;
    ++with_synonyms;
    EXPECT_EQ(search::normalize_text(synonyms.substr(0, synonyms.find(' '))), search::normalize_text(app.name));
  }
  EXPECT_EQ(with_synonyms, 13U);
  EXPECT_TRUE(app_synonyms("glyph").empty());
}

TEST_F(LibrarySearch, AnAppWithoutACatalogProductDescribesItselfByItsCategory) {
  set_language(*language_by_code("ar"));
  model::ProfileApp custom;
  custom.id = "custom";
  custom.name = "Custom";
  custom.category = "Productivity";
  const search::SearchDocument document = app_search_document(custom);
  EXPECT_EQ(document.summary, "Productivity");
  EXPECT_EQ(document.description, "الإنتاجية");
  EXPECT_TRUE(document.second_name.empty());
  EXPECT_TRUE(document.keywords.empty());
}

TEST_F(LibrarySearch, QueriesOfNothingListEveryAppAndOverlongOnesFindNothing) {
  for (const char* query : {"", "   ", "!?.", "\u064B"})
    EXPECT_EQ(search_keywords(model::active_profile(), query), profile_ids()) << query;
  EXPECT_TRUE(search_keywords(model::active_profile(), std::string(513, 'a')).empty());
  EXPECT_TRUE(search_keywords(model::active_profile(), "qqqqxzzzv").empty());
}

TEST_F(LibrarySearch, ADirectMatchDropsTheFuzzyHits) {
  EXPECT_EQ(search_keywords(model::active_profile(), "spread"), std::vector<std::string>{"sheet"});
  EXPECT_EQ(as_set(search_keywords(model::active_profile(), "video")), (std::set<std::string>{"film", "motion"}));
  const std::vector<std::string> image = search_keywords(model::active_profile(), "im ed");
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.front(), "photo");
  EXPECT_EQ(search_keywords(model::active_profile(), "ed im"), image);
  EXPECT_EQ(search_keywords(model::active_profile(), "صور"), search_keywords(model::active_profile(), "صور"));
  EXPECT_TRUE(as_set(search_keywords(model::active_profile(), "صور")).count("photo"));
}

TEST_F(LibrarySearch, FieldsAreTestedEachByItselfAndFuzzyHitsStayWhenNoneMatches) {
  // "photo" is in the name, "layers" only in the tagline: no single field holds both.
  EXPECT_FALSE(app_matches_query(app_search_document(profile_app("photo")), "photo layers"));
  EXPECT_TRUE(app_matches_query(app_search_document(profile_app("photo")), "image layers"));
  // A misspelling no field holds: the search library's ranking alone decides.
  const std::vector<std::string> typo = search_keywords(model::active_profile(), "phoot");
  EXPECT_EQ(as_set(typo), (std::set<std::string>{"photo", "light"}));
  for (const std::string& id : typo) {
    EXPECT_FALSE(app_matches_query(app_search_document(profile_app(id)), "phoot")) << id;
  }
}

TEST_F(LibrarySearch, TheOtherKeyboardLayoutFindsWhatTheQueryAsTypedDoesNot) {
  // "فيديو" typed on the Latin keys, and "video" typed on the Arabic ones.
  EXPECT_EQ(as_set(search_keywords(model::active_profile(), "td]d,")), (std::set<std::string>{"film", "motion"}));
  EXPECT_EQ(as_set(search_keywords(model::active_profile(), "\u0631\u0647\u064A\u062B\u062E")),
            (std::set<std::string>{"film", "motion"}));
}

// What the library's search finds, worked out the long way: the search library's ranking of the
// profile's documents, kept where app_matches_query holds for the query or, failing that, for its
// keyboard readings, or all of it when neither holds anywhere.
std::vector<std::string> searched_the_long_way(const std::string& query) {
  std::vector<search::SearchDocument> documents;
  for (const model::ProfileApp& app : model::active_profile()->apps) documents.push_back(app_search_document(app));
  const std::string normalized = search::normalize_text(query);
  if (normalized.empty()) {
    std::vector<std::string> ids;
    for (const search::SearchDocument& document : documents) ids.push_back(document.id);
    return ids;
  }
  const search::SearchIndex index = search::build_search_index(documents);
  std::vector<std::size_t> ranked;
  for (const search::SearchGroup& group : search::search(index, query, documents.size(), {})) {
    for (const search::SearchHit& hit : group.hits) ranked.push_back(hit.index);
  }
  const auto kept = [&](const std::vector<std::string>& forms) {
    std::vector<std::string> ids;
    for (const std::size_t document : ranked) {
      for (const std::string& form : forms) {
        if (app_matches_query(documents[document], form)) {
          ids.push_back(documents[document].id);
          break;
        }
      }
    }
    return ids;
  };
  if (std::vector<std::string> ids = kept({normalized}); !ids.empty()) return ids;
  std::vector<std::string> forms;
  for (std::string form : {search::normalize_text(search::latin_layout_to_arabic(query)),
                           search::normalize_text(search::arabic_layout_to_latin(query))}) {
    if (!form.empty() && form != normalized) forms.push_back(std::move(form));
  }
  if (std::vector<std::string> ids = kept(forms); !ids.empty()) return ids;
  std::vector<std::string> ids;
  for (const std::size_t document : ranked) ids.push_back(documents[document].id);
  return ids;
}

TEST_F(LibrarySearch, TypedQueriesFindWhatEachFieldByItselfHolds) {
  // Catalog fields whose ends meet the next field's start ("masks" then "ملاحظات"), words split
  // between fields, Arabic and accented texts, and products the other keyboard layout finds.
  std::vector<model::RepositoryProduct> products;
  const std::vector<std::array<std::string, 4>> fields = {
      {"alpha", "Alpha 12", "edit beta photos", "تحرير الصور"},
      {"beta", "Beta Café", "12 layers, masks", "ملاحظات"},
      {"gamma", "Gamma", "Photo editor with layers", "محرر الصور"},
      {"delta", "Delta Notes", "Keep notes in sync", "Ünïcode notes"},
      {"video", "فيديو", "Cut videos", "مونتاج"},
  };
  for (const auto& [id, name, tagline, arabic] : fields) {
    model::RepositoryProduct product = native::repository_product(id);
    product.name = name;
    product.tagline = {tagline, arabic};
    // Holds "masks" and "مل" in order, but as neither a phrase nor word starts: every product
    // is a weak hit of "masks مل", which only the tagline and its Arabic text side by side hold.
    product.category = {"Amasksy عمل", "فئة"};
    products.push_back(std::move(product));
  }
  ASSERT_TRUE(model::install_repository_catalog(products));
  ui::AppSearch kept;
  for (const std::string query :
       {"alpha 12",      "12 edit",       "alpha edit", "alpha beta", "beta edit",  "edit beta", "photo layers",
        "photos l",      "12 layers",     "cafe",       "café 12",    "notes sync", "ünï",       "الصور تحرير",
        "تحرير ملاحظات", "td]d,",         "phoot",      "amasksy",    "فئة",        "masks مل",  "masks ملاحظات",
        "sync ünï",      "notes amasksy", "a",          "e",          "l",          "zzz"}) {
    for (std::size_t end = 1; end <= query.size(); ++end) {
      if (end < query.size() && (static_cast<unsigned char>(query[end]) & 0xC0) == 0x80) continue;
      const std::string typed = query.substr(0, end);
      EXPECT_EQ(kept.keywords(model::active_profile(), typed), searched_the_long_way(typed)) << '"' << typed << '"';
    }
  }
  // The built-in profile again, with other documents to join.
  testsupport::reset_profile_state();
  for (const char* query : {"photo layers", "image layers", "im ed", "spread", "td]d,", "صور", "phoot"}) {
    EXPECT_EQ(kept.keywords(model::active_profile(), query), searched_the_long_way(query)) << query;
  }
}

// The ids at the places shared_matches() gives, in their order; the profile searched is the
// active one.
std::vector<std::string> ids_at(const ui::AppSearch::Matches& matches) {
  EXPECT_EQ(matches.profile.get(), model::active_profile().get());
  std::vector<std::string> ids;
  for (const std::size_t place : matches.places) ids.push_back(matches.profile->apps.at(place).id);
  return ids;
}

// keywords()'s ids in the profile's order.
std::vector<std::string> in_profile_order(const std::vector<std::string>& ids) {
  std::vector<std::string> ordered;
  for (const model::ProfileApp& app : model::active_profile()->apps) {
    if (std::find(ids.begin(), ids.end(), app.id) != ids.end()) ordered.push_back(app.id);
  }
  return ordered;
}

TEST_F(LibrarySearch, MatchesAreTheAppsTheRankedSearchFindsAsAQueryIsTypedAndErased) {
  // Products whose texts repeat one another (a tagline that is the name, both taglines alike, a
  // category that is the name), apps only the other keyboard layout or a misspelling finds, and
  // words split between fields.
  std::vector<model::RepositoryProduct> products;
  const std::vector<std::array<std::string, 5>> fields = {
      {"alpha", "Alpha 12", "edit beta photos", "تحرير الصور", "Tools"},
      {"beta", "Beta Café", "Beta Café", "Beta Café", "Beta Café"},
      {"gamma", "Gamma", "Photo editor with layers", "Photo editor with layers", "Media"},
      {"delta", "Delta Notes", "Keep notes in sync", "Ünïcode notes", "Delta Notes"},
      {"video", "فيديو", "Cut videos", "مونتاج", "فيديو"},
      {"pad", "Notepad", "Plain text", "نص", "Text"},
  };
  for (const auto& [id, name, tagline, arabic, category] : fields) {
    model::RepositoryProduct product = native::repository_product(id);
    product.name = name;
    product.tagline = {tagline, arabic};
    product.category = {category, category};
    products.push_back(std::move(product));
  }
  ASSERT_TRUE(model::install_repository_catalog(products));
  // Each sequence into one search, so that a query is often matched over the last one's apps.
  std::vector<std::vector<std::string>> sequences;
  for (const std::string query : {"photo layers", "beta café", "notes sync", "td]d,", "phoot", "تحرير الصور", "zzz",
                                  "e", "café 12", "edit beta", "notepad text"}) {
    std::vector<std::string> typing;
    for (std::size_t end = 1; end <= query.size(); ++end) {
      if (end < query.size() && (static_cast<unsigned char>(query[end]) & 0xC0) == 0x80) continue;
      typing.push_back(query.substr(0, end));
    }
    // Then erased a character at a time, and the field emptied.
    const std::vector<std::string> typed = typing;
    for (auto prefix = typed.rbegin() + 1; prefix != typed.rend(); ++prefix) typing.push_back(*prefix);
    typing.emplace_back("");
    sequences.push_back(std::move(typing));
  }
  sequences.push_back(
      {"photo", "photo ", "photo  l", "PHOTO L", "photo-la", "ph", "phz", "phzz", "ph", "note", "notes"});
  ui::AppSearch matches;
  ui::AppSearch ranked;
  for (const std::vector<std::string>& sequence : sequences) {
    for (const std::string& query : sequence) {
      const std::vector<std::string> expected = in_profile_order(searched_the_long_way(query));
      EXPECT_EQ(ids_at(*matches.shared_matches(model::active_profile(), query)), expected) << '"' << query << '"';
      // Asked of a search that also ranks, before and after.
      EXPECT_EQ(in_profile_order(ranked.keywords(model::active_profile(), query)), expected) << '"' << query << '"';
      EXPECT_EQ(ids_at(*ranked.shared_matches(model::active_profile(), query)), expected) << '"' << query << '"';
    }
  }
  // A new catalog is searched afresh.
  ASSERT_TRUE(model::install_repository_catalog({native::repository_product("alpha")}));
  EXPECT_EQ(ids_at(*matches.shared_matches(model::active_profile(), "a")),
            in_profile_order(searched_the_long_way("a")));
  EXPECT_EQ(ids_at(*matches.shared_matches(model::active_profile(), "")), std::vector<std::string>{"alpha"});
}

TEST_F(LibrarySearch, SearchesTheInstalledCatalogsApps) {
  ASSERT_TRUE(
      model::install_repository_catalog({native::repository_product("alpha"), native::repository_product("beta")}));
  EXPECT_EQ(search_keywords(model::active_profile(), ""), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(search_keywords(model::active_profile(), "beta"), std::vector<std::string>{"beta"});
}

TEST_F(LibrarySearch, TheKeptIndexAnswersAsAFreshOneAndFollowsTheInstalledCatalog) {
  ui::AppSearch kept;
  for (int round = 0; round < 2; ++round) {
    for (const char* query : {"", "spread", "video", "im ed", "ed im", "phoot", "td]d,", "صور", "qqqqxzzzv"}) {
      EXPECT_EQ(kept.keywords(model::active_profile(), query), search_keywords(model::active_profile(), query))
          << query;
    }
  }
  // Typed a key at a time, each answer scored over the last one's matches.
  for (const char* query : {"v", "vi", "vid", "vide", "video", "vide", "p", "ph", "pho", "phoo", "phoot"}) {
    EXPECT_EQ(kept.keywords(model::active_profile(), query), search_keywords(model::active_profile(), query)) << query;
  }
  ui::AppSearch moved = std::move(kept);
  EXPECT_EQ(moved.keywords(model::active_profile(), "phot"), search_keywords(model::active_profile(), "phot"));
  kept = std::move(moved);
  EXPECT_EQ(kept.keywords(model::active_profile(), ""), profile_ids());
  ASSERT_TRUE(
      model::install_repository_catalog({native::repository_product("alpha"), native::repository_product("beta")}));
  EXPECT_EQ(kept.keywords(model::active_profile(), ""), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(kept.keywords(model::active_profile(), "beta"), std::vector<std::string>{"beta"});
  EXPECT_TRUE(kept.keywords(model::active_profile(), "spread").empty());
}

}  // namespace
}  // namespace tolvane::ui
