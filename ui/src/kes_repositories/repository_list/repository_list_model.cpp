/*
 * Builds the texts for a repository's box, decides which of its controls are enabled and carries
 * out the requested edits on the stored list. repository_controls only governs what is offered;
 * apply_repository_edits checks bounds and core entries itself before it changes anything.
 */
#include "ui/kes_repositories/repository_list_model.h"

#include "ui/app/format.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

std::string repository_refresh_line(const feed::RepositoryConfig& repository, std::string_view language_code) {
  std::string line =
      repository.last_refresh ? utc_minute_text(*repository.last_refresh) : std::string(tr("Never refreshed"));
  line += " \u00b7 ";
  line += feed::repository_status_label(repository.status, language_code);
  return line;
}

std::string repository_app_count(std::uint64_t count) {
  return tr_plural(current_language(), count, "{n} app", "{n} apps");
}

std::string repository_conflicts_text(const std::vector<std::string>& conflicts) {
  std::string text;
  for (const std::string& conflict : conflicts) {
    if (!text.empty()) text += ", ";
    text += conflict;
  }
  return text;
}

RepositoryControls repository_controls(const feed::RepositoryConfig& repository, std::size_t index, std::size_t count) {
  if (repository.core) return {};
  // Moving up starts at index 2, so index 0 is never its target. With 4 entries, index 1 can only
  // go down, 2 can go both ways and 3 can only go up.
  return {true, index >= 2, index + 1 < count, true};
}

void apply_repository_edits(std::vector<feed::RepositoryConfig>& repositories, const RepositoryEdits& edits) {
  // The range test has to come before the core test, which indexes the list.
  if (edits.removal && *edits.removal < repositories.size() && !repositories[*edits.removal].core) {
    repositories.erase(repositories.begin() + static_cast<std::ptrdiff_t>(*edits.removal));
  }
  if (!edits.move) return;
  const auto [a, b] = *edits.move;
  // Checked against the list after the removal: a move asked for in the same frame may point past
  // its end now.
  if (a >= repositories.size() || b >= repositories.size() || a == b) return;
  // Neither side may be a core entry, so a swap can't push one out of its place.
  if (repositories[a].core || repositories[b].core) return;
  std::swap(repositories[a], repositories[b]);
}

}  // namespace tolvane::ui
