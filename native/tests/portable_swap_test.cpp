// The portable update's steps carried out by a stand-in for the PowerShell script that fails at
// each step in turn: whatever fails, the install folder is the old one whole and the archive is
// kept; after success it is the new version with the user's data, and nothing else is left over.

#include "native/self_update/portable_swap.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/brand_profile.h"
#include "native/runtime/backend_events.h"
#include "native/self_update/self_update.h"
#include "profile_state_fixture.h"
#include "test_files.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
using Kind = SwapStep::Kind;

// The files below a folder, by their path relative to it, with their contents.
using Tree = std::map<std::string, std::string>;

// A missing folder gives an empty tree, and empty folders leave no entry. The names use forward
// slashes on each platform, so they compare equal to the ones written in the tests.
Tree tree_of(const fs::path& folder) {
  Tree tree;
  if (!fs::exists(folder)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      tree[entry.path().lexically_relative(folder).generic_string()] = test_files::read_file(entry.path());
    }
  }
  return tree;
}

// Adds to what the folder already holds, which lets SetUp lay the user's data over the old
// version.
void make_tree(const fs::path& folder, const Tree& tree) {
  for (const auto& [name, content] : tree) {
    const fs::path file = folder / name;
    fs::create_directories(file.parent_path());
    test_files::write_file(file.parent_path(), file.filename().string(), content);
  }
}

// Carries out the plan as the script does, with std::filesystem. The archive is a folder here:
// unpacking copies what it holds. A failure can be set for one step, before it does anything
// or, for the copying steps, half-way through; and for the undo.
class StandIn {
 public:
  explicit StandIn(PortableSwapPaths paths) : paths_(std::move(paths)) {}

  // An index into the plan's steps. Left unset it equals no index, so no step is made to fail.
  std::optional<std::size_t> fail_at;
  // Matters only for Unpack and CarryOver, the steps that copy. Other steps fail before doing
  // anything, whatever this says.
  bool half_way = false;
  bool fail_undo = false;
  bool launcher_runs = false;

  // Runs the plan and writes the result file as the script does.
  void run() {
    const PortableSwapPlan& plan = portable_swap_plan();
    std::size_t done = 0;
    std::optional<std::string> failure;
    try {
      // When a step throws, `done` stays at its index, so it also tells how many steps were
      // completed. A failure at index 3 leaves 3, with steps 0 to 2 done.
      for (; done < plan.steps.size(); ++done) carry_out(plan.steps[done], fail_at == done);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!failure) {
      for (const SwapStep& step : plan.after_success) tidy(step);
      test_files::write_file(paths_.result.parent_path(), paths_.result.filename().string(), "ok\r\n");
      return;
    }
    // Undoes the completed steps, last one first. With `done` at 3 this visits 2, 1 and 0; with 0
    // it visits nothing. The step that failed isn't undone itself, so what it left half-way is up
    // to the tidying.
    for (std::size_t k = done; k-- > 0;) {
      if (!plan.undo[k]) continue;
      // Each undo has its own try, so one that fails adds its text to the reason and the remaining
      // ones still run.
      try {
        carry_out(*plan.undo[k], fail_undo);
      } catch (const std::exception& e) {
        *failure += std::string("; putting back failed: ") + e.what();
      }
    }
    // The result file is written after the tidying, so once it is there the run is over.
    for (const SwapStep& step : plan.after_failure) tidy(step);
    test_files::write_file(paths_.result.parent_path(), paths_.result.filename().string(),
                           "failed\r\n" + *failure + "\r\n");
  }

 private:
  // NewFolder has no path until Unpack has found the folder inside the archive, so a step that
  // names it must come after that one.
  fs::path place(SwapPlace where) const {
    switch (where) {
      case SwapPlace::Install:
        return paths_.install;
      case SwapPlace::Staging:
        return paths_.staging;
      case SwapPlace::NewFolder:
        return new_folder_;
      case SwapPlace::Previous:
        return paths_.previous;
      case SwapPlace::Archive:
        return paths_.archive;
    }
    return {};
  }

  // Copies the entries of `from` that `to` lacks; fails after the first when told to.
  void copy_missing(const fs::path& from, const fs::path& to, bool fail) {
    bool copied = false;
    for (const auto& entry : fs::directory_iterator(from)) {
      const fs::path target = to / entry.path().filename();
      // Looks at top-level entries only and leaves those that exist alone. The new version brings
      // its own resources folder, so the old one is skipped whole and old-only.txt doesn't come
      // along, while TolvaneData is copied with all that is in it.
      if (fs::exists(target)) continue;
      if (fail && copied) throw std::runtime_error("the disk is full");
      fs::copy(entry.path(), target, fs::copy_options::recursive);
      copied = true;
    }
    // With fewer than two entries to copy the loop never reaches its own throw, so the failure
    // asked for is raised here.
    if (fail) throw std::runtime_error("the disk is full");
  }

