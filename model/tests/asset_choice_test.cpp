/*
 * Pins down how asset file names are read and which asset of a release suits a host. The first
 * test feeds single names to classify_asset_name; the others build a release with release_of,
 * offer it to choose_asset and look at the pick, directly or through chosen. The choice is
 * expected to go by the caller's kind order first, then by the host's platform order, then by the
 * order of the assets. No test shares state with another.
 */
#include "model/asset_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tolvane::model {
namespace {

using Names = std::vector<std::string>;
using Kinds = std::vector<PackageKind>;

Release release_of(const Names& file_names) {
  Release release;
  release.tag = "v1.0.0";
  for (const std::string& name : file_names) {
    // Size is 1 and the digest unset throughout, so neither can steer a choice; the assets differ
    // only in name and URL.
    release.assets.push_back(Asset{name, 1, "https://downloads.test/" + name, std::nullopt});
  }
  return release;
}

// The name of the chosen asset and the kind it was chosen as, or none.
std::optional<std::pair<std::string, PackageKind>> chosen(const Release& release, HostPlatform host, const Kinds& kinds,
                                                          const Names& apps = {"notes"}) {
  const std::optional<AssetChoice> choice = choose_asset(release, apps, host, kinds);
  if (!choice) return std::nullopt;
  // The name is copied out because choice->asset points into the release, and a caller here may
  // pass a temporary one.
  return std::pair{choice->asset->name, choice->kind};
}

TEST(ClassifyAssetName, Table) {
  const Names notes = {"notes"};
  // The shorter name is a prefix of the longer: taken as "notes",
  // "notes-pro-2.0.0-windows-x64.msi" leaves "pro-2.0.0" in the version's place, so reading has to
  // go on to "notes-pro".
  const Names both = {"notes", "notes-pro"};
  const struct {
    std::string file;
    Names apps;
    // None stands for a name that must be refused. The rows hold that app names and suffixes match
    // by exact case, that a plain ".zip" is no package while "-portable.zip" is, and that a
    // version keeps its own hyphens, as in "1.4.0-beta.2".
    std::optional<AssetName> expected;
  } cases[] = {
      {"notes-1.4.0-windows-x64.msi", notes, AssetName{"notes", "1.4.0", "windows-x64", PackageKind::Msi}},
      {"notes-1.4.0-beta.2-linux-x86_64.AppImage", notes,
       AssetName{"notes", "1.4.0-beta.2", "linux-x86_64", PackageKind::AppImage}},
      {"notes-1.4.0-windows-x64-portable.zip", notes,
       AssetName{"notes", "1.4.0", "windows-x64", PackageKind::PortableZip}},
      {"notes-1.4-linux-x86_64.tar.gz", notes, AssetName{"notes", "1.4", "linux-x86_64", PackageKind::TarGz}},
      {"notes-1.4.0-macos-universal.dmg", notes, AssetName{"notes", "1.4.0", "macos-universal", PackageKind::Dmg}},
      {"notes-1.4.0-linux-aarch64.deb", notes, AssetName{"notes", "1.4.0", "linux-aarch64", PackageKind::Deb}},
      {"notes-1.4.0-linux-riscv64.rpm", notes, AssetName{"notes", "1.4.0", "linux-riscv64", PackageKind::Rpm}},
      {"notes-1.4.0-linux-x86_64.flatpak", notes, AssetName{"notes", "1.4.0", "linux-x86_64", PackageKind::Flatpak}},
      {"notes-1.0.0~rc1-windows-x64.msi", notes, AssetName{"notes", "1.0.0~rc1", "windows-x64", PackageKind::Msi}},
      // The first accepted name whose version reads wins; a wrong reading moves on to the next.
      {"notes-pro-2.0.0-windows-x64.msi", both, AssetName{"notes-pro", "2.0.0", "windows-x64", PackageKind::Msi}},
      {"notes-pro-2.0.0-windows-x64.msi", Names{"notes-pro", "notes"},
       AssetName{"notes-pro", "2.0.0", "windows-x64", PackageKind::Msi}},
      {"notes-1.0.0-windows-x64.msi", Names{"other", "notes"},
       AssetName{"notes", "1.0.0", "windows-x64", PackageKind::Msi}},
      // Too few parts after an app name ends the search at once.
      {"notes-pro-windows-x64.msi", both, std::nullopt},
      {"notes-1.0.0-windows-x64.msi", Names{"notes-1.0.0", "notes"}, std::nullopt},
      {"notes-1.4.0-windows-x64.zip", notes, std::nullopt},
      {"notes-1.4.0-windows-x64.MSI", notes, std::nullopt},
      {"notes-1.4.0-linux-x86_64.appimage", notes, std::nullopt},
      {"notes-v1.4.0-windows-x64.msi", notes, std::nullopt},
      {"notes-1.4.0.1-windows-x64.msi", notes, std::nullopt},
      {"notes--windows-x64.msi", notes, std::nullopt},
      {"notes-x64.msi", notes, std::nullopt},
      {"notes.msi", notes, std::nullopt},
      {"notes-.msi", notes, std::nullopt},
      {"notesapp-1.0.0-windows-x64.msi", notes, std::nullopt},
      {"Notes-1.0.0-windows-x64.msi", notes, std::nullopt},
      {"notes-1.0.0-windows-x64.msi", Names{}, std::nullopt},
      {".msi", notes, std::nullopt},
      {"msi", notes, std::nullopt},
      {"", notes, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_asset_name(c.file, c.apps), c.expected) << c.file;
  }
}

TEST(ChooseAsset, KindOrderOutranksPlatformOrder) {
  // The x86 installer is the second platform choice of an x64 host and the zip its first, so the
  // two orders disagree and the outcome shows which one rules.
  const Release release = release_of({"notes-1.0.0-windows-x86.msi", "notes-1.0.0-windows-x64-portable.zip"});
  const HostPlatform windows_x64{HostOs::Windows, HostArch::X64};
  EXPECT_EQ(chosen(release, windows_x64, {PackageKind::Msi, PackageKind::PortableZip}),
            std::pair(std::string("notes-1.0.0-windows-x86.msi"), PackageKind::Msi));
  EXPECT_EQ(chosen(release, windows_x64, {PackageKind::PortableZip, PackageKind::Msi}),
            std::pair(std::string("notes-1.0.0-windows-x64-portable.zip"), PackageKind::PortableZip));
  // A kind with no matching asset is passed over, not treated as the end of the search.
  EXPECT_EQ(chosen(release, windows_x64, {PackageKind::Deb, PackageKind::PortableZip}),
            std::pair(std::string("notes-1.0.0-windows-x64-portable.zip"), PackageKind::PortableZip));
}

TEST(ChooseAsset, PointsIntoTheRelease) {
  // The unusable readme.txt comes first so that the expected index is 1, not the 0 that a default
  // would give.
  const Release release = release_of({"readme.txt", "notes-1.0.0-windows-x64.msi"});
  const std::optional<AssetChoice> choice =
      choose_asset(release, Names{"notes"}, {HostOs::Windows, HostArch::X64}, Kinds{PackageKind::Msi});
  ASSERT_TRUE(choice);
  // Comparing addresses proves that the choice is no copy; it is valid only as long as the
  // release.
  EXPECT_EQ(choice->asset, &release.assets[1]);
}

TEST(ChooseAsset, FirstOfTwoEqualAssetsWins) {
  // Both fit equally in kind and platform. The higher version in the second name must not count:
  // the order in the release decides.
  Release release = release_of({"notes-1.0.0-windows-x64.msi", "notes-1.0.1-windows-x64.msi"});
  const std::optional<AssetChoice> choice =
      choose_asset(release, Names{"notes"}, {HostOs::Windows, HostArch::X64}, Kinds{PackageKind::Msi});
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->asset, &release.assets[0]);
}

