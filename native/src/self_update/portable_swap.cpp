/*
 * Turns the replacement of a portable launcher folder into one PowerShell script, and later reads
 * back the result which that script leaves. A fixed plan lists the steps, each with an optional
 * undo, and the rendering code turns them into commands over short script variables. The new
 * version is unpacked and completed beside the old one, so the install folder is changed only by
 * the two final moves. The steps need the launcher to have exited, so a small text file next to
 * the install folder carries the outcome to a later start.
 */
#include "native/self_update/portable_swap.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "base/utf8.h"
#include "native/self_update/self_update.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

using Kind = SwapStep::Kind;
using Place = SwapPlace;

constexpr std::size_t kLargestResultFile = 65'536;

// The script's variable for each place.
std::string_view variable(Place place) {
  switch (place) {
    case Place::Install:
      return "$i";
    case Place::Staging:
      return "$s";
    case Place::NewFolder:
      return "$n";
    case Place::Previous:
      return "$p";
    case Place::Archive:
      return "$a";
  }
  return "$null";
}

std::string command(const SwapStep& step, std::uint32_t launcher_pid) {
  const std::string from(variable(step.from));
  const std::string to(variable(step.to));
  switch (step.kind) {
    case Kind::LauncherStopped:
      return "if (Get-Process -Id " + std::to_string(launcher_pid) +
             " -ErrorAction SilentlyContinue) { throw 'the launcher was still running' }";
    // The existence test is needed because errors stop the script here, and removing a missing
    // folder is an error.
    case Kind::RemoveFolder:
      return "if (Test-Path -LiteralPath " + from + ") { Remove-Item -LiteralPath " + from + " -Recurse -Force }";
    // The archive must hold exactly one top-level entry, a folder. The @( ) keeps Count valid when
    // there is a single entry, and the doubled quote in doesn''t is PowerShell's escape inside a
    // quoted string.
    case Kind::Unpack:
      return "Expand-Archive -LiteralPath " + from + " -DestinationPath " + to +
             " -Force; $t = @(Get-ChildItem -LiteralPath " + to +
             " -Force); if ($t.Count -ne 1 -or -not $t[0].PSIsContainer) { throw 'the archive doesn''t hold one "
             "folder' }; " +
             std::string(variable(Place::NewFolder)) + " = $t[0].FullName";
    // Only top-level entries that the new folder lacks are copied. If both hold app.exe and only
    // the old one holds data, just data is carried; a folder present in both isn't merged.
    case Kind::CarryOver:
      return "foreach ($e in @(Get-ChildItem -LiteralPath " + from + " -Force)) { $c = Join-Path " + to +
             " $e.Name; if (-not (Test-Path -LiteralPath $c)) { Copy-Item -LiteralPath $e.FullName -Destination $c "
             "-Recurse -Force } }";
    case Kind::Move:
      return "Move-Item -LiteralPath " + from + " -Destination " + to;
    case Kind::RemoveFile:
      return "if (Test-Path -LiteralPath " + from + ") { Remove-Item -LiteralPath " + from + " -Force }";
  }
  return {};
}

// A tidying step: its failure is ignored, and the script goes on.
std::string tidy_command(const SwapStep& step) {
  const std::string from(variable(step.from));
  if (step.kind == Kind::RemoveFolder)
    return "Remove-Item -LiteralPath " + from + " -Recurse -Force -ErrorAction SilentlyContinue";
  return "Remove-Item -LiteralPath " + from + " -Force -ErrorAction SilentlyContinue";
}

std::optional<std::string> read_capped(const fs::path& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > kLargestResultFile) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

const PortableSwapPlan& portable_swap_plan() {
  static const PortableSwapPlan plan = [] {
    PortableSwapPlan p;
    // Pushing to both lists at once keeps undo[k] paired with steps[k], which the script's $done
    // test relies on.
    const auto add = [&p](SwapStep step, std::optional<SwapStep> undo = std::nullopt) {
      p.steps.push_back(step);
      p.undo.push_back(undo);
    };
    add({Kind::LauncherStopped});
    // What an earlier attempt left; the install folder itself is whole while the launcher ran from it.
    add({Kind::RemoveFolder, Place::Staging});
    // Previous must not exist when the install folder is moved there: Move-Item would put the
    // folder inside an existing one instead of renaming it.
    add({Kind::RemoveFolder, Place::Previous});
    add({Kind::Unpack, Place::Archive, Place::Staging});
    add({Kind::CarryOver, Place::Install, Place::NewFolder});
    // Up to here the install folder has only been read. This is step 5, counting from 0, and the
    // only one with an undo: if the next move fails, $done is 6 and the old folder goes back.
    add({Kind::Move, Place::Install, Place::Previous}, SwapStep{Kind::Move, Place::Previous, Place::Install});
    add({Kind::Move, Place::NewFolder, Place::Install});
    // The archive was carried into the new folder with the data folder: that copy goes, the
    // original goes with the old folder.
    p.after_success = {{Kind::RemoveFolder, Place::Previous},
                       {Kind::RemoveFolder, Place::Staging},
                       {Kind::RemoveFile, Place::Archive}};
    // Previous isn't removed here, since it may be the only whole copy if the undo failed too.
    p.after_failure = {{Kind::RemoveFolder, Place::Staging}};
    return p;
  }();
  return plan;
}

