#pragma once
// A catalog of 512 apps for the benchmarks: names, categories and taglines that vary the way a
// real catalog does; and a test profile of any size for libraries past the 512 products one
// catalog may hold.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/brand_profile.h"

namespace tolvane::bench {

inline constexpr std::size_t kApps = 512;

inline const std::vector<std::string> kSubjects = {"photo",  "notes",    "mail",  "calendar", "music",
                                                   "video",  "files",    "paint", "studio",   "reader",
                                                   "sketch", "terminal", "backup"};
inline const std::vector<std::string> kTaglines = {
    "Edit photos with layers, masks and gaussian blur", "Keep your notes in sync across every device",
    "Cut, trim and export videos in minutes", "Browse, search and share your files"};

inline std::string app_id(std::size_t i) { return kSubjects[i % kSubjects.size()] + "-" + std::to_string(i); }

// The first `count` products, at most 512.
inline std::vector<model::RepositoryProduct> catalog(std::size_t count = kApps) {
  std::vector<model::RepositoryProduct> products;
  for (std::size_t i = 0; i < count && i < kApps; ++i) {
    model::RepositoryProduct p;
    p.id = app_id(i);
    p.name = kSubjects[i % kSubjects.size()] + " " + std::to_string(i);
    p.name[0] = static_cast<char>(p.name[0] - 'a' + 'A');
    p.app_id = "org.example." + p.id;
    p.category = {i % 3 == 0 ? "Tools" : "Media", i % 3 == 0 ? "أدوات" : "وسائط"};
    p.tagline = {kTaglines[i % kTaglines.size()], "تحرير الصور بالطبقات والأقنعة"};
    p.icon = {"https://example.test/" + p.id + ".svg", std::string(64, 'a'), 100};
    p.page = {"https://example.test/" + p.id, "https://example.test/ar/" + p.id};
    p.status = "released";
    p.stage = "stable";
    p.order = static_cast<std::int32_t>(i);
    p.source.value = model::ProductSource::KesmarkChannel{"https://example.test/index.json"};
    p.repo_id = "example";
    products.push_back(std::move(p));
  }
  return products;
}

// The built-in profile, taking catalogs, with `count` apps named as the catalog's products are,
// each with a details page; the apps have no catalog product behind them.
inline model::BrandProfile test_profile(std::size_t count) {
  model::BrandProfile profile = model::builtin_profile();
  profile.apps.clear();
  profile.details.clear();
  for (std::size_t i = 0; i < count; ++i) {
    model::ProfileApp app;
    app.id = app_id(i);
    app.name = kSubjects[i % kSubjects.size()] + " " + std::to_string(i);
    app.name[0] = static_cast<char>(app.name[0] - 'a' + 'A');
    app.category = kTaglines[i % kTaglines.size()];
    app.accent = model::kDefaultAccent;
    app.dark = model::kDefaultDark;
    app.light = model::kDefaultLight;
    app.is_new = 1;
    profile.details.push_back({app.id, app.category, app.category, {}, {}, "Published builds only"});
    profile.apps.push_back(std::move(app));
  }
  profile.catalog_override = true;
  return profile;
}

}  // namespace tolvane::bench
