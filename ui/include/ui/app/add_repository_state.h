#pragma once
// The add-repository window's state, kept for the run and never saved.

#include <optional>
#include <string>

#include "feed/repository_list.h"

namespace tolvane::ui {

// No record at all counts as this record's defaults: closed, empty, not verifying.
struct AddRepositoryState {
  bool open = false;
  std::string url;                               // as typed
  std::string key;                               // as typed
  bool verifying = false;                        // an AddRepository request is under way
  std::optional<feed::RepositoryConfig> result;  // what the backend verified
  std::optional<std::string> error;              // the last failure, shown as it came

  friend bool operator==(const AddRepositoryState&, const AddRepositoryState&) = default;
};

}  // namespace tolvane::ui