// Text is appended to the whole path, so C:\Apps\Tool gives the sibling
// C:\Apps\Tool.update-staging and the moves stay within one parent folder. A trailing separator
// would put these names inside the install folder.
PortableSwapPaths portable_swap_paths(const fs::path& install_folder, const fs::path& archive) {
  const auto beside = [&](std::string_view ending) {
    fs::path path = install_folder;
    path += std::string(ending);
    return path;
  };
  return {install_folder, beside(".update-staging"), beside(".update-previous"), archive, beside(".update-result.txt")};
}

std::string portable_update_script(std::uint32_t launcher_pid, const PortableSwapPaths& paths) {
  const PortableSwapPlan& plan = portable_swap_plan();
  std::string script = "$i = " + powershell_literal(paths.install) + "; $s = " + powershell_literal(paths.staging) +
                       "; $p = " + powershell_literal(paths.previous) + "; $a = " + powershell_literal(paths.archive) +
                       "; $r = " + powershell_literal(paths.result) + "; $n = $null; $done = 0; $m = $null; ";
  // Every error inside the try block stops the steps; $done counts those that completed.
  script += "try { $ErrorActionPreference = 'Stop'; ";
  for (std::size_t k = 0; k < plan.steps.size(); ++k) {
    script += command(plan.steps[k], launcher_pid) + "; $done = " + std::to_string(k + 1) + "; ";
  }
  script += "} catch { $m = $_.Exception.Message }; $ErrorActionPreference = 'Continue'; ";
  script += "if ($null -eq $m) { ";
  for (const SwapStep& step : plan.after_success) script += tidy_command(step) + "; ";
  script += "Set-Content -LiteralPath $r -Value 'ok' -Encoding UTF8 -ErrorAction SilentlyContinue } else { ";
  // Undo runs backwards, and k-- > 0 ends the unsigned countdown at 0. Step k completed only when
  // $done exceeds k. Each undo must render as a single cmdlet call, as Move does, because
  // -ErrorAction Stop is appended to make its failure catchable.
  for (std::size_t k = plan.steps.size(); k-- > 0;) {
    if (!plan.undo[k]) continue;
    const SwapStep& undo = *plan.undo[k];
    script += "if ($done -gt " + std::to_string(k) + ") { try { " + command(undo, launcher_pid) +
              " -ErrorAction Stop } catch { $m += '; putting back ' + " + std::string(variable(undo.to)) +
              " + ' failed: ' + $_.Exception.Message } }; ";
  }
  for (const SwapStep& step : plan.after_failure) script += tidy_command(step) + "; ";
  script += "Set-Content -LiteralPath $r -Value @('failed', $m) -Encoding UTF8 -ErrorAction SilentlyContinue; ";
  // A launcher that outlived the wait keeps running alone.
  script += "if ($done -eq 0) { exit 1 } }";
  return script;
}

std::optional<PortableUpdateResult> parse_portable_update_result(std::string_view text) {
  // Windows PowerShell writes this byte order mark with -Encoding UTF8.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!is_valid_utf8(text)) return std::nullopt;
  const auto next_line = [&text]() -> std::optional<std::string_view> {
    if (text.empty()) return std::nullopt;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  };
  const std::optional<std::string_view> first = next_line();
  if (first == "ok") return PortableUpdateResult{true, {}};
  if (first != "failed") return std::nullopt;
  // The reason may run over several lines; they are joined with spaces.
  std::string reason;
  // The test is for a missing line, not an empty one, so blank lines don't end the reason. The
  // lines "failed", "disk full", "", "access denied" give "disk full access denied".
  while (const std::optional<std::string_view> line = next_line()) {
    if (line->empty()) continue;
    if (!reason.empty()) reason += ' ';
    reason += *line;
  }
  if (reason.empty()) reason = "no reason was given";
  return PortableUpdateResult{false, std::move(reason)};
}

std::optional<PortableUpdateResult> take_portable_update_result(const fs::path& install_folder) {
  const fs::path file = portable_swap_paths(install_folder, {}).result;
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() != fs::file_type::regular) return std::nullopt;
  const std::optional<std::string> text = read_capped(file);
  // Removed before the text is judged, so that a result isn't reported twice and a malformed one
  // doesn't stay behind.
  fs::remove(file, ec);
  if (!text) return std::nullopt;
  return parse_portable_update_result(*text);
}

}  // namespace tolvane::native
