#pragma once
// What the Repositories section decides: the texts of a repository's box, which of its controls
// are enabled, and the removal and move a frame's clicks ask for, applied after the list is drawn.
// Pure.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/repository_list.h"

namespace tolvane::ui {

// The refresh line: the refresh time ("Never refreshed" when none) and the status label, joined
// by " · ".
std::string repository_refresh_line(const feed::RepositoryConfig& repository, std::string_view language_code);

// "{count} apps", without plural forms.
std::string repository_app_count(std::uint64_t count);

// The conflicts joined by ", "; empty when there are none.
std::string repository_conflicts_text(const std::vector<std::string>& conflicts);

// Which controls of the box of entry `index` of a list of `count` work.
struct RepositoryControls {
  bool enable_switch = false;
  bool move_up = false;
  bool move_down = false;
  bool remove = false;
};
RepositoryControls repository_controls(const feed::RepositoryConfig& repository, std::size_t index, std::size_t count);

// The edits one frame asked for; a later click of the same kind replaces an earlier one.
struct RepositoryEdits {
  std::optional<std::size_t> removal;
  std::optional<std::pair<std::size_t, std::size_t>> move;
};

// Applies the removal, then the move. An index that the list (as it stands after the removal) does
// not hold, or one that would move the built-in entry, leaves that edit out.
void apply_repository_edits(std::vector<feed::RepositoryConfig>& repositories, const RepositoryEdits& edits);

}  // namespace tolvane::ui
