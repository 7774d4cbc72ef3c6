#include "search/query.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tolvane::search {
namespace {

using Flat = std::vector<std::pair<int, std::vector<std::pair<std::size_t, std::int32_t>>>>;

Flat flatten(const std::vector<SearchGroup>& groups) {
  Flat flat;
  for (const SearchGroup& group : groups) {
    std::vector<std::pair<std::size_t, std::int32_t>> hits;
    for (const SearchHit& hit : group.hits) hits.emplace_back(hit.index, hit.score);
    flat.emplace_back(group.group, std::move(hits));
  }
  return flat;
}

SearchDocument doc(std::string name, std::string second_name, std::string summary, std::vector<std::string> keywords,
                   std::uint8_t group = 1, bool full_weight = true) {
  static int next_id = 0;
  SearchDocument document;
  document.id = std::string("d").append(std::to_string(next_id++));
  document.name = std::move(name);
  document.second_name = std::move(second_name);
  document.summary = std::move(summary);
  document.description = document.summary + " and more";
  document.keywords = std::move(keywords);
  document.group = group;
  document.full_weight = full_weight;
  return document;
}

// Names, keywords and texts in both scripts, words in either order, vocabulary names and a
// document found only through a keyboard reading or an in-order match.
std::vector<SearchDocument> catalog() {
  return {
      doc("Vellum Photo Editor", "Crop Tool", "Edit photos with layers and masks", {"photo", "raw"}),
      doc("Notes Vellum", "", "Keep your notes in sync", {"markdown"}, 2),
      doc("Photo Studio Pro", "\u0645\u062d\u0631\u0631 \u0627\u0644\u0635\u0648\u0631", "", {"image", "\u0635\u0648\u0631"}),
      doc("\u0645\u062f\u064a\u0631 \u0627\u0644\u0645\u0644\u0641\u0627\u062a", "Files", "\u0645\u062f\u064a\u0631 \u0627\u0644\u0645\u0644\u0641\u0627\u062a \u0627\u0644\u0633\u0631\u064a\u0639", {"files"}, 3),
      doc("Brush Tool", "", "Paint with brushes", {"brush"}),
      doc("Gaussian Blur", "", "Soften an image with a gaussian blur", {"blur", "filter"}, 1, false),
      doc("\u0644\u0627\u0645 \u0633\u0644\u0627\u0645", "", "", {"salam"}),
      doc("Fotoedit", "", "Photo editing in order", {"fe"}),
      doc("Budget Tasks", "Timer", "Plan your week", {"calendar", "tasks"}, 4),
      doc("Lumen Reader", "", "Read and annotate documents", {"pdf", "\u0642\u0627\u0631\u0626"}),
  };
}

// Every prefix that ends on a character boundary, in typing order.
std::vector<std::string> typed(const std::string& query) {
  std::vector<std::string> out;
  for (std::size_t end = 1; end <= query.size(); ++end) {
    if (end < query.size() && (static_cast<unsigned char>(query[end]) & 0xC0) == 0x80) continue;
    out.push_back(query.substr(0, end));
  }
  return out;
}

TEST(SearchSession, EveryKeystrokeFindsWhatASearchOnItsOwnFinds) {
  const SearchIndex index = build_search_index(catalog());
  const std::vector<std::string> preferred = {"d3", "d1"};
  // Each sequence is typed into one session: whole queries one character at a time, with
  // corrections, spaces, emptied fields and texts typed on the other keyboard layout, among them
  // lam then alef, whose reading is not an extension of lam's.
  const std::vector<std::vector<std::string>> sequences = {
      typed("vellum photo editor"),
      typed("notes vellum"),
      typed("photo ed"),
      {"ph", "pho", "ph", "p", "", "g", "ga", "gaussian  b", "gaussian  bl"},
      typed("fotoedtr"),
      typed("lpvv hgwb,"),
      typed("\u0645\u062f\u064a\u0631 \u0627\u0644\u0645\u0644\u0641\u0627\u062a"),
      typed("\u0644\u0627\u0645"),
      typed("\u0633\u0644\u0627\u0645 x"),
      typed("bgl sgh"),
      typed("Files!!  MANAGER"),
      {"a", std::string(600, 'a'), "aa", "aaa"},
  };
  for (const std::size_t limit : {std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
    for (const std::vector<std::string>& sequence : sequences) {
      SearchSession session(index);
      for (const std::string& query : sequence) {
        EXPECT_EQ(flatten(session.search(query, limit, preferred)), flatten(search(index, query, limit, preferred)))
            << "\"" << query << "\" limit " << limit;
      }
    }
  }
}

TEST(SearchSession, IndexWithoutItsSearchFormGivesTheSameResults) {
  // An index put together by hand lacks the masks and text stores; the session then reads the
  // entries and still narrows correctly.
  SearchIndex built = build_search_index(catalog());
  SearchIndex bare;
  bare.documents = built.documents;
  bare.entries = built.entries;
  bare.by_id = built.by_id;
  for (const std::string& query : {std::string("photo editor"), std::string("lpvv hgwb,")}) {
    SearchSession session(bare);
    for (const std::string& prefix : typed(query)) {
      EXPECT_EQ(flatten(session.search(prefix, 100, {})), flatten(search(built, prefix, 100, {}))) << prefix;
    }
  }
}

}  // namespace
}  // namespace tolvane::search
