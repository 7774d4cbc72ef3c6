#pragma once
// A fixture for tests that touch the process-wide profile state: every test starts and ends with no
// base profile, no installed catalog and zero install counters.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/brand_profile.h"
#include "model/release.h"
#include "model/version.h"
#include "testsupport/profile_state.h"

namespace tolvane::native {

// A small valid product of the repository "example"; `id` must be a lower-case word.
inline model::RepositoryProduct repository_product(const std::string& id, std::uint64_t icon_size = 100) {
  model::RepositoryProduct p;
  p.id = id;
  p.name = "Name of " + id;
  p.app_id = "org.example." + id;
  p.category = {"Category", "فئة"};
  p.tagline = {"Tagline of " + id, "شعار"};
  p.icon = {"https://example.test/icons/" + id + ".svg", std::string(64, 'a'), icon_size};
  p.page = {"https://example.test/" + id + "/", "https://example.test/ar/" + id + "/"};
  p.status = "released";
  p.stage = "beta";
  p.source.value = model::ProductSource::KesmarkChannel{"https://example.test/index.json"};
  p.repo_id = "example";
  return p;
}

// A release whose tag and name are `tag`, with the version read from it.
inline model::Release tagged_release(const std::string& tag) {
  model::Release r;
  r.tag = tag;
  r.name = tag;
  r.version = model::parse_version(tag);
  return r;
}

class ProfileStateTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::reset_profile_state(); }
  void TearDown() override { testsupport::reset_profile_state(); }

  static model::RepositoryProduct product(const std::string& id, std::uint64_t icon_size = 100) {
    return repository_product(id, icon_size);
  }
};

}  // namespace tolvane::native
