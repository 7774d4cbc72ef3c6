/*
 * Checks how Windows Installer runs are built, queued and judged, without starting a real msiexec.
 * Installs and uninstalls go through an MsiRuntime that points at a scripted runner, a shared
 * InstallerTurn and a fake environment; uninstalls also read a registry fixture. The runner's exit
 * code comes back as success or an error text, while a Recorder collects the progress stages. One
 * test uses real threads to show that runs sharing a turn never overlap.
 */
#include "native/install/msi_runs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "install_test_apps.h"
#include "platform/environment.h"
#include "testsupport/registry_fixture.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(MsiExitMessage, TheTableOfExitCodes) {
  struct Case {
    // Signed, so codes with the top bit set appear negative: 0xC0000005 is 3221225477, and less
    // 4294967296 that gives -1073741819.
    std::int32_t code;
    const char* error;  // null: success
  };
  const Case cases[] = {
      {0, nullptr},
      {1641, nullptr},
      {3010, nullptr},
      {1303, "Windows didn't allow the install (administrator permission is needed)"},
      {1925, "Windows didn't allow the install (administrator permission is needed)"},
      {1602, "cancelled"},
      {1618, "another installation is in progress. Wait for it to finish, then try again."},
      {1, "the Windows Installer stopped with error 1"},
      {1603, "the Windows Installer stopped with error 1603"},
      {-1, "the Windows Installer stopped with error -1"},
      {static_cast<std::int32_t>(0xC0000005u), "the Windows Installer stopped with error -1073741819"},
  };
  for (const Case& c : cases) {
    const Result<void> result = msi_exit_message(c.code);
    if (c.error == nullptr) {
      EXPECT_TRUE(result) << c.code;
    } else {
      // ASSERT leaves the test here, so error() is not read from a success.
      ASSERT_FALSE(result) << c.code;
      EXPECT_EQ(result.error(), c.error);
    }
  }
}

TEST(MsiArguments, InstallAndUninstallRuns) {
  // The expected path is built with fs::path too, because the separator depends on the platform.
  EXPECT_EQ(msi_install_arguments(fs::path("dl") / "photo.msi"),
            (std::vector<std::string>{"/i", (fs::path("dl") / "photo.msi").string(), "/passive", "/norestart"}));
  EXPECT_EQ(msi_uninstall_arguments("{12345678-ABCD-ef01-2345-6789ABCDEF01}"),
            (std::vector<std::string>{"/x", "{12345678-ABCD-ef01-2345-6789ABCDEF01}", "/passive", "/norestart"}));
}

TEST(MsiexecPath, FromSystemRootOrTheWindowsFolder) {
  const platform::EnvironmentLookup unset = [](std::string_view) { return std::optional<std::string>(); };
  EXPECT_EQ(msiexec_path(unset), fs::path("C:\\Windows") / "System32" / "msiexec.exe");
  const platform::EnvironmentLookup set = [](std::string_view name) {
    return std::string(name) == "SystemRoot" ? std::optional<std::string>("D:\\Win") : std::nullopt;
  };
  EXPECT_EQ(msiexec_path(set), fs::path("D:\\Win") / "System32" / "msiexec.exe");
}

TEST(ProductCode, OnlyTheBracedGuidShape) {
  EXPECT_TRUE(is_product_code("{12345678-ABCD-ef01-2345-6789ABCDEF01}"));
  // A good code has 38 characters, 36 of GUID and two braces. The near misses have one digit too
  // few (37) or too many (39), a G where a hex digit belongs, an underscore for a hyphen, or a
  // space after the closing brace.
  for (const char* text : {"", "12345678-ABCD-EF01-2345-6789ABCDEF01", "{12345678-ABCD-EF01-2345-6789ABCDEF0}",
                           "{12345678-ABCD-EF01-2345-6789ABCDEF011}", "{1234567G-ABCD-EF01-2345-6789ABCDEF01}",
                           "{12345678_ABCD-EF01-2345-6789ABCDEF01}", "C:\\Temp\\evil.msi", "Photo",
                           "{12345678-ABCD-EF01-2345-6789ABCDEF01} "}) {
    EXPECT_FALSE(is_product_code(text)) << text;
  }
}

// A fake of the process interface: records each command and answers with the next scripted code.
struct FakeRunner final : MsiexecRunner {
  struct Call {
    fs::path program;
    std::vector<std::string> args;
  };
  std::mutex mutex;
  std::vector<Call> calls;
  // Used up from the front, one per run. An error in place of a code stands for a process that
  // could not be started.
  std::vector<Result<std::uint32_t>> answers;

