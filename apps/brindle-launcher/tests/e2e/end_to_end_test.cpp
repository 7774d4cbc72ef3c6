// The launcher end to end, as its users run it: the real program (tolvane_under_test) on a display
// of its own, against a signed mirror on loopback HTTPS that the test builds (a user repository
// whose channel is signed with an Ed25519 key made at run time, and the core repository through
// TOLVANE_REPOSITORY while unsigned documents are allowed), a stand-in msiexec under a made-up
// SystemRoot, data and settings in a temporary home. The window is driven with xdotool (the Win32
// window driver in the Windows build, which runs under Wine), clicking where the program's widget
// log says each button is; each step leaves a screenshot of the whole screen in the test's output
// folder.

#include "mirrored_program.h"

namespace tolvane::launcher {
namespace {

class EndToEnd : public MirroredProgram {
 protected:
  EndToEnd() : MirroredProgram("end-to-end") {}
};

// Under Wine each start of the program takes its time: the Windows suite runs the whole flow and
// the start and quit, and leaves the mirror's faults to the engine's own tests, which run there too.
#define SKIP_FAULT_UNDER_WINE() \
  if (windows_build()) GTEST_SKIP() << "under Wine the engine's tests cover this fault"

TEST_F(EndToEnd, InstallPauseResumeUninstallArabicAndQuit) {
  serve_installer(installer, FirstAnswer::Held);
  start_program();
  ASSERT_TRUE(find(button("Install"), 30s)) << "the library never offered quill";
  EXPECT_TRUE(find(showing("Quill")));
  screenshot("01-library");
  EXPECT_TRUE(screen_shows(kIconColour, 400, "01-library")) << "quill's icon never reached the screen";

  // Install; the download shows its progress and is paused half-way.
  write_file(system32() / "hold", "");
  click_until(button("Install"), "Install", [&] { return shows(showing("Downloading")); });
  ASSERT_FALSE(HasFatalFailure());
  screenshot("02-downloading");
  const auto resume = [](const Widget& w) { return w.role == "button" && w.text.starts_with("Resume"); };
  // The card's small buttons are named with their app for screen readers, as the log records them.
  click_until(button("Pause download of Quill"), "Pause download", [&] { return shows(resume); });
  ASSERT_FALSE(HasFatalFailure());
  screenshot("03-paused");
  const fs::path partial = data() / "downloads" / ("Quill-1.4.2-x64.msi." + std::to_string(kInstallerSize) + ".part");
  ASSERT_TRUE(fs::exists(partial));
  const std::uintmax_t kept = fs::file_size(partial);
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, kInstallerSize);
  EXPECT_TRUE(msiexec_calls().empty());

  // Resume: the download goes on from where it stopped, and the installer runs; while it runs the
  // package registers itself, as a real one does.
  docs.server().clear_requests();
  click_until(resume, "Resume", [&] { return !shows(resume); });
  ASSERT_TRUE(wait_for([&] { return fs::exists(system32() / "running"); }, 30s)) << "msiexec never started";
  EXPECT_TRUE(find(showing("Installing")));
  screenshot("04-installing");
  register_quill();
  fs::remove(system32() / "hold");
  ASSERT_TRUE(find(button("Open"), 30s)) << "the card never read installed";
  screenshot("05-installed");
  bool ranged = false;
  for (const ts::Request& request : docs.server().requests()) {
    if (request.path == installer_path && request.header("Range") == "bytes=" + std::to_string(kept) + "-")
      ranged = true;
  }
  EXPECT_TRUE(ranged) << "the download did not resume";
  ASSERT_EQ(msiexec_calls().size(), 1u);
  EXPECT_EQ(msiexec_calls()[0],
            "/i\t" + (data() / "downloads" / "Quill-1.4.2-x64.msi").string() + "\t/passive\t/norestart");
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_FALSE(fs::exists(data() / "downloads" / "Quill-1.4.2-x64.msi"));  // installers are not kept

