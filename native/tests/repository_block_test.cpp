/*
 * Tests the rules that decide whether a product may be installed from its repository, and which
 * text the user gets if not. A World describes a stored refresh, the repository list as it is now,
 * and the validity windows; each row of the table changes a part of it. The ask helper loads these
 * into a RepositoryState in the order they would arise, refresh first and later settings second,
 * and turns the answer into text. An empty answer means that nothing blocks the product.
 */
#include "native/kes_backend/repository_block.h"

#include <gtest/gtest.h>

#include <functional>

#include "profile_state_fixture.h"

namespace tolvane::native {
namespace {

using feed::RepositoryConfig;
using feed::RepositoryStatus;

// A fixed clock makes the rows exact to the second, so the limits can be tested on both sides.
constexpr std::int64_t kNow = 1'700'000'000;

// One stored refresh of the built-in repository and a user repository "r" listing "p" (and the
// built-in one listing "core-app"), the current list, and the windows; each case changes a part.
struct World {
  World() {
    RepositoryConfig r;
    r.id = "r";
    r.url = "https://r.example/repo.json";
    r.public_key = std::string(43, 'k') + "=";
    r.status = RepositoryStatus::Ok;
    RepositoryConfig core = feed::default_repository();
    refreshed = {core, r};
    // This is a copy, so a row that edits current leaves refreshed as it was, and the two can
    // disagree as they do when settings change after a refresh.
    current = refreshed;
    model::RepositoryProduct p = repository_product("p");
    p.repo_id = "r";
    model::RepositoryProduct core_app = repository_product("core-app");
    core_app.repo_id = "kesmark";
    products = {p, core_app};
    // The built-in repository gets no window here; a row that needs one adds it under "kesmark".
    windows = {{"r", {kNow - 60, kNow + 3600}}};
  }

  // Relies on the order {core, r} set in the constructor. It must not be called after
  // current.pop_back(), as index 1 would then be out of range.
  RepositoryConfig& current_r() { return current[1]; }