  Result<std::uint32_t> run(const platform::Command& command) override {
    std::lock_guard lock(mutex);
    Call call{command.program, {}};
    for (const platform::Argument& arg : command.args) call.args.push_back(arg.text);
    calls.push_back(std::move(call));
    // With the script used up, each further run succeeds, so tests list only the answers they care
    // about.
    if (answers.empty()) return 0u;
    // Copied before the erase, which would leave a reference to the front element dangling.
    Result<std::uint32_t> answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
};

// Collects the stages reported by a run. The callback keeps a pointer to this object, so the
// recorder must outlive the run; the mutex lets a test poll copy() while another thread is still
// reporting.
struct Recorder {
  std::mutex mutex;
  std::vector<ProgressStage> stages;
  ProgressCallback callback() {
    return [this](const DownloadProgress& p) {
      std::lock_guard lock(mutex);
      stages.push_back(p.stage);
    };
  }
  std::vector<ProgressStage> copy() {
    std::lock_guard lock(mutex);
    return stages;
  }
};

// The result only points at the turn and the fake, so both must outlive it. SystemRoot is "R",
// which makes the expected program R/System32/msiexec.exe on every machine.
MsiRuntime runtime(InstallerTurn& turn, FakeRunner& fake) {
  MsiRuntime r;
  r.turn = &turn;
  r.msiexec = &fake;
  r.environment = [](std::string_view name) {
    return std::string(name) == "SystemRoot" ? std::optional<std::string>("R") : std::nullopt;
  };
  return r;
}

TEST(MsiInstall, RunsMsiexecAndReadsTheWholeExitCode) {
  InstallerTurn turn;
  FakeRunner fake;
  // One answer for each of the four installs below, in order: a success code, a code with the top
  // bit set, a cancel, and a failed start.
  fake.answers = {3010u, 0xC0000005u, 1602u, make_error("no such file")};
  Recorder progress;
  JobControl control{kJobRun};
  const MsiRuntime r = runtime(turn, fake);

  EXPECT_TRUE(msi_install("photo.msi", control, progress.callback(), r));
  EXPECT_EQ(msi_install("photo.msi", control, progress.callback(), r).error(),
            "the Windows Installer stopped with error -1073741819");
  EXPECT_EQ(msi_install("photo.msi", control, progress.callback(), r).error(), "cancelled");
  EXPECT_EQ(msi_install("photo.msi", control, progress.callback(), r).error(),
            "couldn't start the Windows Installer (no such file)");

  // The failed start counts as well, since the fake records a command before it answers.
  ASSERT_EQ(fake.calls.size(), 4u);
  EXPECT_EQ(fake.calls[0].program, fs::path("R") / "System32" / "msiexec.exe");
  EXPECT_EQ(fake.calls[0].args, msi_install_arguments("photo.msi"));
  // A free turn is taken without a word, and every way out gives it back.
  EXPECT_TRUE(progress.copy().empty());
}

TEST(MsiInstall, ASecondRunWaitsForTheTurnAndCanBeCancelledButNotPaused) {
  InstallerTurn turn;
  // Holds the first run inside the runner until set_value(), so the other two installs are certain
  // to find the turn taken.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::mutex order_mutex;
  std::vector<std::string> order;
  std::atomic<int> runs{0};
  // The first run holds until it is released; every start and end is recorded in order.
  struct HeldRunner final : MsiexecRunner {
    // A local class can't use the variables of the function around it, so it gets them as
    // references.
    std::shared_future<void>& released;
    std::mutex& order_mutex;
    std::vector<std::string>& order;
    std::atomic<int>& runs;
    HeldRunner(std::shared_future<void>& f, std::mutex& m, std::vector<std::string>& o, std::atomic<int>& r)
        : released(f), order_mutex(m), order(o), runs(r) {}
    Result<std::uint32_t> run(const platform::Command& command) override {
      // Argument 0 is "/i" and argument 1 the package, which names the run in the record.
      const std::string name = command.args.at(1).text;
      {
        std::lock_guard lock(order_mutex);
        order.push_back("start " + name);
      }
      // Only the first run sees 0 and waits; later ones pass straight through. The start is
      // recorded before the count rises, so once the test sees 1, the first run is under way and
      // holds the turn.
      if (runs++ == 0) released.wait();
      std::lock_guard lock(order_mutex);
      order.push_back("end " + name);
      return 0u;
    }
  } held{released, order_mutex, order, runs};
  MsiRuntime r;
  r.turn = &turn;
  r.environment = [](std::string_view) { return std::optional<std::string>(); };
  r.msiexec = &held;

  JobControl first_control{kJobRun};
  Recorder first_progress;
  auto first = std::async(std::launch::async,
                          [&] { return msi_install("first.msi", first_control, first_progress.callback(), r); });
  while (runs.load() == 0) std::this_thread::sleep_for(1ms);

  // A waiter that is cancelled ends soon, without ever running msiexec.
  JobControl cancelled_control{kJobRun};
  Recorder cancelled_progress;
  auto cancelled = std::async(std::launch::async, [&] {
    return msi_install("cancelled.msi", cancelled_control, cancelled_progress.callback(), r);
  });
  JobControl second_control{kJobRun};
  Recorder second_progress;
  auto second = std::async(std::launch::async,
                           [&] { return msi_install("second.msi", second_control, second_progress.callback(), r); });
  while (second_progress.copy().empty() || cancelled_progress.copy().empty()) std::this_thread::sleep_for(1ms);

  // Both waiters have reported a stage by now, so the pause and the cancel reach them while they
  // wait and not before.
  second_control = kJobPause;
  const auto asked = std::chrono::steady_clock::now();
  cancelled_control = kJobCancel;
  const Result<void> cancel_result = cancelled.get();
  // The first run still holds the turn here, so the cancelled install can only have ended by
  // noticing its control.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
  EXPECT_EQ(cancel_result.error(), "cancelled");
  // The waiting stage is reported once, however long the wait, and Installing is missing because
  // the turn was never gained.
  EXPECT_EQ(cancelled_progress.copy(), std::vector<ProgressStage>{ProgressStage::WaitingForOtherApp});

  EXPECT_EQ(second.wait_for(300ms), std::future_status::timeout);  // a pause does not end the wait
  // Has to come before first.get(), which would otherwise block for ever on the held run.
  release.set_value();
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());

