#pragma once
// A base profile that gives the tray its two optional link items, in force for one test.

#include <gtest/gtest.h>

#include "model/brand_profile.h"
#include "testsupport/profile_state.h"

namespace tolvane::launcher::test {

inline constexpr const char* kSourceUrl = "https://source.example/kesmark/tolvane";
inline constexpr const char* kCommunityUrl = "https://community.example/kesmark";

class LinkedProfile {
 public:
  LinkedProfile() : profile_(model::builtin_profile()) {
    testsupport::reset_profile_state();
    profile_.github_url = kSourceUrl;
    profile_.community_url = kCommunityUrl;
    EXPECT_TRUE(model::set_base_profile(profile_));
  }
  ~LinkedProfile() { testsupport::reset_profile_state(); }
  LinkedProfile(const LinkedProfile&) = delete;
  LinkedProfile& operator=(const LinkedProfile&) = delete;

 private:
  model::BrandProfile profile_;  // the cell keeps a reference to it
};

}  // namespace tolvane::launcher::test
