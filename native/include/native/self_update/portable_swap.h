#pragma once
// The replacement of a portable copy by its update, as data: the new version is unpacked into a
// staging folder beside the install folder, completed there with what the old folder holds that
// the new version lacks (portable.txt, the TolvaneData folder), and only then put in place by two
// renames, the old folder kept until the second succeeded and put back when it failed. The
// PowerShell script is written from these steps, and tests carry out the same steps through a
// stand-in. The outcome is written beside the install folder, where the next start reads it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::native {

// The places the steps act on; the new folder is the archive's one top-level folder, found
// once the archive is unpacked.
enum class SwapPlace : std::uint8_t { Install, Staging, NewFolder, Previous, Archive };

struct SwapStep {
  enum class Kind : std::uint8_t {
    LauncherStopped,  // fails while the launcher's process still runs
    RemoveFolder,     // removes `from` with everything in it, when it exists
    Unpack,           // unpacks `from` (the archive) into `to`, which must then hold exactly one folder
    CarryOver,        // copies every entry of `from` that `to` lacks into `to`
    Move,             // renames `from` to `to`, which must not exist
    RemoveFile,       // removes `from` when it exists
  };
  Kind kind = Kind::LauncherStopped;
  SwapPlace from = SwapPlace::Install;
  SwapPlace to = SwapPlace::Install;

  friend bool operator==(const SwapStep&, const SwapStep&) = default;
};

struct PortableSwapPlan {
  std::vector<SwapStep> steps;  // in order; the first failure ends them
  // undo[k], when present, undoes steps[k] after a failure of a later step; undos run latest first.
  std::vector<std::optional<SwapStep>> undo;
  std::vector<SwapStep> after_success;  // tidying up; its failures are ignored
  std::vector<SwapStep> after_failure;  // tidying up; its failures are ignored
};

// The plan of every portable update. After any failure the install folder is the old one and the
// archive is kept; after success the old folder, the staging folder and the archive are gone.
const PortableSwapPlan& portable_swap_plan();

struct PortableSwapPaths {
  std::filesystem::path install;   // the folder of the running launcher
  std::filesystem::path staging;   // {install}.update-staging
  std::filesystem::path previous;  // {install}.update-previous
  std::filesystem::path archive;   // the verified package
  std::filesystem::path result;    // {install}.update-result.txt
};

PortableSwapPaths portable_swap_paths(const std::filesystem::path& install_folder,
                                      const std::filesystem::path& archive);

// The script that carries out the plan after the launcher `launcher_pid` ended, and writes the
// result file: "ok", or "failed" and the reason on a second line. A launcher that still runs
// stops it before anything changes, and then is not started again.
std::string portable_update_script(std::uint32_t launcher_pid, const PortableSwapPaths& paths);

// What a portable update left in its result file.
struct PortableUpdateResult {
  bool ok = false;
  std::string reason;  // a failure's reason; empty after success

  friend bool operator==(const PortableUpdateResult&, const PortableUpdateResult&) = default;
};

// The result file's text, as the script writes it (UTF-8 with or without a byte-order mark, CRLF
// or LF line ends); none for any other text.
std::optional<PortableUpdateResult> parse_portable_update_result(std::string_view text);

// The result file beside `install_folder`, read and removed; none when there is none or it is
// unreadable (an unreadable one is removed too).
std::optional<PortableUpdateResult> take_portable_update_result(const std::filesystem::path& install_folder);

}  // namespace tolvane::native