  // The details page, then Uninstall from the card's menu and its dialog; the package's
  // registration goes while msiexec removes it.
  click_until(button("Quill details"), "the card", [&] { return shows(showing("App details")); });
  ASSERT_FALSE(HasFatalFailure());
  std::this_thread::sleep_for(500ms);  // the drawer slides in
  screenshot("06-details");
  click_until(button("Close (Esc)"), "the details page's close", [&] { return !shows(showing("App details")); });
  ASSERT_FALSE(HasFatalFailure());
  std::this_thread::sleep_for(300ms);  // the scrim fades
  click_until(button("…"), "the card's menu", [&] { return shows(showing("Uninstall…")); });
  click_until(showing("Uninstall…"), "Uninstall…", [&] { return shows(button("Uninstall")); });
  ASSERT_FALSE(HasFatalFailure());
  screenshot("07-uninstall-dialog");
  write_file(system32() / "hold", "");
  click_until(button("Uninstall"), "the dialog's Uninstall", [&] { return msiexec_calls().size() == 2; });
  ASSERT_FALSE(HasFatalFailure());
  unregister_quill();
  fs::remove(system32() / "hold");
  EXPECT_EQ(msiexec_calls()[1], "/x\t" + std::string(kProductCode) + "\t/passive\t/norestart");
  ASSERT_TRUE(find(button("Install"), 30s)) << "the card never read not installed";
  screenshot("08-uninstalled");

  // Arabic: the whole layout mirrors; the navigation pane moves to the right edge.
  const std::optional<Widget> pane_before = find([](const Widget& w) { return w.id == "kesmark-pane-search"; });
  ASSERT_TRUE(pane_before);
  const auto language = [](const Widget& w) { return w.id == "Language" || w.text == "Language"; };
  const auto arabic = showing("\u0627\u0644\u0639\u0631\u0628\u064A\u0629");
  click_until([](const Widget& w) { return w.id == "View"; }, "View", [&] { return shows(language); });
  click_until(language, "Language", [&] { return shows(arabic); });
  click_until(arabic, "Arabic", [&] { return !shows(arabic); });
  const std::optional<Widget> pane_after =
      find([&](const Widget& w) { return w.id == "kesmark-pane-search" && w.left > pane_before->right; });
  EXPECT_TRUE(pane_after) << "the layout did not mirror";
  std::this_thread::sleep_for(500ms);
  screenshot("09-arabic");

  // The window's close quits (the settings keep no tray), with 0; a program under Wine takes its
  // time to end.
  click_until([](const Widget& w) { return w.id == "window-control-3"; }, "Close", [&] { return !running(); }, 30s);
  expect_clean_exit();