  bool store = true;
  std::vector<RepositoryConfig> refreshed;
  std::vector<RepositoryConfig> current;
  std::vector<model::RepositoryProduct> products;
  RepositoryWindows windows;
};

// Builds a new state for each question, so nothing is left over from the row before.
std::optional<std::string> ask(const World& world, std::string_view id) {
  RepositoryState state;
  if (world.store) {
    state.set_repositories(world.refreshed);
    RepositoryRefresh refresh;
    refresh.repositories = world.refreshed;
    refresh.products = world.products;
    // The refresh is stored under the generation read after the list was set. If the state turned
    // it down, the row would test a world without a refresh, hence the check.
    EXPECT_TRUE(state.store_refresh(state.snapshot().generation, world.refreshed, refresh));
  }
  // Has to follow store_refresh: replacing the list afterwards is what makes a key, address or
  // switch count as changed since the refresh.
  state.set_repositories(world.current);
  state.replace_windows(world.windows);
  RepositorySystem system;
  system.now = [] { return kNow; };
  return error_text(repository_block_reason(id, state, system));
}

// The rules form a ladder in which the first that applies gives the answer, so some rows break two
// rules at once to pin their order.
TEST(RepositoryBlockReason, Ladder) {
  const std::string settings_changed =
      "Repository settings changed; refresh before installing / تغيّرت إعدادات المستودع؛ حدّثه قبل التثبيت";
  const std::string expired = "Repository expired / انتهت صلاحية المستودع";
  struct Case {
    const char* what;
    std::function<void(World&)> change;
    std::optional<std::string> answer;
    // Stands last with a default so that rows about "p" can omit it.
    const char* product = "p";
  };
  // The window rows mark exact limits. With expires at kNow the product is already blocked, while
  // created may lie up to 300 s ahead: kNow + 300 passes and kNow + 301 is refused. A missing
  // window blocks nothing. Removing "r" from current reads as disabled, whereas removing it from
  // refreshed reads as changed settings, because current still holds its own copy.
  const Case cases[] = {
      {"all well", [](World&) {}, std::nullopt},
      {"no refresh stored yet",
       [](World& w) {
         // Offline would block "p" if a refresh were stored, as a later row shows; the empty
         // answer here therefore comes from the missing refresh.
         w.store = false;
         w.current_r().status = RepositoryStatus::Offline;
       },
       std::nullopt},
      {"product not in the refresh", [](World& w) { w.current_r().enabled = false; }, std::nullopt, "other"},
      {"retained", [](World& w) { w.products[0].delisted = true; }, "No longer listed / لم يعد مدرجًا"},
      {"retained beats a disabled repository",
       [](World& w) {
         // Both rules apply, and the answer must be the one about the listing, not "Repository
         // disabled".
         w.products[0].delisted = true;
         w.current_r().enabled = false;
       },
       "No longer listed / لم يعد مدرجًا"},
      {"source unknown to this version",
       [](World& w) { w.products[0].source.value = model::ProductSource::Unsupported{}; },
       "Not supported by this Tolvane version"},
      {"disabled since", [](World& w) { w.current_r().enabled = false; }, "Repository disabled"},
      {"removed since", [](World& w) { w.current.pop_back(); }, "Repository disabled"},
      {"key replaced since", [](World& w) { w.current_r().public_key = std::string(43, 'j') + "="; }, settings_changed},
      {"address replaced since", [](World& w) { w.current_r().url = "https://r.example/new.json"; }, settings_changed},
      {"not in the refreshed list", [](World& w) { w.refreshed.pop_back(); }, settings_changed},
      {"no window", [](World& w) { w.windows.clear(); }, std::nullopt},
      {"expired a second ago", [](World& w) { w.windows["r"].expires = kNow - 1; }, expired},
      {"expires this second", [](World& w) { w.windows["r"].expires = kNow; }, expired},
      {"created 300 s ahead", [](World& w) { w.windows["r"].created = kNow + 300; }, std::nullopt},
      {"created 301 s ahead", [](World& w) { w.windows["r"].created = kNow + 301; }, expired},
      {"cached copy in its window", [](World& w) { w.current_r().status = RepositoryStatus::OfflineCached; },
       std::nullopt},
      {"cached copy past its window",
       [](World& w) {
         // The status by itself does not block, as the row before shows, so it is the window that
         // decides for a cached copy.
         w.current_r().status = RepositoryStatus::OfflineCached;
         w.windows["r"].expires = kNow - 1;
       },
       expired},
      {"gone from its address, its cached copy in its window",
       [](World& w) { w.current_r().status = RepositoryStatus::NotFound; }, std::nullopt},
      {"offline", [](World& w) { w.current_r().status = RepositoryStatus::Offline; }, "Offline"},
      {"signature", [](World& w) { w.current_r().status = RepositoryStatus::SignatureInvalid; }, "Signature not valid"},
      {"document expired", [](World& w) { w.current_r().status = RepositoryStatus::Expired; }, "Expired"},
      {"unsupported", [](World& w) { w.current_r().status = RepositoryStatus::Unsupported; },
       "Not supported by this Tolvane version"},
      {"status disabled", [](World& w) { w.current_r().status = RepositoryStatus::Disabled; }, "Disabled"},
      {"core falling back to the built-in catalog", [](World& w) { w.current[0].status = RepositoryStatus::Offline; },
       std::nullopt, "core-app"},
      {"core with an expired window",
       [](World& w) {
         // For "r" the status Expired answers "Expired". Here the two-language text is expected,
         // so the answer comes from the window that ended at kNow - 1 and not from the status.
         w.current[0].status = RepositoryStatus::Expired;
         w.windows["kesmark"] = {kNow - 100, kNow - 1};
       },
       expired, "core-app"},
  };
  for (const Case& c : cases) {
    // Each row starts from an unchanged World, so rows can be added or reordered freely.
    World world;
    c.change(world);
    EXPECT_EQ(ask(world, c.product), c.answer) << c.what;
  }
}

}  // namespace
}  // namespace tolvane::native