  EXPECT_TRUE(first_progress.copy().empty());
  // The pause is still set when the turn comes free, yet the install goes ahead and succeeds.
  EXPECT_EQ(second_progress.copy(),
            (std::vector<ProgressStage>{ProgressStage::WaitingForOtherApp, ProgressStage::Installing}));
  // No start falls between another run's start and end, and the cancelled package does not appear
  // at all.
  EXPECT_EQ(order,
            (std::vector<std::string>{"start first.msi", "end first.msi", "start second.msi", "end second.msi"}));
}

class MsiUninstallTest : public ::testing::Test {
 protected:
  void product(const std::string& key) {
    // The name of the uninstall key doubles as the product code, so `key` decides what may be
    // handed to msiexec; both values are the same for each product.
    const std::string path = std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + key;
    registry.set(platform::Hive::LocalMachine, path, "DisplayName", platform::RegistryValue::text("Photo"),
                 platform::RegistryView::Bits64);
    registry.set(platform::Hive::LocalMachine, path, "Publisher", platform::RegistryValue::text("Kesmark"),
                 platform::RegistryView::Bits64);
  }
  MsiRuntime uninstall_runtime() {
    MsiRuntime r = runtime(turn, fake);
    // Detection reads the fixture, so products installed on the test machine can't affect the
    // result.
    r.detection.registry = &registry;
    return r;
  }
  model::ProfileApp app = install_test_app("photo", "Photo");
  testsupport::RegistryFixture registry;
  InstallerTurn turn;
  FakeRunner fake;
  Recorder progress;
  JobControl control{kJobRun};
};

constexpr const char* kCodeA = "{AAAAAAAA-0000-0000-0000-000000000001}";
constexpr const char* kCodeB = "{BBBBBBBB-0000-0000-0000-000000000002}";

TEST_F(MsiUninstallTest, RemovesEveryProductCodeAndStopsAtTheFirstFailure) {
  product(kCodeA);
  product(kCodeB);
  EXPECT_TRUE(msi_uninstall(app, control, progress.callback(), uninstall_runtime()));
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[0].args.at(0), "/x");
  std::vector<std::string> removed{fake.calls[0].args.at(1), fake.calls[1].args.at(1)};
  // Sorted because the test does not depend on the order in which the two products are removed.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{kCodeA, kCodeB}));

  // The fake run deletes nothing, so both products are still registered. The first removal gets
  // 1925; a second would get the default 0 and be recorded, so a single call proves the stop.
  fake.calls.clear();
  fake.answers = {1925u};
  EXPECT_EQ(msi_uninstall(app, control, progress.callback(), uninstall_runtime()).error(),
            "Windows didn't allow the install (administrator permission is needed)");
  EXPECT_EQ(fake.calls.size(), 1u);
}

TEST_F(MsiUninstallTest, PassesOnlyProductCodesToMsiexec) {
  // Name and publisher match the app, but the key is a file path, which msiexec would take as a
  // package to open. It has to be passed over, leaving nothing to remove.
  product("C:\\Temp\\other.msi");
  EXPECT_EQ(msi_uninstall(app, control, progress.callback(), uninstall_runtime()).error(),
            "Photo isn't registered with the Windows Installer");
  product(kCodeA);
  EXPECT_TRUE(msi_uninstall(app, control, progress.callback(), uninstall_runtime()));
  // Counts both uninstalls: the first ran nothing, and the second ran only the real code although
  // the path entry is still there.
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].args.at(1), kCodeA);
}

}  // namespace
}  // namespace tolvane::native
