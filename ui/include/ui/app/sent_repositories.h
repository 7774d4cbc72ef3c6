#pragma once
// The part of a repository list that the backend is told about. Names, statuses, counts, refresh
// times and conflicts are results of refreshes: a change of those never sends the list again.

#include <string>
#include <vector>

#include "feed/repository_list.h"

namespace tolvane::ui {

struct SentRepository {
  std::string id;
  std::string url;
  std::string public_key;
  bool enabled = true;

  friend bool operator==(const SentRepository&, const SentRepository&) = default;
};

// One entry per repository, in list order.
std::vector<SentRepository> sent_repository_form(const std::vector<feed::RepositoryConfig>& repositories);

// True when every position of `a` holds the same id, url, public key and enabled flag in `b`.
// Callers compare the lengths first; a `b` shorter than `a` compares different.
bool repositories_equal(const std::vector<SentRepository>& a, const std::vector<SentRepository>& b);

// Both lists in the sent form have the same length and repositories_equal holds.
bool same_sent_form(const std::vector<feed::RepositoryConfig>& a, const std::vector<feed::RepositoryConfig>& b);

}  // namespace tolvane::ui
