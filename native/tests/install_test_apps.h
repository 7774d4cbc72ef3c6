#pragma once
// The app rows and profiles of the install tests.

#include <string>

#include "model/brand_profile.h"

namespace tolvane::native {

inline model::ProfileApp install_test_app(std::string id, std::string name) {
  model::ProfileApp app;
  app.id = std::move(id);
  app.name = std::move(name);
  return app;
}

// The built-in profile without catalog mode, so that installs choose release assets. The base
// profile cell keeps a pointer, so the profile lives for the whole run.
inline const model::BrandProfile& profile_without_catalogs() {
  static const model::BrandProfile profile = [] {
    model::BrandProfile p = model::builtin_profile();
    p.catalog_override = false;
    return p;
  }();
  return profile;
}

}  // namespace tolvane::native
