/*
 * Ties the settings' enumerations to the names that stand for them in the stored text. A name's
 * position in kNames is the number of its enumerator, so the lists must follow the declared order.
 * A reader matches a name against accepted_names() and passes the position to
 * enum_from_accepted(); both use a specialization's own list or conversion where it has one, and
 * kNames with a plain cast otherwise.
 */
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

// Left undefined, so that using an enumeration without a specialization fails to compile.
template <typename E>
struct EnumSpelling;

template <>
struct EnumSpelling<ViewMode> {
  static constexpr std::string_view kEnumeration = "ViewMode";
  static constexpr std::array<std::string_view, 2> kNames = {"Grid", "Table"};
};

template <>
struct EnumSpelling<Filter> {
  static constexpr std::string_view kEnumeration = "Filter";
  static constexpr std::array<std::string_view, 5> kNames = {"All", "Installed", "Updates", "NotInstalled", "Hidden"};
};

template <>
struct EnumSpelling<SortKey> {
  static constexpr std::string_view kEnumeration = "SortKey";
  static constexpr std::array<std::string_view, 6> kNames = {"Suite",     "Name",   "Status",
                                                             "Installed", "Latest", "Released"};
  // "InspiredBy" is an older name of Suite: read, never written.
  static constexpr std::array<std::string_view, 7> kAccepted = {"InspiredBy", "Suite",  "Name",    "Status",
                                                                "Installed",  "Latest", "Released"};
  static SortKey from_accepted(std::size_t index) {
    // The older name in front shifts the rest by one: "Latest" is at 5 in kAccepted and at 4 in
    // kNames.
    return index == 0 ? SortKey::Suite : static_cast<SortKey>(index - 1);
  }
};

template <>
struct EnumSpelling<ThemeChoice> {
  static constexpr std::string_view kEnumeration = "ThemeChoice";
  static constexpr std::array<std::string_view, 3> kNames = {"System", "Dark", "Light"};
};

template <>
struct EnumSpelling<CheckEvery> {
  static constexpr std::string_view kEnumeration = "CheckEvery";
  static constexpr std::array<std::string_view, 4> kNames = {"Hour", "FourHours", "Day", "Never"};
};

template <>
struct EnumSpelling<AutoCheck> {
  static constexpr std::string_view kEnumeration = "AutoCheck";
  static constexpr std::array<std::string_view, 3> kNames = {"Off", "Daily", "Weekly"};
};

template <>
struct EnumSpelling<feed::RepositoryStatus> {
  static constexpr std::string_view kEnumeration = "RepositoryStatus";
  // With the size fixed by the count, one name too many fails to compile, while a missing one
  // leaves an empty name at the end.
  static constexpr std::array<std::string_view, feed::kRepositoryStatusCount> kNames = {
      "Ok", "OfflineCached", "SignatureInvalid", "Expired", "Unsupported", "Offline", "Disabled", "NotFound"};
};

template <>
struct EnumSpelling<model::PackageKind> {
  static constexpr std::string_view kEnumeration = "PackageKind";
  // The names installed.json uses as well.
  static inline const std::array<std::string_view, 8> kNames = [] {
    std::array<std::string_view, 8> all;
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = model::package_kind_name(static_cast<model::PackageKind>(i));
    return all;
  }();
};

// The names a reader takes for E, in the order its failure message lists them.
template <typename E>
std::span<const std::string_view> accepted_names() {
  // Picks the longer list if the specialization declares one.
  if constexpr (requires { EnumSpelling<E>::kAccepted; }) {
    return EnumSpelling<E>::kAccepted;
  } else {
    return EnumSpelling<E>::kNames;
  }
}

// The value of the accepted name at `index`.
template <typename E>
E enum_from_accepted(std::size_t index) {
  // Must make the same choice as accepted_names(): a specialization with kAccepted needs
  // from_accepted() too, or positions in that list would be cast as they are.
  if constexpr (requires { EnumSpelling<E>::from_accepted(index); }) {
    return EnumSpelling<E>::from_accepted(index);
  } else {
    return static_cast<E>(index);
  }
}

}  // namespace tolvane::ui
