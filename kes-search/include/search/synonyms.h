#pragma once
// The synonyms of the maker's built-in apps: the words, English and Arabic, that find an app
// besides its name.

#include <string_view>

namespace tolvane::search {

// The synonym words of one of the maker's built-in apps, English words first; empty for any other id.
std::string_view app_synonyms(std::string_view app_id);

}  // namespace tolvane::search
