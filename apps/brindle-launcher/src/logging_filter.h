#pragma once
// Which records are logged: a default level and levels for target prefixes, read from directives
// such as "warn,brindle_launcher=info,tolvane=info".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace tolvane::launcher {

// The variable that holds the directives, and what applies while it is unset.
inline constexpr const char* kLogFilterVariable = "TOLVANE_LOG";
inline constexpr std::string_view kDefaultLogFilter = "warn,brindle_launcher=info,tolvane=info";

class LogFilter {
 public:
  // Reads comma-separated directives: a level alone ("warn") sets the default; "prefix=level"
  // sets the level of every target that begins with the prefix (a plain string prefix, so
  // "brindle_launcher" covers "brindle_launcher_native::backend"); "prefix" alone allows every
  // level there. Levels are off, error, warn, info, debug and trace in any case. The longest
  // matching prefix decides; targets that no prefix matches take the default, which is off when
  // only prefixes are given and error when nothing usable is given. Directives that do not read
  // are skipped and listed in `rejected`.
  static LogFilter parse(std::string_view directives, std::vector<std::string>* rejected = nullptr);

  bool enabled(platform::LogLevel level, std::string_view target) const;

 private:
  struct Directive {
    std::string prefix;
    int most = 0;  // the most detailed level allowed: 0 off, 1 error ... 5 trace
  };
  int default_most_ = 1;
  std::vector<Directive> directives_;  // longest prefix first
};

}  // namespace tolvane::launcher
