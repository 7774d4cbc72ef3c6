#pragma once
// The names under which the settings' enumerations are stored, in declared order.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "feed/repository_list.h"
#include "model/records.h"
#include "model/release.h"
#include "ui/settings/kes_settings.h"
#include "ui/settings/settings.h"

namespace tolvane::ui {

template <typename E>
struct EnumSpelling;

template <>
struct EnumSpelling<ViewMode> {
  static constexpr std::string_view enumeration = "ViewMode";
  static constexpr std::array<std::string_view, 2> names = {"Grid", "Table"};
};

template <>
struct EnumSpelling<Filter> {
  static constexpr std::string_view enumeration = "Filter";
  static constexpr std::array<std::string_view, 5> names = {"All", "Installed", "Updates", "NotInstalled", "Hidden"};
};

template <>
struct EnumSpelling<SortKey> {
  static constexpr std::string_view enumeration = "SortKey";
  static constexpr std::array<std::string_view, 6> names = {"Suite", "Name", "Status", "Installed", "Latest", "Released"};
  // "InspiredBy" is an older name of Suite: read, never written.
  static constexpr std::array<std::string_view, 7> accepted = {"InspiredBy", "Suite",  "Name",    "Status",
                                                               "Installed",  "Latest", "Released"};
  static SortKey from_accepted(std::size_t index) {
    return index == 0 ? SortKey::Suite : static_cast<SortKey>(index - 1);
  }
};

template <>
struct EnumSpelling<ThemeChoice> {
  static constexpr std::string_view enumeration = "ThemeChoice";
  static constexpr std::array<std::string_view, 3> names = {"System", "Dark", "Light"};
};

template <>
struct EnumSpelling<CheckEvery> {
  static constexpr std::string_view enumeration = "CheckEvery";
  static constexpr std::array<std::string_view, 4> names = {"Hour", "FourHours", "Day", "Never"};
};

template <>
struct EnumSpelling<AutoCheck> {
  static constexpr std::string_view enumeration = "AutoCheck";
  static constexpr std::array<std::string_view, 3> names = {"Off", "Daily", "Weekly"};
};

template <>
struct EnumSpelling<feed::RepositoryStatus> {
  static constexpr std::string_view enumeration = "RepositoryStatus";
  static constexpr std::array<std::string_view, feed::repository_status_count> names = {
      "Ok", "OfflineCached", "SignatureInvalid", "Expired", "Unsupported", "Offline", "Disabled"};
};

template <>
struct EnumSpelling<native::PackageKind> {
  static constexpr std::string_view enumeration = "PackageKind";
  // The names installed.json uses as well.
  static inline const std::array<std::string_view, 8> names = [] {
    std::array<std::string_view, 8> all;
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = native::package_kind_name(static_cast<native::PackageKind>(i));
    return all;
  }();
};

// The names a reader takes for E, in the order its failure message lists them.
template <typename E>
std::span<const std::string_view> accepted_names() {
  if constexpr (requires { EnumSpelling<E>::accepted; }) {
    return EnumSpelling<E>::accepted;
  } else {
    return EnumSpelling<E>::names;
  }
}

// The value of the accepted name at `index`.
template <typename E>
E enum_from_accepted(std::size_t index) {
  if constexpr (requires { EnumSpelling<E>::from_accepted(index); }) {
    return EnumSpelling<E>::from_accepted(index);
  } else {
    return static_cast<E>(index);
  }
}

}  // namespace tolvane::ui