  void carry_out(const SwapStep& step, bool fail) {
    // Passes a failing copy step on to copy_missing, which breaks off after the first entry, and
    // stops other failing steps right here.
    if (fail && !(half_way && (step.kind == Kind::Unpack || step.kind == Kind::CarryOver))) {
      throw std::runtime_error("step failed");
    }
    const fs::path from = place(step.from);
    const fs::path to = place(step.to);
    switch (step.kind) {
      case Kind::LauncherStopped:
        if (launcher_runs) throw std::runtime_error("the launcher was still running");
        return;
      case Kind::RemoveFolder:
        fs::remove_all(from);
        return;
      case Kind::Unpack: {
        fs::create_directories(to);
        copy_missing(from, to, fail);
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(to)) entries.push_back(entry.path());
        // The single folder inside becomes the new install folder, so an archive with loose files
        // or with several folders can't be used.
        if (entries.size() != 1 || !fs::is_directory(entries.front())) {
          throw std::runtime_error("the archive doesn't hold one folder");
        }
        new_folder_ = entries.front();
        return;
      }
      case Kind::CarryOver:
        copy_missing(from, to, fail);
        return;
      case Kind::Move:
        // On POSIX systems a rename may silently replace an empty folder, so an existing target is
        // refused before it.
        if (fs::exists(to)) throw std::runtime_error("the target exists");
        fs::rename(from, to);
        return;
      case Kind::RemoveFile:
        // The archive is a folder in these tests, which a plain file removal could not delete
        // while it has content.
        fs::remove_all(from);
        return;
    }
  }

  // Errors are dropped: by now the outcome is settled, and something that can't be cleared away
  // must not change it.
  void tidy(const SwapStep& step) {
    std::error_code ignored;
    fs::remove_all(place(step.from), ignored);
  }

  PortableSwapPaths paths_;
  fs::path new_folder_;
};

class PortableSwap : public ProfileStateTest {
 protected:
  void SetUp() override {
    ProfileStateTest::SetUp();
    make_tree(install, old_version);
    make_tree(install, user_data);
    make_tree(paths.archive, {{"Tolvane-0.5.0/tolvane.exe", "new program"},
                              {"Tolvane-0.5.0/resources/strings.txt", "new strings"},
                              {"Tolvane-0.5.0/licenses.txt", "new licenses"}});
  }

  Tree installed() const { return tree_of(install); }
  std::optional<PortableUpdateResult> result() const {
    return parse_portable_update_result(test_files::read_file_if_present(paths.result));
  }

  // `install` is made from `dir`, and `paths` from `install`, so these three have to keep this
  // order.
  testsupport::TempDir dir;
  fs::path install = dir / "Tolvane";
  PortableSwapPaths paths =
      portable_swap_paths(install, install / "TolvaneData" / "cache" / "downloads" / "Tolvane-0.5.0-windows-x64.zip");
  const Tree old_version{{"tolvane.exe", "old program"},
                         {"resources/strings.txt", "old strings"},
                         {"resources/old-only.txt", "gone in 0.5.0"}};
  const Tree user_data{{"portable.txt", ""},
                       {"TolvaneData/data/installed.json", "{\"apps\":{}}"},
                       {"TolvaneData/cache/feed.json", "{}"}};
};

TEST_F(PortableSwap, SuccessPutsTheNewVersionInPlaceWithTheUsersData) {
  StandIn(paths).run();
  // Starts from the user's files alone. Whatever else the old version had, and the archive below
  // TolvaneData, must be gone for the trees to be equal.
  Tree expected = user_data;
  expected["tolvane.exe"] = "new program";
  expected["resources/strings.txt"] = "new strings";
  expected["licenses.txt"] = "new licenses";
  EXPECT_EQ(installed(), expected);
  EXPECT_FALSE(fs::exists(paths.staging));
  EXPECT_FALSE(fs::exists(paths.previous));
  EXPECT_FALSE(fs::exists(paths.archive));
  EXPECT_EQ(result(), (PortableUpdateResult{true, {}}));
}