  // What the data folder holds: the MSI package was found through its registration, so
  // installed.json names no quill; the user's repository and its settings were kept.
  EXPECT_EQ(read_file(data() / "installed.json").find("\"quill\""), std::string::npos);
  EXPECT_TRUE(fs::exists(data() / "repositories"));
  EXPECT_TRUE(fs::is_empty(data() / "downloads"));
  const std::string stored = read_file(settings_file());
  EXPECT_NE(stored.find("language:\\\"ar\\\""), std::string::npos) << stored;
}

// The mirror's faults. A tampered installer: the download is fetched again once and then refused
// with the engine's text; msiexec never runs and nothing is installed or kept.
TEST_F(EndToEnd, ATamperedInstallerIsRefused) {
  SKIP_FAULT_UNDER_WINE();
  std::string tampered = installer;
  tampered[tampered.size() / 2] = 'x';
  serve_installer(tampered);
  start_program();
  click_until(button("Install"), "Install", [&] { return !shows(button("Install")); });
  ASSERT_TRUE(find(showing("the download doesn't match its published checksum, so it wasn't installed"), 40s))
      << "the refusal was not shown";
  screenshot("01-refused");
  EXPECT_TRUE(find(button("Install"))) << "the card does not offer the install again";
  EXPECT_TRUE(msiexec_calls().empty());
  EXPECT_FALSE(fs::exists(registry_file()));
  EXPECT_FALSE(fs::exists(data() / "downloads" / "Quill-1.4.2-x64.msi"));
}

// A connection dropped half-way: the download goes on from the bytes it has and installs.
TEST_F(EndToEnd, ADroppedDownloadResumes) {
  SKIP_FAULT_UNDER_WINE();
  serve_installer(installer, FirstAnswer::Dropped);
  start_program();
  write_file(system32() / "hold", "");
  click_until(button("Install"), "Install", [&] { return !shows(button("Install")); });
  ASSERT_TRUE(wait_for([&] { return fs::exists(system32() / "running"); }, 40s)) << "msiexec never started";
  register_quill();
  fs::remove(system32() / "hold");
  ASSERT_TRUE(find(button("Open"), 30s)) << "the card never read installed";
  screenshot("01-installed");
  std::vector<std::string> ranges;
  for (const ts::Request& request : docs.server().requests()) {
    if (request.path == installer_path && request.method == "GET") ranges.push_back(request.header("Range"));
  }
  ASSERT_GE(ranges.size(), 2u);
  EXPECT_EQ(ranges.front(), "");
  EXPECT_TRUE(ranges[1].starts_with("bytes=") && ranges[1] != "bytes=0-") << ranges[1];
  EXPECT_EQ(msiexec_calls().size(), 1u);
}

// A server that sends half the installer and then nothing: the card tells the half on disk while
// the server stalls, not what came before the burst ended.
TEST_F(EndToEnd, AStalledDownloadTellsTheBytesOnDisk) {
  SKIP_FAULT_UNDER_WINE();
  serve_installer(installer, FirstAnswer::Held);
  start_program();
  ASSERT_TRUE(find(button("Install"), 30s)) << "the library never offered quill";
  click_until(button("Install"), "Install", [&] { return shows(showing("Downloading")); });
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(find(showing("50%"), 10s)) << "the card never told the half that is on disk";
  screenshot("01-stalled-half");
  click_until(button("Cancel download of Quill"), "Cancel download", [&] { return shows(button("Install")); });
}

// A channel whose signature does not verify: its app reads unavailable, says why and offers no
// install.
TEST_F(EndToEnd, AChannelWhoseSignatureFailsReadsUnavailable) {
  SKIP_FAULT_UNDER_WINE();
  const ts::TestKey stranger = ts::TestKey::generate(ts::KeyType::Ed25519);
  docs.put("/channel/beta/index.json.sig", stranger.signature_file(docs.get("/channel/beta/index.json")));
  start_program();
  ASSERT_TRUE(find(showing("Quill"), 30s)) << "the library never listed quill";
  ASSERT_TRUE(find(showing("Signature not valid"), 30s)) << "the card does not say why";
  EXPECT_TRUE(find(button("Check for updates"), 30s)) << "the card does not offer to check again";
  screenshot("01-unavailable");
  EXPECT_FALSE(find(showing("Coming soon"), 0ms)) << "a second state beside the first";
  EXPECT_FALSE(find(button("Install"), 0ms));
  EXPECT_TRUE(msiexec_calls().empty());
}

// The program starts, shows its window, lists the mirror's app and quits cleanly when a newer
// launcher asks it to.
TEST_F(EndToEnd, StartsListsTheMirrorsAppAndQuits) {
  start_program();
  ASSERT_TRUE(find(showing("Quill"), 60s)) << "the library never listed quill";
  EXPECT_TRUE(find(button("Install"), 30s)) << "quill is not offered for install";
  screenshot("01-library");
  ask_to_quit();
  expect_clean_exit();
  EXPECT_TRUE(fs::exists(data() / "repositories"));
}

}  // namespace
}  // namespace tolvane::launcher