// For each host, assets for every platform name are offered in the reverse of the host's order;
// removing the chosen asset each time must walk the host's list in order, then give none.
TEST(ChooseAsset, PlatformPreferenceOfEachHost) {
  // Four names, windows-riscv64, linux-x86, linux-i686 and freebsd-aarch64, are in no host's list
  // below and must never be picked.
  const Names every_platform = {
      "windows-x64",   "windows-x86",   "windows-arm64", "windows-riscv64", "macos-universal",
      "macos-aarch64", "macos-arm64",   "macos-x86_64",  "linux-x86_64",    "linux-x86",
      "linux-i686",    "linux-aarch64", "linux-riscv64", "freebsd-x86_64",  "freebsd-aarch64",
  };
  const Names macos = {"macos-universal", "macos-aarch64", "macos-arm64", "macos-x86_64"};
  const struct {
    HostPlatform host;
    Names expected;
  } cases[] = {
      {{HostOs::Windows, HostArch::X64}, {"windows-x64", "windows-x86"}},
      {{HostOs::Windows, HostArch::X86}, {"windows-x86"}},
      {{HostOs::Windows, HostArch::Arm64}, {"windows-arm64", "windows-x64", "windows-x86"}},
      {{HostOs::Windows, HostArch::RiscV}, {}},
      {{HostOs::MacOs, HostArch::X64}, macos},
      {{HostOs::MacOs, HostArch::X86}, macos},
      {{HostOs::MacOs, HostArch::Arm64}, macos},
      {{HostOs::MacOs, HostArch::RiscV}, macos},
      {{HostOs::Linux, HostArch::X64}, {"linux-x86_64"}},
      {{HostOs::Linux, HostArch::X86}, {}},
      {{HostOs::Linux, HostArch::Arm64}, {"linux-aarch64"}},
      {{HostOs::Linux, HostArch::RiscV}, {"linux-riscv64"}},
      {{HostOs::FreeBsd, HostArch::X64}, {"freebsd-x86_64"}},
      {{HostOs::FreeBsd, HostArch::X86}, {}},
      {{HostOs::FreeBsd, HostArch::Arm64}, {}},
      {{HostOs::FreeBsd, HostArch::RiscV}, {}},
      {{HostOs::Unsupported, HostArch::X64}, {}},
  };
  constexpr std::string_view kPrefix = "notes-1.0.0-";
  constexpr std::string_view kSuffix = ".tar.gz";
  for (const auto& c : cases) {
    Names remaining = every_platform;
    // Worked for Windows on x64: windows-x86 is offered ahead of windows-x64, yet the picks must
    // be windows-x64, windows-x86, then none. Were assets offered in the host's order, a choice by
    // position would pass too.
    std::reverse(remaining.begin(), remaining.end());
    std::vector<std::string> walked;
    while (true) {
      Names files;
      for (const std::string& platform : remaining) {
        files.push_back(std::string(kPrefix) + platform + std::string(kSuffix));
      }
      const auto pick = chosen(release_of(files), c.host, {PackageKind::TarGz});
      if (!pick) break;
      // Cuts the platform back out: "notes-1.0.0-windows-x64.tar.gz" has 30 characters, and taking
      // off 12 and 7 leaves the 11 of "windows-x64".
      const std::string platform =
          pick->first.substr(kPrefix.size(), pick->first.size() - kPrefix.size() - kSuffix.size());
      walked.push_back(platform);
      // Each pass removes one name, so the loop ends after at most fifteen picks.
      remaining.erase(std::find(remaining.begin(), remaining.end(), platform));
    }
    EXPECT_EQ(walked, c.expected) << "os " << int(c.host.os) << " arch " << int(c.host.arch);
  }
}

