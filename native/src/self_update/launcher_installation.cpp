/*
 * Works out whether the running launcher is a portable copy or one put in place by the Windows
 * installer package, and which package format updates it. Detection resolves the executable's
 * folder, looks for a marker file in it, and then compares the folder with the places an installer
 * would have used. System access goes through the functions in the lookup: without an executable
 * path nothing is detected, while other failed queries only remove one source of evidence. Paths
 * are compared as parsed pieces rather than raw text, under Windows or POSIX rules.
 */
#include "native/self_update/launcher_installation.h"

#include <system_error>
#include <vector>

#include "model/brand_profile.h"
#include "platform/known_folders.h"
#include "platform/path_text.h"
#include "platform/system_info.h"

namespace tolvane::native {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInstallKey = "Software\\Kesmark\\Tolvane";
constexpr std::string_view kInstallDirValue = "InstallDir";
constexpr std::string_view kPortableMarker = "portable.txt";

// The pieces of a path that the comparison looks at.
struct PathParts {
  // The kind is part of equality, so \\?\C:\Apps and C:\Apps differ even though their letters and
  // names agree.
  enum class Prefix : std::uint8_t { None, Verbatim, VerbatimUnc, VerbatimDisk, DeviceNs, Unc, Disk };
  Prefix prefix = Prefix::None;
  std::vector<std::string> prefix_text;  // drive letter upper-cased, or the names of the prefix
  bool root = false;
  std::vector<std::string> components;

