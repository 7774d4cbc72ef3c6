/*
 * Reduces repository settings to the fields that are sent to the backend, and compares two lists
 * in that form. Names, counts and statuses are left out, so a change in those alone does not make
 * two lists differ.
 */
#include "ui/app/sent_repositories.h"

#include <cstddef>

namespace tolvane::ui {

std::vector<SentRepository> sent_repository_form(const std::vector<feed::RepositoryConfig>& repositories) {
  std::vector<SentRepository> form;
  form.reserve(repositories.size());
  for (const feed::RepositoryConfig& repository : repositories) {
    form.push_back({repository.id, repository.url, repository.public_key, repository.enabled});
  }
  return form;
}

bool repositories_equal(const std::vector<SentRepository>& a, const std::vector<SentRepository>& b) {
  if (b.size() < a.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Order matters: the same repositories in another order are a different form.
bool same_sent_form(const std::vector<feed::RepositoryConfig>& a, const std::vector<feed::RepositoryConfig>& b) {
  return a.size() == b.size() && repositories_equal(sent_repository_form(a), sent_repository_form(b));
}

}  // namespace tolvane::ui