TEST_F(PortableSwap, AFailureAtAnyStepLeavesTheOldInstallWholeAndKeepsTheArchive) {
  // The archive lies inside the install folder, below TolvaneData, so this tree includes it and
  // the comparison after each failure also proves that it was kept.
  const Tree before = installed();
  const std::size_t steps = portable_swap_plan().steps.size();
  // The folders aren't set up again between the runs. Each failure starts from what the one before
  // it left, so a leftover or a lost file shows up here too.
  for (std::size_t step = 0; step < steps; ++step) {
    for (const bool half_way : {false, true}) {
      SCOPED_TRACE("step " + std::to_string(step) + (half_way ? ", half-way" : ""));
      StandIn stand_in(paths);
      stand_in.fail_at = step;
      stand_in.half_way = half_way;
      stand_in.run();
      EXPECT_EQ(installed(), before);
      EXPECT_FALSE(fs::exists(paths.staging));
      EXPECT_FALSE(fs::exists(paths.previous));
      const std::optional<PortableUpdateResult> outcome = result();
      ASSERT_TRUE(outcome);
      EXPECT_FALSE(outcome->ok);
      EXPECT_FALSE(outcome->reason.empty());
    }
  }
  // And the next attempt, from what the failures left, succeeds.
  StandIn(paths).run();
  EXPECT_EQ(installed().at("tolvane.exe"), "new program");
}

TEST_F(PortableSwap, ALauncherThatStillRunsStopsItBeforeAnythingChanges) {
  const Tree before = installed();
  StandIn stand_in(paths);
  stand_in.launcher_runs = true;
  stand_in.run();
  EXPECT_EQ(installed(), before);
  // The exact reason also shows that no failed undo added its text to it.
  EXPECT_EQ(result(), (PortableUpdateResult{false, "the launcher was still running"}));
}

TEST_F(PortableSwap, WhenPuttingTheOldFolderBackFailsTheResultSaysWhereItIs) {
  const Tree before = installed();
  StandIn stand_in(paths);
  // The last step fails, so the earlier ones are done and the old folder already stands at its
  // place for the previous version. As the undo fails too, it stays there, and the tidying must
  // not delete it.
  stand_in.fail_at = portable_swap_plan().steps.size() - 1;
  stand_in.fail_undo = true;
  stand_in.run();
  EXPECT_EQ(tree_of(paths.previous), before);
  const std::optional<PortableUpdateResult> outcome = result();
  ASSERT_TRUE(outcome);
  EXPECT_NE(outcome->reason.find("putting back failed"), std::string::npos) << outcome->reason;
}

TEST(PortableUpdateResult, TheScriptsTextAndNothingElse) {
  using R = PortableUpdateResult;
  // A byte order mark and either kind of line end are accepted, and further lines of a reason are
  // joined with a space. Other words, other letter case and bytes that aren't UTF-8 give no
  // result. The mark stands in a literal of its own before "failed" because the f and a would
  // otherwise be read as part of the hex escape.
  const std::pair<std::string, std::optional<R>> cases[] = {
      {"ok", R{true, {}}},
      {"ok\r\n", R{true, {}}},
      {"\xEF\xBB\xBFok\r\n", R{true, {}}},
      {"\xEF\xBB\xBF"
       "failed\r\nAccess to the path is denied.\r\n",
       R{false, "Access to the path is denied."}},
      {"failed\nfirst line\nsecond line\n", R{false, "first line second line"}},
      {"failed\n", R{false, "no reason was given"}},
      {"", std::nullopt},
      {"OK", std::nullopt},
      {"done\n", std::nullopt},
      {"failed\n\xFF\n", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_portable_update_result(text), expected) << text;
}

TEST_F(PortableSwap, TheNextStartReportsAFailureOnceAndRemovesTheFile) {
  // The file lies beside the install folder and is named after it, so it isn't touched when that
  // folder is moved. The name must agree with `paths.result`, which is checked below.
  test_files::write_file(dir.path(), "Tolvane.update-result.txt", "failed\r\nthe disk is full\r\n");
  const OwnInstallation own{OwnInstallation::Kind::Portable, install / "tolvane.exe", model::PackageKind::Deb};
  EventQueue events{nullptr};
  report_portable_update_result(own, *model::active_profile(), events);
  const std::vector<BackendEvent> taken = events.take();
  ASSERT_EQ(taken.size(), 1u);
  const auto* notice = std::get_if<event::Notice>(&taken.front());
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->is_error);
  EXPECT_EQ(notice->message, "Tolvane couldn't update itself (the disk is full)");
  EXPECT_FALSE(fs::exists(paths.result));

  // The file is gone after the first report, so a second start has nothing to tell.
  report_portable_update_result(own, *model::active_profile(), events);
  EXPECT_TRUE(events.take().empty());

  // A success is only logged; other installations have no such file.
  test_files::write_file(dir.path(), "Tolvane.update-result.txt", "ok\r\n");
  report_portable_update_result(own, *model::active_profile(), events);
  EXPECT_TRUE(events.take().empty());
  // A success leaves no notice, but its file is removed just as a failure's is.
  EXPECT_FALSE(fs::exists(paths.result));
}

}  // namespace
}  // namespace tolvane::native
