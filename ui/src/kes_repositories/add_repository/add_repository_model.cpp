/*
 * Carries the add-repository dialog from the typed URL and key to a stored entry. start_fetch
 * turns the input into a backend request and sets verifying; once state.result holds a repository,
 * confirm_repository checks it with repository_refusal and either appends it to the list or leaves
 * the refusal in state.error. Both steps test their own preconditions, so start_fetch without
 * usable input and confirm_repository without a result change nothing.
 */
#include "ui/kes_repositories/add_repository_model.h"

#include <algorithm>
#include <string>

#include "base/trim.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

// A 400-wide window gives 320, a 1000-wide one is held at 510 and a 120-wide one at 100.
float add_repository_body_width(float window_width) { return std::clamp(window_width - 80.0f, 100.0f, 510.0f); }

AddRepositoryState fresh_add_repository_state() {
  AddRepositoryState state;
  state.open = true;
  return state;
}

bool can_fetch(const AddRepositoryState& state) {
  return !state.verifying && !trim_unicode_whitespace(state.url).empty() && !trim_unicode_whitespace(state.key).empty();
}

std::optional<native::request::AddRepository> start_fetch(AddRepositoryState& state) {
  if (!can_fetch(state)) return std::nullopt;
  state.verifying = true;
  state.error.reset();
  return native::request::AddRepository{std::string(trim_unicode_whitespace(state.url)),
                                        std::string(trim_unicode_whitespace(state.key))};
}

std::optional<std::string_view> repository_refusal(const feed::RepositoryConfig& verified,
                                                   const std::vector<feed::RepositoryConfig>& repositories) {
  if (verified.core || verified.id == feed::kCoreRepositoryId) {
    return "This repository claims the built-in repository's place and can't be added.";
  }
  const bool listed = std::any_of(repositories.begin(), repositories.end(), [&](const feed::RepositoryConfig& entry) {
    return entry.id == verified.id || entry.url == verified.url;
  });
  if (listed) return "This repository has already been added.";
  if (!feed::is_repository_id(verified.id)) return "This repository's id is not valid, so it can't be added.";
  std::vector<feed::RepositoryConfig> normalized = repositories;
  feed::normalize_repositories(normalized);
  // The count takes in the built-in entry when the list holds it, hence > and not >=. With a limit
  // of 15, the built-in entry plus 14 others makes 15 and passes; plus 15 others makes 16 and is
  // refused.
  if (normalized.size() > feed::kMaxUserRepositories) {
    return "Tolvane keeps at most 15 repositories besides the built-in one. Remove one to add another.";
  }
  // A trial insert into the copy: the caller's list stays untouched while the normalising rules
  // decide whether the new entry survives.
  normalized.push_back(verified);
  feed::normalize_repositories(normalized);
  // Whatever else the list's rules drop, it must not be lost without a word.
  if (std::find(normalized.begin(), normalized.end(), verified) == normalized.end()) {
    return "This repository has already been added.";
  }
  return std::nullopt;
}

bool confirm_repository(AddRepositoryState& state, std::vector<feed::RepositoryConfig>& repositories) {
  if (!state.result) return false;
  if (const auto refusal = repository_refusal(*state.result, repositories)) {
    state.error = std::string(tr(*refusal));
    return false;
  }
  repositories.push_back(*state.result);
  feed::normalize_repositories(repositories);
  state.open = false;
  return true;
}

// The URL and key stay in the state, so the input page comes back filled in.
void go_back(AddRepositoryState& state) { state.result.reset(); }

void cancel_add_repository(AddRepositoryState& state) { state.open = false; }

}  // namespace tolvane::ui