TEST(ChooseAsset, NothingToChoose) {
  const Release release = release_of({"notes-1.0.0-windows-x64.msi", "notes-1.0.0-linux-x86_64.deb", "SHA256SUMS.txt"});
  const HostPlatform windows_x64{HostOs::Windows, HostArch::X64};
  // Each line takes away one thing a choice needs: kinds, a kind for this platform, an accepted
  // app name, assets, a platform name for the host.
  EXPECT_EQ(chosen(release, windows_x64, {}), std::nullopt);
  EXPECT_EQ(chosen(release, windows_x64, {PackageKind::Deb}), std::nullopt);
  EXPECT_EQ(chosen(release, windows_x64, {PackageKind::Msi}, {"other"}), std::nullopt);
  EXPECT_EQ(chosen(release_of({}), windows_x64, {PackageKind::Msi}), std::nullopt);
  EXPECT_EQ(chosen(release, {HostOs::Linux, HostArch::X86}, {PackageKind::Deb}), std::nullopt);
  // The counterpart to the line above: the same .deb is chosen once the architecture is x64, so
  // the refusal came from the host alone.
  EXPECT_EQ(chosen(release, {HostOs::Linux, HostArch::X64}, {PackageKind::Deb}),
            std::pair(std::string("notes-1.0.0-linux-x86_64.deb"), PackageKind::Deb));
}

}  // namespace
}  // namespace tolvane::model
