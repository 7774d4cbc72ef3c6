/*
 * Reads the user's languages from the locale environment variables, most wanted first, and names
 * threads through pthreads.
 */
#include "platform/ui_languages.h"

#include "platform/environment.h"

#include <pthread.h>

#include <cstdlib>
#include <string_view>

namespace tolvane::platform {
namespace {

std::string environment(const char* name) { return environment_variable(name).value_or(""); }

bool is_c_locale(std::string_view locale) {
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

}  // namespace

std::vector<std::string> preferred_ui_languages() {
  std::string locale;
  // The first variable that isn't empty wins, so LC_ALL overrides the other two.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = environment(name);
    if (!locale.empty()) break;
  }
  std::vector<std::string> languages;
  // LANGUAGE counts only outside the C locale. With LANG=de_DE.UTF-8 and LANGUAGE=de::en the
  // result is de, en, de_DE.UTF-8: the empty entry between the colons is skipped and the locale
  // itself comes last.
  if (!is_c_locale(locale)) {
    const std::string languages_variable = environment("LANGUAGE");
    std::string_view list = languages_variable;
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      if (colon != 0) languages.emplace_back(list.substr(0, colon));
      list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    }
  }
  if (!locale.empty()) languages.emplace_back(locale);
  return languages;
}

void name_current_thread(const char* name) {
  // Linux keeps at most 15 bytes of a thread name and refuses longer ones.
  const std::string_view full(name);
  pthread_setname_np(pthread_self(), std::string(full.substr(0, 15)).c_str());
}

}  // namespace tolvane::platform
