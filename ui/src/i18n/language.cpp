/*
 * Picks the interface language from locale tags. locale_tag_match maps one tag to a catalog or to
 * null, resolve_locale tries the forced tags and then the system's, and English is the last
 * resort. system_language keeps the first answer for the rest of the run, and spawn_locale_probe
 * asks for it early on another thread.
 */
#include "ui/i18n/language.h"

#include <cstdlib>

#include "base/ascii.h"
#include "base/utf8.h"
#include "platform/environment.h"
#include "platform/thread.h"
#include "platform/ui_languages.h"

namespace tolvane::ui {
namespace {

// Relies on English being the first entry of kLanguages.
const LanguageCatalog& english() { return kLanguages[0]; }

// Decides a Chinese tag by its script and region: only Simplified Chinese is served.
const LanguageCatalog* match_chinese(const std::vector<std::string>& subtags) {
  // Compares exactly, so wanted has to be in lower case like the subtags.
  auto has = [&](std::string_view wanted) {
    for (const std::string& subtag : subtags) {
      if (subtag == wanted) return true;
    }
    return false;
  };
  const LanguageCatalog* simplified = language_by_code("zh-CN");
  // The script is checked before the region, so "zh-Hant-CN" finds nothing while "zh-Hans-TW" is
  // served.
  if (has("hant")) return nullptr;
  if (has("hans")) return simplified;
  if (subtags.size() == 1) return simplified;
  if (has("cn") || has("sg")) return simplified;
  return nullptr;
}

}  // namespace

const LanguageCatalog* locale_tag_match(std::string_view tag) {
  // Encoding and modifier suffixes: "de_DE.UTF-8" -> "de_DE", "sr_RS@latin" -> "sr_RS".
  tag = tag.substr(0, tag.find_first_of(".@"));
  std::vector<std::string> subtags;
  std::string current;
  for (char c : tag) {
    if (c == '_' || c == '-') {
      // Empty parts are dropped, so "de__DE" reads like "de_DE".
      if (!current.empty()) subtags.push_back(std::move(current));
      current.clear();
    } else {
      current += lower_ascii(c);
    }
  }
  if (!current.empty()) subtags.push_back(std::move(current));
  if (subtags.empty()) return nullptr;

  const std::string& primary = subtags.front();
  // "C.UTF-8" arrives here as "c" and counts as a choice of English, which ends the search.
  if (primary == "c" || primary == "posix") return &english();
  // Any Portuguese tag, "pt-PT" included, gets the Brazilian catalog.
  if (primary == "pt") return language_by_code("pt-BR");
  if (primary == "zh") return match_chinese(subtags);

  // Longest candidate first: "es-419" -> "es"; "de-de-x-private" -> "de".
  for (std::size_t count = subtags.size(); count > 0; --count) {
    std::string candidate = subtags[0];
    for (std::size_t i = 1; i < count; ++i) candidate.append("-").append(subtags[i]);
    if (const LanguageCatalog* found = language_by_code(candidate)) return found;
  }
  return nullptr;
}

const LanguageCatalog& resolve_locale(std::optional<std::string_view> forced_tags,
                                      const std::function<std::vector<std::string>()>& system_languages) {
  // Tags are separated by colons and tried in order. If none matches, the system's languages are
  // still asked.
  if (forced_tags) {
    std::string_view rest = *forced_tags;
    for (;;) {
      const std::size_t colon = rest.find(':');
      if (const LanguageCatalog* found = locale_tag_match(rest.substr(0, colon))) return *found;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const std::string& tag : system_languages()) {
    if (const LanguageCatalog* found = locale_tag_match(tag)) return *found;
  }
  return english();
}

const LanguageCatalog& system_language() {
  // A function-local static: a caller that arrives while another thread resolves waits for it.
  static const LanguageCatalog& chosen = []() -> const LanguageCatalog& {
    const std::optional<std::string> value = platform::environment_variable(kLocaleVariable);
    // The view points into value, which lives until the lambda returns and so outlasts the call.
    std::optional<std::string_view> forced;
    if (value) forced = *value;
    return resolve_locale(forced, platform::preferred_ui_languages);
  }();
  return chosen;
}

// The result is dropped on purpose: the call is made to fill the static that later callers read.
void spawn_locale_probe() {
  // Without a thread the first call of system_language elsewhere does the work.
  (void)platform::start_detached_thread(
      [] {
        platform::name_current_thread("locale-probe");
        system_language();
      },
      "tolvane::i18n");
}

}  // namespace tolvane::ui
