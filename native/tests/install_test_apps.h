#pragma once
// The app rows and profiles of the install tests.

#include <string>

#include "model/brand_profile.h"

namespace tolvane::native {

inline ProfileApp install_test_app(std::string id, std::string name) {
  ProfileApp app;
  app.id = std::move(id);
  app.name = std::move(name);
  return app;
}

// The built-in profile without catalog mode, so that installs choose release assets. The base
// profile cell keeps a pointer, so the profile lives for the whole run.
inline const BrandProfile& profile_without_catalogs() {
  static const BrandProfile profile = [] {
    BrandProfile p = builtin_profile();
    p.catalog_override = false;
    return p;
  }();
  return profile;
}

}  // namespace tolvane::native