  friend bool operator==(const PathParts&, const PathParts&) = default;
};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Splits `text` at any of `separators` into the names between them, empty ones included.
std::vector<std::string_view> split_any(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// The first name of `rest` up to a separator, and what follows that separator.
std::pair<std::string_view, std::string_view> take_name(std::string_view rest, std::string_view separators) {
  // The second piece still begins with its separator: "srv\share\x" gives "srv" and "\share\x".
  // The parser strips it before reading a share name, and otherwise leaves it for the root test.
  const std::size_t end = rest.find_first_of(separators);
  if (end == std::string_view::npos) return {rest, {}};
  return {rest.substr(0, end), rest.substr(end)};
}

// Takes the prefix first, then the root, then the components, consuming rest from the front.
// c:/Apps//Tool/ becomes a Disk prefix C, a root, and the names Apps and Tool. Only the drive
// letter is folded to upper case; other names keep their case, and .. stays as a component.
PathParts parse_windows(std::string_view text) {
  PathParts parts;
  std::string_view rest = text;
  std::string_view separators = "\\/";
  bool verbatim = false;
  if (rest.starts_with("\\\\?\\")) {
    // Long-path form: only backslashes separate, and "." means itself.
    verbatim = true;
    separators = "\\";
    rest.remove_prefix(4);
    // UNC must end the text or be followed by a backslash, so a name such as UNCLE falls through
    // to the plain verbatim branch. The fourth character removed is that backslash.
    if (rest.size() >= 3 && (rest.substr(0, 3) == "UNC" || rest.substr(0, 3) == "unc") &&
        (rest.size() == 3 || rest[3] == '\\')) {
      rest.remove_prefix(rest.size() == 3 ? 3 : 4);
      auto [server, after_server] = take_name(rest, separators);
      if (!after_server.empty()) after_server.remove_prefix(1);
      auto [share, after_share] = take_name(after_server, separators);
      parts.prefix = PathParts::Prefix::VerbatimUnc;
      parts.prefix_text = {std::string(server), std::string(share)};
      rest = after_share;
    } else if (rest.size() >= 2 && is_letter(rest[0]) && rest[1] == ':') {
      parts.prefix = PathParts::Prefix::VerbatimDisk;
      parts.prefix_text = {std::string(1, upper(rest[0]))};
      rest.remove_prefix(2);
    } else {
      auto [name, after] = take_name(rest, separators);
      parts.prefix = PathParts::Prefix::Verbatim;
      parts.prefix_text = {std::string(name)};
      rest = after;
    }
  } else if (rest.size() >= 4 && (rest[0] == '\\' || rest[0] == '/') && (rest[1] == '\\' || rest[1] == '/') &&
             rest[2] == '.' && (rest[3] == '\\' || rest[3] == '/')) {
    // This branch has to come before the share branch, which would take the dot for a server name.
    rest.remove_prefix(4);
    auto [name, after] = take_name(rest, separators);
    parts.prefix = PathParts::Prefix::DeviceNs;
    parts.prefix_text = {std::string(name)};
    rest = after;
  } else if (rest.size() >= 3 && (rest[0] == '\\' || rest[0] == '/') && (rest[1] == '\\' || rest[1] == '/') &&
             rest[2] != '\\' && rest[2] != '/') {
    rest.remove_prefix(2);
    auto [server, after_server] = take_name(rest, separators);
    if (!after_server.empty()) after_server.remove_prefix(1);
    auto [share, after_share] = take_name(after_server, separators);
    parts.prefix = PathParts::Prefix::Unc;
    parts.prefix_text = {std::string(server), std::string(share)};
    rest = after_share;
  } else if (rest.size() >= 2 && is_letter(rest[0]) && rest[1] == ':') {
    parts.prefix = PathParts::Prefix::Disk;
    parts.prefix_text = {std::string(1, upper(rest[0]))};
    rest.remove_prefix(2);
  }
  // A network share always stands at a root.
  parts.root = parts.prefix == PathParts::Prefix::Unc || parts.prefix == PathParts::Prefix::VerbatimUnc ||
               (!rest.empty() && separators.find(rest[0]) != std::string_view::npos);
  // A leading dot counts only in a relative path without a prefix: .\a keeps it and differs from
  // a, while a\.\b equals a\b.
  const bool keep_leading_dot = parts.prefix == PathParts::Prefix::None && !parts.root;
  bool first = true;
  for (const std::string_view name : split_any(rest, separators)) {
    // Skipping empty names makes doubled and trailing separators irrelevant.
    if (name.empty()) continue;
    if (name == "." && !verbatim && !(keep_leading_dot && first)) continue;
    parts.components.emplace_back(name);
    first = false;
  }
  return parts;
}

PathParts parse_posix(std::string_view text) {
  PathParts parts;
  // Only / separates here, so a backslash is an ordinary character of a name. /a//./b/ becomes a
  // root with a and b; ./a keeps its dot.
  parts.root = !text.empty() && text[0] == '/';
  bool first = true;
  for (const std::string_view name : split_any(text, "/")) {
    if (name.empty()) continue;
    if (name == "." && !(first && !parts.root)) continue;
    parts.components.emplace_back(name);
    first = false;
  }
  return parts;
}

// The canonical form when the system gives one, else the path as it is.
fs::path canonical_or_same(const InstallationLookup& lookup, const fs::path& path) {
  // Falling back to the path as given lets a folder that can't be resolved still match by its
  // text.
  if (lookup.canonical) {
    if (std::optional<fs::path> canonical = lookup.canonical(path)) return *canonical;
  }
  return path;
}

}  // namespace

model::PackageKind update_package_kind(const OwnInstallation& installation) {
  switch (installation.kind) {
    case OwnInstallation::Kind::DiskImage:
      return model::PackageKind::Dmg;
    case OwnInstallation::Kind::Msi:
      return model::PackageKind::Msi;
    case OwnInstallation::Kind::Portable:
      return model::PackageKind::PortableZip;
    case OwnInstallation::Kind::AppImage:
      return model::PackageKind::AppImage;
    // system_package is read for this kind only; the value that detection stores with the other
    // kinds has no effect here.
    case OwnInstallation::Kind::SystemPackage:
      return installation.system_package;
  }
  return model::PackageKind::Msi;
}

fs::path installation_executable_path(const OwnInstallation& installation) { return installation.executable; }

PathSyntax host_path_syntax() {
  return fs::path::preferred_separator == '\\' ? PathSyntax::Windows : PathSyntax::Posix;
}

// Taking the syntax as an argument lets either rule set run on any host. This compares text alone
// and touches no file.
bool same_path(std::string_view a, std::string_view b, PathSyntax syntax) {
  if (syntax == PathSyntax::Windows) return parse_windows(a) == parse_windows(b);
  return parse_posix(a) == parse_posix(b);
}

bool same_path(const fs::path& a, const fs::path& b) {
  return same_path(platform::path_text(a), platform::path_text(b), host_path_syntax());
}

InstallationLookup system_installation_lookup(const model::BrandProfile& profile) {
  InstallationLookup lookup;
  lookup.executable = [] { return platform::executable_path(); };
  lookup.canonical = [](const fs::path& path) { return platform::system_info().canonical(path).path; };
  lookup.is_regular_file = [](const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
  };
  lookup.local_app_data = [] { return platform::local_app_data_folder(); };
  lookup.registry = platform::open_system_registry();
  lookup.launcher_name = profile.launcher.name;
  return lookup;
}

// The marker wins over the installer locations, so a portable copy unpacked into a registered
// folder still counts as portable. An empty answer means that neither test matched or the
// executable's folder couldn't be determined.
std::optional<OwnInstallation> detect_install_location(const InstallationLookup& lookup) {
  if (!lookup.executable) return std::nullopt;
  Result<fs::path> reported = lookup.executable();
  if (!reported) return std::nullopt;
  const fs::path executable = canonical_or_same(lookup, *reported);
  if (!executable.has_parent_path() || executable.parent_path() == executable) return std::nullopt;
  const fs::path folder = executable.parent_path();

  if (lookup.is_regular_file && lookup.is_regular_file(folder / platform::utf8_path(kPortableMarker))) {
    return OwnInstallation{OwnInstallation::Kind::Portable, executable, model::PackageKind::Deb};
  }

  // Both places are tried, the registered one first. Each goes through the same resolution as the
  // executable, because a link on one side only would make equal folders look different.
  std::vector<fs::path> candidates;
  if (lookup.registry != nullptr) {
    Result<std::unique_ptr<platform::RegistryKey>> key =
        lookup.registry->open_key(platform::Hive::CurrentUser, kInstallKey);
    if (key) {
      // String, expandable and multi-string values are taken as stored; variables stay unexpanded.
      if (Result<std::string> dir = (*key)->read_text(kInstallDirValue)) {
        candidates.push_back(canonical_or_same(lookup, platform::utf8_path(*dir)));
      }
    }
  }
  if (lookup.local_app_data) {
    if (Result<fs::path> local = lookup.local_app_data()) {
      candidates.push_back(canonical_or_same(lookup, *local / "Programs" / platform::utf8_path(lookup.launcher_name)));
    }
  }
  for (const fs::path& candidate : candidates) {
    if (same_path(folder, candidate))
      return OwnInstallation{OwnInstallation::Kind::Msi, executable, model::PackageKind::Deb};
  }
  return std::nullopt;
}

std::optional<OwnInstallation> detect_install_location(const model::BrandProfile& profile) {
  return detect_install_location(system_installation_lookup(profile));
}

}  // namespace tolvane::native
