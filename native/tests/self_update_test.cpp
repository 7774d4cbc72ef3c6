/*
 * Tests the launcher's self-update from the decision down to the text of the PowerShell scripts,
 * without starting an installer. The first tests cover plain functions: the version in use, the
 * attempt record that stops a release from being retried within a day, and the exact script text.
 * RunSelfUpdate then drives a whole run with services that log their calls, so the order of steps
 * can be compared as a list of strings. SelfUpdateJobTest covers the worker around such a run:
 * which events it posts, and how it leaves the job table and the restarting flag.
 */
#include "native/self_update/self_update.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "local_agent.h"
#include "model/brand_profile.h"
#include "model/version.h"
#include "native/jobs/backend_state.h"
#include "native/self_update/portable_swap.h"
#include "native/self_update/self_update_service.h"
#include "profile_state_fixture.h"
#include "test_files.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
using test_files::read_file;
using test_files::write_file;

constexpr std::int64_t kDay = 86400;
constexpr std::string_view kFormatDiffers =
    "The update package format differs from this installation / صيغة التحديث لا تطابق التثبيت الحالي";

// Going through char8_t makes the path read the bytes as UTF-8 on every platform; a plain char
// string would be read in the system's code page on Windows.
fs::path utf8_path(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

TEST(CurrentVersion, PretendVersionWhenItReadsAsOne) {
  struct Case {
    std::optional<std::string> pretend;
    std::string expected;
  };
  // A short version is filled up, so "0.1" becomes 0.1.0, and blanks and a leading v are dropped.
  // Unset, empty and unreadable values all fall back to 0.4.1, so a bad setting can't leave the
  // launcher without a version.
  const Case cases[] = {
      {std::nullopt, "0.4.1"}, {"0.1", "0.1.0"}, {" v0.5.0 ", "0.5.0"},
      {"no version", "0.4.1"}, {"", "0.4.1"},    {"1.2.3-beta.1", "1.2.3-beta.1"},
  };
  for (const Case& c : cases) {
    // Answers for the one expected variable name; a lookup under another name would find nothing
    // and fail the cases that pretend a version.
    const auto environment = [&](std::string_view name) -> std::optional<std::string> {
      if (name != kPretendVersionVariable) return std::nullopt;
      return c.pretend;
    };
    const std::optional<model::SemVer> version = current_version_from(environment);
    ASSERT_TRUE(version);
    EXPECT_EQ(model::to_string(*version), c.expected) << c.pretend.value_or("(unset)");
  }
}

TEST(AttemptRecord, HoldsBackOnlyThatTagForADay) {
  constexpr std::int64_t t = 1'700'000'000;
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::string record;
    std::string tag;
    std::int64_t now;
    bool held;
  };
  // The record is two lines, the tag and the Unix time of the attempt. The cases below start from
  // this text, so the format is pinned first.
  const std::string record = attempt_record_text("v0.5.0", t);
  ASSERT_EQ(record, "v0.5.0\n1700000000\n");
  // The hold covers ages from 0 to 86399 seconds and ends at exactly 86400. The tag must match as
  // text, a leading plus sign and further lines are accepted, and a time that doesn't parse as a
  // whole number means no hold. In the last cases the record is at the smallest 64-bit value and
  // the clock at the largest: the age doesn't fit 64 bits, so a plain subtraction would overflow.
  // With -5 and 10 the age is 15 seconds, so the hold applies.
  const Case cases[] = {
      {record, "v0.5.0", t, true},
      {record, "v0.5.0", t + kDay - 1, true},
      {record, "v0.5.0", t + kDay, false},
      {record, "0.5.0", t + 1, false},  // the same version without its v is another tag
      {record, "v0.6.0", t + 1, false},
      {"v0.5.0\r\n1700000000\r\n", "v0.5.0", t + 1, true},  // CRLF reads as usual
      {"v0.5.0\n1700000000", "v0.5.0", t + 1, true},        // no final line feed
      {"v0.5.0\n+1700000000\nmore\nlines\n", "v0.5.0", t + 1, true},
      {"v0.5.0\n", "v0.5.0", t, false},  // one line only
      {"v0.5.0", "v0.5.0", t, false},
      {"v0.5.0\n\n", "v0.5.0", t, false},
      {"v0.5.0\n1700000000 \n", "v0.5.0", t, false},  // a blank in the number
      {"v0.5.0\n 1700000000\n", "v0.5.0", t, false},
      {"v0.5.0\n17e8\n", "v0.5.0", t, false},
      {"v0.5.0\n-\n", "v0.5.0", t, false},
      {"v0.5.0\n99999999999999999999\n", "v0.5.0", t, false},  // beyond 64 bits
      {"", "", t, false},
      // Dated in the future (the clock was set back): held back, however far.
      {"v0.5.0\n1700000001\n", "v0.5.0", t, true},
      {"v0.5.0\n1700086400\n", "v0.5.0", t, true},
      {"v0.5.0\n9223372036854775807\n", "v0.5.0", min, true},
      {"v0.5.0\n1700000001\n", "v0.6.0", t, false},  // but only that release
      // Extreme values: the difference must not overflow.
      {"v0.5.0\n-9223372036854775808\n", "v0.5.0", max, false},
      {"v0.5.0\n-9223372036854775808\n", "v0.5.0", min, true},
      {"v0.5.0\n-5\n", "v0.5.0", 10, true},
      {"v0.5.0\n9223372036854775807\n", "v0.5.0", max, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(attempt_holds_back(c.record, c.tag, c.now), c.held) << "[" << c.record << "] " << c.tag << " " << c.now;
  }
}

TEST(AttemptRecord, ReadFromTheDataFolder) {
  testsupport::TempDir data;
  model::Release release;
  release.tag = "v0.5.0";
  EXPECT_FALSE(self_update_recently_attempted_at(data.path(), release, 100));  // no record
  write_file(data.path(), "self-update.txt", "v0.5.0\n50\n");
  EXPECT_EQ(attempt_record_file(data.path()), data.path() / "self-update.txt");
  // The time is passed in, so the age is 100 - 50 = 50 seconds, well within the day.
  EXPECT_TRUE(self_update_recently_attempted_at(data.path(), release, 100));
  write_file(data.path(), "self-update.txt", "v0.5.0\xff\n50\n");  // not UTF-8
  EXPECT_FALSE(self_update_recently_attempted_at(data.path(), release, 100));
}

// The paths of a user named O'Brien, as Windows writes them.
const fs::path kPackage =
    utf8_path(R"(C:\Users\O'Brien\AppData\Local\Tolvane\downloads\Tolvane-0.5.0-windows-x64.msi)");
// Outside Windows a backslash is no separator, so each of these paths is a single component there.
// The tests that use them compare text and don't depend on their parent folders.
const fs::path kArchive =
    utf8_path(R"(C:\Users\O'Brien\AppData\Local\Tolvane\downloads\Tolvane-0.5.0-windows-x64.zip)");
const fs::path kPortableFolder = utf8_path(R"(C:\Users\O'Brien\Tolvane)");
const fs::path kExecutable = utf8_path(R"(C:\Users\O'Brien\AppData\Local\Programs\Tolvane\tolvane.exe)");

// There are two levels of quoting. The literal doubles apostrophes for PowerShell; the argument
// form adds double quotes inside it, because Start-Process joins its arguments with blanks and a
// path with a blank would otherwise fall apart.
TEST(UpdateScripts, QuotedPaths) {
  EXPECT_EQ(powershell_literal(kPortableFolder), R"('C:\Users\O''Brien\Tolvane')");
  EXPECT_EQ(powershell_quoted_argument(kPortableFolder), R"('"C:\Users\O''Brien\Tolvane"')");
  // PowerShell also ends a single-quoted literal at a typographic quote; "$" and "`" are literal there.
  EXPECT_EQ(powershell_literal(utf8_path("C:\\Users\\O\u2019Brien $x `n")), "'C:\\Users\\O\u2019\u2019Brien $x `n'");
}

// The package path appears twice, quoted as an argument for msiexec and as a plain literal for
// Remove-Item. -Wait has to stay: without it the package could be deleted while the installer
// still reads it.
TEST(UpdateScripts, InstallerPackage) {
  EXPECT_EQ(installer_update_script(kPackage),
            R"(Start-Process -FilePath (Join-Path $env:SystemRoot 'System32\msiexec.exe') -ArgumentList '/i',)"
            R"('"C:\Users\O''Brien\AppData\Local\Tolvane\downloads\Tolvane-0.5.0-windows-x64.msi"',)"
            R"('/passive','/norestart' -Wait; Remove-Item -LiteralPath )"
            R"('C:\Users\O''Brien\AppData\Local\Tolvane\downloads\Tolvane-0.5.0-windows-x64.msi')"
            R"( -ErrorAction SilentlyContinue)");
}

TEST(UpdateScripts, PortableArchiveIsSwappedInOnlyWhenComplete) {
  const PortableSwapPaths paths = portable_swap_paths(kPortableFolder, kArchive);
  // The working paths are siblings of the installation, made by adding a suffix to its folder
  // name. That keeps them out of the folder being replaced and lets the swap be a rename next to
  // it.
  EXPECT_EQ(paths.staging, utf8_path(R"(C:\Users\O'Brien\Tolvane.update-staging)"));
  EXPECT_EQ(paths.previous, utf8_path(R"(C:\Users\O'Brien\Tolvane.update-previous)"));
  EXPECT_EQ(paths.result, utf8_path(R"(C:\Users\O'Brien\Tolvane.update-result.txt)"));
  // $done counts the finished steps, so the catch part knows how far it got. Up to 5 the
  // installation hasn't been moved: a failure only clears staging and writes "failed" with the
  // reason. At 6 the old folder is already at $p and is moved back. At 0 the launcher was still
  // running, and exit 1 also skips the Start-Process that follows the script. On success the old
  // folder, staging and the archive are removed; after a failure the archive stays. Top-level
  // entries that the new folder lacks are copied before the swap, so a user's own files survive.
  EXPECT_EQ(
      portable_update_script(4242, paths),
      R"($i = 'C:\Users\O''Brien\Tolvane'; $s = 'C:\Users\O''Brien\Tolvane.update-staging'; )"
      R"($p = 'C:\Users\O''Brien\Tolvane.update-previous'; )"
      R"($a = 'C:\Users\O''Brien\AppData\Local\Tolvane\downloads\Tolvane-0.5.0-windows-x64.zip'; )"
      R"($r = 'C:\Users\O''Brien\Tolvane.update-result.txt'; $n = $null; $done = 0; $m = $null; )"
      R"(try { $ErrorActionPreference = 'Stop'; )"
      R"(if (Get-Process -Id 4242 -ErrorAction SilentlyContinue) { throw 'the launcher was still running' }; $done = 1; )"
      R"(if (Test-Path -LiteralPath $s) { Remove-Item -LiteralPath $s -Recurse -Force }; $done = 2; )"
      R"(if (Test-Path -LiteralPath $p) { Remove-Item -LiteralPath $p -Recurse -Force }; $done = 3; )"
      R"(Expand-Archive -LiteralPath $a -DestinationPath $s -Force; $t = @(Get-ChildItem -LiteralPath $s -Force); )"
      R"(if ($t.Count -ne 1 -or -not $t[0].PSIsContainer) { throw 'the archive doesn''t hold one folder' }; )"
      R"($n = $t[0].FullName; $done = 4; )"
      R"(foreach ($e in @(Get-ChildItem -LiteralPath $i -Force)) { $c = Join-Path $n $e.Name; )"
      R"(if (-not (Test-Path -LiteralPath $c)) { Copy-Item -LiteralPath $e.FullName -Destination $c -Recurse -Force } }; )"
      R"($done = 5; Move-Item -LiteralPath $i -Destination $p; $done = 6; Move-Item -LiteralPath $n -Destination $i; )"
      R"($done = 7; } catch { $m = $_.Exception.Message }; $ErrorActionPreference = 'Continue'; )"
      R"(if ($null -eq $m) { Remove-Item -LiteralPath $p -Recurse -Force -ErrorAction SilentlyContinue; )"
      R"(Remove-Item -LiteralPath $s -Recurse -Force -ErrorAction SilentlyContinue; )"
      R"(Remove-Item -LiteralPath $a -Force -ErrorAction SilentlyContinue; )"
      R"(Set-Content -LiteralPath $r -Value 'ok' -Encoding UTF8 -ErrorAction SilentlyContinue } else { )"
      R"(if ($done -gt 5) { try { Move-Item -LiteralPath $p -Destination $i -ErrorAction Stop } )"
      R"(catch { $m += '; putting back ' + $i + ' failed: ' + $_.Exception.Message } }; )"
      R"(Remove-Item -LiteralPath $s -Recurse -Force -ErrorAction SilentlyContinue; )"
      R"(Set-Content -LiteralPath $r -Value @('failed', $m) -Encoding UTF8 -ErrorAction SilentlyContinue; )"
      R"(if ($done -eq 0) { exit 1 } })");
}

TEST(UpdateScripts, CommandWaitsRunsAndRestartsWithoutThePretendVersion) {
  // The script runs between the wait and the restart: the wait lets the launcher release its
  // files, and the restart has to come after the new version is in place. The wait gives up after
  // 60 seconds, which is why the portable script checks for the process again.
  const std::string text = powershell_command_text(4242, "SCRIPT", kExecutable);
  EXPECT_EQ(text, R"(Wait-Process -Id 4242 -Timeout 60 -ErrorAction SilentlyContinue; SCRIPT; )"
                  R"(Start-Process -FilePath 'C:\Users\O''Brien\AppData\Local\Programs\Tolvane\tolvane.exe')");

  const platform::Command command = powershell_command(4242, "SCRIPT", kExecutable);
  EXPECT_EQ(command.program, fs::path("powershell.exe"));
  // The whole command text is one argument after -Command, so the quoting inside it is
  // PowerShell's alone.
  const std::vector<platform::Argument> args{"-NoProfile",   "-NonInteractive", "-ExecutionPolicy", "Bypass",
                                             "-WindowStyle", "Hidden",          "-Command",         text};
  EXPECT_EQ(command.args, args);
  ASSERT_EQ(command.environment.size(), 1u);
  // An entry without a value removes the variable from the child's environment. Otherwise the
  // restarted launcher would inherit the pretend version and go on reporting the old number.
  EXPECT_EQ(command.environment[0].name, "BRINDLE_LAUNCHER_PRETEND_VERSION");
  EXPECT_FALSE(command.environment[0].value);
  // Outside the folder the update replaces, when that folder is there.
  testsupport::TempDir base;
  // The working folder is two levels above the executable. "Tolvane" itself isn't created here,
  // which shows that only the folder above it has to exist; with "gone" absent as well, no working
  // folder is set. A process standing in the folder to be replaced would keep Windows from moving
  // it.
  EXPECT_EQ(powershell_command(1, "SCRIPT", base / "Tolvane" / "tolvane.exe").working_folder, base.path());
  EXPECT_EQ(powershell_command(1, "SCRIPT", base / "gone" / "Tolvane" / "tolvane.exe").working_folder, std::nullopt);
}

// The size and the hash are filler. They are enough because the download service in these tests is
// replaced and reads no bytes.
model::Asset asset(const std::string& name) {
  return model::Asset{name, 1234, "https://download.example.test/" + name, std::string(64, 'a')};
}

model::Release launcher_release(std::vector<model::Asset> assets) {
  model::Release r;
  r.tag = "v0.5.0";
  r.version = model::parse_semver_strict("0.5.0");
  r.name = "Tolvane 0.5.0";
  r.assets = std::move(assets);
  return r;
}

// One update run against recording services.
class RunSelfUpdate : public ProfileStateTest {
 protected:
  void use_release_feed_profile() {
    // The cell keeps a pointer: the profile must outlive the test.
    static const model::BrandProfile profile = [] {
      model::BrandProfile p = model::builtin_profile();
      p.catalog_override = false;
      return p;
    }();
    ASSERT_TRUE(model::set_base_profile(profile));
  }

  // Builds a request whose callbacks write into the fixture: progress goes to `progress`, and the
  // restart step adds "restart" to `calls` and returns `restart_result`. The callbacks capture the
  // fixture, so a request mustn't outlive the test.
  SelfUpdateRequest request(OwnInstallation::Kind kind, std::vector<model::Asset> assets) {
    SelfUpdateRequest r{launcher_release(std::move(assets)),
                        OwnInstallation{kind, exe_folder / "tolvane.exe", model::PackageKind::Deb},
                        model::HostPlatform{model::HostOs::Windows, model::HostArch::X64},
                        local_agent({}),
                        dirs_under(dir.path()),
                        control,
                        [this](const DownloadProgress& p) { progress.push_back(p); },
                        [this]() -> Result<void> {
                          calls.push_back("restart");
                          return restart_result;
                        },
                        model::active_profile()};
    return r;
  }

  // Each service that acts adds a line to `calls`, so one comparison shows which steps ran, in
  // which order and with which file. The clock and the process id are fixed, which makes the
  // record and the scheduled command predictable.
  SelfUpdateServices services() {
    SelfUpdateServices s;
    // An empty `channel_package` stands for a channel that has no build for this installation.
    s.channel_build = [this](std::string_view id, const model::Release&) {
      calls.push_back("build " + std::string(id));
      return channel_package;
    };
    s.check_channel_build = [this](const InstallBuild&, const fs::path& exe) -> Result<void> {
      calls.push_back("check " + exe.filename().string());
      return {};
    };
    s.authorize_download = [this](const InstallBuild&, const fs::path& file) -> Result<void> {
      calls.push_back("authorize " + file.filename().string());
      return {};
    };
    s.download = [this](const SelfUpdateRequest&, const InstallBuild& p) -> Result<fs::path> {
      calls.push_back("download " + p.asset.name);
      // A set `download_error` ends the step after it has been logged, so the call list still
      // shows that the download was tried.
      if (download_error) return make_error(*download_error);
      return downloads / p.asset.name;
    };
    s.now = [] { return std::int64_t{1'700'000'000}; };
    s.process_id = [] { return std::uint32_t{4242}; };
    s.schedule = [this](std::uint32_t pid, std::string_view script, const fs::path& exe) -> Result<void> {
      calls.push_back("schedule " + std::to_string(pid) + " " + exe.filename().string());
      // The script is kept apart from `calls` because it is long and is compared with its own
      // builder function.
      scheduled_script = std::string(script);
      return {};
    };
    return s;
  }

  testsupport::TempDir dir;
  fs::path exe_folder = dir.path() / "Tolvane";
  fs::path downloads = dir.path() / "cache" / "downloads";
  std::shared_ptr<JobControl> control = std::make_shared<JobControl>(kJobRun);
  std::vector<DownloadProgress> progress;
  std::vector<std::string> calls;
  // With these left at their defaults the channel has no build, the download succeeds and the
  // restart is allowed; a test sets just the one it needs.
  std::optional<InstallBuild> channel_package;
  std::optional<std::string> download_error;
  Result<void> restart_result;
  std::string scheduled_script;
};

TEST_F(RunSelfUpdate, InstalledCopyGetsTheInstallerScriptAndARecord) {
  use_release_feed_profile();
  // The archive is listed first, so choosing the .msi shows that the package kind decides and not
  // the position.
  const Result<void> done = run_self_update(
      request(OwnInstallation::Kind::Msi,
              {asset("tolvane-0.5.0-windows-x64-portable.zip"), asset("tolvane-0.5.0-windows-x64.msi")}),
      services());
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(calls, (std::vector<std::string>{"download tolvane-0.5.0-windows-x64.msi", "restart",
                                             "schedule 4242 tolvane.exe"}));
  EXPECT_EQ(scheduled_script, installer_update_script(downloads / "tolvane-0.5.0-windows-x64.msi"));
  // The replaced download reports no progress, so the single entry is the one that the run itself
  // sends before handing over.
  EXPECT_EQ(progress, (std::vector<DownloadProgress>{{ProgressStage::Installing, 0, 0}}));
  EXPECT_EQ(read_file(dir.path() / "data" / "self-update.txt"), "v0.5.0\n1700000000\n");
}

TEST_F(RunSelfUpdate, PortableCopyGetsTheArchiveScript) {
  use_release_feed_profile();
  // The same two packages in the opposite order, with the .msi first. The swap paths come from the
  // folder of the executable, not from the data or cache folder.
  const Result<void> done = run_self_update(
      request(OwnInstallation::Kind::Portable,
              {asset("tolvane-0.5.0-windows-x64.msi"), asset("tolvane-0.5.0-windows-x64-portable.zip")}),
      services());
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(scheduled_script,
            portable_update_script(
                4242, portable_swap_paths(exe_folder, downloads / "tolvane-0.5.0-windows-x64-portable.zip")));
}

TEST_F(RunSelfUpdate, NoPackageOfTheNeededKindDownloadsNothing) {
  use_release_feed_profile();
  // The run stops before the first service call, so neither a download nor a restart is begun for
  // a release that can't be installed.
  const Result<void> done = run_self_update(
      request(OwnInstallation::Kind::Msi, {asset("tolvane-0.5.0-windows-x64-portable.zip")}), services());
  EXPECT_EQ(done.error(), "Tolvane 0.5.0 has no Installer (.msi) for Windows x64");
  EXPECT_TRUE(calls.empty());
}

TEST_F(RunSelfUpdate, CatalogModeChecksTheChannelAroundTheDownload) {
  channel_package = InstallBuild{asset("Tolvane-0.5.0.msi"), model::PackageKind::Msi};
  // The request carries no assets, so the package can only come from the channel. The installed
  // executable is checked before the download and again after the restart step, and the downloaded
  // file is authorized between that step and the second check. Both can change during the wait, so
  // the last checks sit directly before scheduling.
  const Result<void> done = run_self_update(request(OwnInstallation::Kind::Msi, {}), services());
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(calls, (std::vector<std::string>{"build tolvane", "check tolvane.exe", "download Tolvane-0.5.0.msi",
                                             "restart", "authorize Tolvane-0.5.0.msi", "check tolvane.exe",
                                             "schedule 4242 tolvane.exe"}));
}

TEST_F(RunSelfUpdate, CatalogModeRefusesAChannelBuildOfAnotherKind) {
  // An archive is offered to an installation made by the installer. The run ends right after the
  // channel lookup, before a download.
  channel_package = InstallBuild{asset("Tolvane-0.5.0.zip"), model::PackageKind::PortableZip};
  EXPECT_EQ(run_self_update(request(OwnInstallation::Kind::Msi, {}), services()).error(), kFormatDiffers);
  EXPECT_EQ(calls, (std::vector<std::string>{"build tolvane"}));

  // No channel build at all gives the same message as a release without a fitting package, not the
  // one about formats.
  channel_package.reset();
  calls.clear();
  EXPECT_EQ(run_self_update(request(OwnInstallation::Kind::Msi, {}), services()).error(),
            "Tolvane 0.5.0 has no Installer (.msi) for Windows x64");
}

TEST_F(RunSelfUpdate, CancelledDownloadOrRestartWritesNoRecord) {
  use_release_feed_profile();
  download_error = "cancelled";
  // One request serves both runs; only the fixture's error fields change between them.
  auto r = request(OwnInstallation::Kind::Msi, {asset("tolvane-0.5.0-windows-x64.msi")});
  EXPECT_EQ(run_self_update(r, services()).error(), "cancelled");
  EXPECT_EQ(calls, (std::vector<std::string>{"download tolvane-0.5.0-windows-x64.msi"}));

  download_error.reset();
  // Other work can refuse the restart, and its reason is returned unchanged. No record may be
  // written in that case, since it would hold the same release back for a day although nothing was
  // replaced. The empty progress list shows that Installing isn't reported before the restart is
  // agreed.
  restart_result = make_error("Tolvane didn't restart to update: Notes was still installing.");
  EXPECT_EQ(run_self_update(r, services()).error(), "Tolvane didn't restart to update: Notes was still installing.");
  EXPECT_FALSE(fs::exists(dir.path() / "data" / "self-update.txt"));
  EXPECT_TRUE(progress.empty());
}

TEST_F(RunSelfUpdate, AnUnwritableRecordIsLoggedAndTheUpdateGoesOn) {
  use_release_feed_profile();
  // A plain file named "data" keeps the record's folder from being created, so writing the record
  // fails on every platform without changing permissions.
  write_file(dir.path(), "data", "a file where the data folder should be");
  testsupport::LogCapture log;
  const Result<void> done =
      run_self_update(request(OwnInstallation::Kind::Msi, {asset("tolvane-0.5.0-windows-x64.msi")}), services());
  ASSERT_TRUE(done) << done.error();
  const std::vector<std::string> warnings = log.messages("brindle_launcher_native::self_update");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("couldn't record the self-update: ", 0), 0u) << warnings[0];
}

TEST_F(RunSelfUpdate, OtherInstallationsCannotBeReplacedFromHere) {
  use_release_feed_profile();
  // The release does hold a fitting AppImage, so the refusal comes from the kind of installation
  // and not from a lack of packages.
  auto r = request(OwnInstallation::Kind::AppImage, {asset("tolvane-0.5.0-linux-x86_64.AppImage")});
  r.platform = model::HostPlatform{model::HostOs::Linux, model::HostArch::X64};
  EXPECT_EQ(run_self_update(r, services()).error(),
            "this copy of Tolvane can't update itself; download the new version instead");

  auto rootless = request(OwnInstallation::Kind::Portable, {asset("tolvane-0.5.0-windows-x64-portable.zip")});
  // A bare file name has no parent folder, so there would be nothing to swap; the run must stop
  // before it derives the staging paths from an empty one.
  rootless.installation.executable = "tolvane.exe";
  EXPECT_EQ(run_self_update(rootless, services()).error(), "the launcher isn't in a folder");
}

TEST_F(RunSelfUpdate, SchedulingFailureIsTheResult) {
  use_release_feed_profile();
  SelfUpdateServices s = services();
  // Replaces just the last step, so everything before it succeeds and the returned error can only
  // be the scheduling one.
  s.schedule = [](std::uint32_t, std::string_view, const fs::path&) -> Result<void> {
    return make_error("couldn't schedule the update (couldn't start it (no such program))");
  };
  EXPECT_EQ(run_self_update(request(OwnInstallation::Kind::Msi, {asset("tolvane-0.5.0-windows-x64.msi")}), s).error(),
            "couldn't schedule the update (couldn't start it (no such program))");
}

// The worker body with a runner in place of the update.
class SelfUpdateJobTest : public ProfileStateTest {
 protected:
  // Registers the launcher's own job under "tolvane" first, because the worker is expected to find
  // it there and remove it at the end. The release has no assets, since the runner passed in by
  // the test takes the place of the real update.
  LauncherUpdateJob job(bool with_http) {
    state->jobs.with([&](auto& jobs) { jobs.emplace("tolvane", control); });
    LauncherUpdateJob j{std::make_shared<const OwnInstallation>(OwnInstallation{
                            OwnInstallation::Kind::Msi, dir.path() / "tolvane.exe", model::PackageKind::Deb}),
                        model::HostPlatform{},
                        launcher_release({}),
                        state,
                        control,
                        dirs_under(dir.path()),
                        std::nullopt,
                        model::active_profile()};
    if (with_http) j.http = local_agent({});
    return j;
  }

  bool launcher_job_registered() {
    return state->jobs.with([](auto& jobs) { return jobs.contains("tolvane"); });
  }

  testsupport::TempDir dir;
  std::shared_ptr<BackendState> state = std::make_shared<BackendState>(
      std::make_shared<const EventQueue::Repaint>([] {}), model::Manifest{}, FeedThrottle{});
  std::shared_ptr<JobControl> control = std::make_shared<JobControl>(kJobRun);
};

TEST_F(SelfUpdateJobTest, WithoutHttpsOnlyANotice) {
  bool ran = false;
  run_self_update_job(job(false), [&](const SelfUpdateRequest&) -> Result<void> {
    ran = true;
    return {};
  });
  // Without an agent the runner isn't called at all, yet the job is still removed from the table;
  // a leftover entry would make the launcher look busy.
  EXPECT_FALSE(ran);
  const std::vector<BackendEvent> events = state->events.take();
  ASSERT_EQ(events.size(), 1u);
  const auto& notice = std::get<event::Notice>(events[0]);
  EXPECT_TRUE(notice.is_error);
  EXPECT_EQ(notice.message, "secure connections aren't available on this system");
  EXPECT_EQ(notice.app_id, "tolvane");
  EXPECT_FALSE(launcher_job_registered());
  EXPECT_FALSE(state->restarting);
}

TEST_F(SelfUpdateJobTest, SuccessFinishesAndLeavesRestartingSet) {
  // The runner calls the restart step that the worker put into the request, not a fake. The
  // launcher's own job is the only one registered and doesn't block it, so the step succeeds at
  // once.
  run_self_update_job(job(true), [&](const SelfUpdateRequest& r) -> Result<void> {
    r.progress(DownloadProgress{ProgressStage::Downloading, 0, 10});
    return r.prepare_restart();
  });
  const std::vector<BackendEvent> events = state->events.take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<event::Progress>(events[0]).app_id, "tolvane");
  EXPECT_TRUE(std::holds_alternative<event::LauncherUpdateFinished>(events[1]));
  // The flag stays up after success because the launcher is about to close; clearing it would let
  // new jobs start in the meantime.
  EXPECT_TRUE(state->restarting);
  EXPECT_FALSE(launcher_job_registered());
}

TEST_F(SelfUpdateJobTest, CancelDuringTheRestartWaitClearsRestarting) {
  // A second running job makes the restart step wait for it, which gives the cancellation
  // something to interrupt.
  state->jobs.with([&](auto& jobs) { jobs.emplace("notes", std::make_shared<JobControl>(kJobRun)); });
  state->restarting = true;  // as a failed step after the wait would leave it
  run_self_update_job(job(true), [&](const SelfUpdateRequest& r) -> Result<void> {
    // The cancel is stored before the wait begins, so the step returns "cancelled" without
    // depending on timing or a second thread.
    control->store(kJobCancel);
    return r.prepare_restart();
  });
  const std::vector<BackendEvent> events = state->events.take();
  ASSERT_FALSE(events.empty());
  // Only the last event is checked, since the wait may post others before it. The flag has to be
  // down again, or the launcher would stay in its restarting state after a cancelled update.
  const auto& notice = std::get<event::Notice>(events.back());
  EXPECT_EQ(notice.message, "cancelled");
  EXPECT_EQ(notice.app_id, "tolvane");
  EXPECT_FALSE(state->restarting);
  EXPECT_FALSE(launcher_job_registered());
}

}  // namespace
}  // namespace tolvane::native
