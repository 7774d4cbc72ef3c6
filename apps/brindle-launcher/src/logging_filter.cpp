/*
 * Turns a comma-separated list of directives into a filter and decides with it which log records
 * pass. parse leaves the prefixes sorted longest first, and enabled depends on that order, since
 * the first prefix that fits the target decides alone. Levels are compared as numbers from 0 for
 * "off" to 5 for "trace", a higher number letting more through.
 */
#include "logging_filter.h"

#include <algorithm>

#include "base/ascii.h"

namespace tolvane::launcher {

namespace {

constexpr int kTrace = 5;

// The added 1 keeps 0 free for "off".
int rank(platform::LogLevel level) { return static_cast<int>(level) + 1; }

std::optional<int> level_named(std::string_view name) {
  constexpr std::string_view kNames[] = {"off", "error", "warn", "info", "debug", "trace"};
  for (int i = 0; i <= kTrace; ++i) {
    if (equals_ignoring_ascii_case(name, kNames[i])) return i;
  }
  return std::nullopt;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

LogFilter LogFilter::parse(std::string_view directives, std::vector<std::string>* rejected) {
  LogFilter filter;
  std::optional<int> default_most;
  std::size_t start = 0;
  // "info,net=debug" has 14 characters: the first comma is at 4, the second search is clamped to
  // 14, and start = 15 ends the loop.
  while (start <= directives.size()) {
    const std::size_t comma = std::min(directives.find(',', start), directives.size());
    const std::string_view item = trimmed(directives.substr(start, comma - start));
    start = comma + 1;
    if (item.empty()) continue;
    const std::size_t equals = item.find('=');
    // A bare level name sets the default, the last one winning; any other bare word is a prefix
    // with everything up to trace let through.
    if (equals == std::string_view::npos) {
      if (std::optional<int> most = level_named(item)) {
        default_most = *most;
      } else {
        filter.directives_.push_back({std::string(item), kTrace});
      }
      continue;
    }
    const std::string_view prefix = trimmed(item.substr(0, equals));
    const std::optional<int> most = level_named(trimmed(item.substr(equals + 1)));
    // "=debug" and "net=loud" both end here and leave the filter unchanged.
    if (prefix.empty() || !most) {
      if (rejected) rejected->emplace_back(item);
      continue;
    }
    filter.directives_.push_back({std::string(prefix), *most});
  }
  if (default_most) {
    filter.default_most_ = *default_most;
  } else {
    // Without a default level, "net=debug" silences all other targets, while a text that yields no
    // directive lets errors through.
    filter.default_most_ = filter.directives_.empty() ? 1 : 0;
  }
  // Longest first; a later directive for the same prefix wins, so the sort keeps it in front.
  std::reverse(filter.directives_.begin(), filter.directives_.end());
  // "net=warn,net=debug" is reversed to debug, warn; the stable sort keeps that order for equal
  // lengths, so debug applies.
  std::stable_sort(filter.directives_.begin(), filter.directives_.end(),
                   [](const Directive& a, const Directive& b) { return a.prefix.size() > b.prefix.size(); });
  return filter;
}

bool LogFilter::enabled(platform::LogLevel level, std::string_view target) const {
  for (const Directive& directive : directives_) {
    // The match is plain text, so "net" also fits "network". A longer prefix can be stricter than
    // a shorter one, as its answer is final.
    if (target.starts_with(directive.prefix)) return rank(level) <= directive.most;
  }
  return rank(level) <= default_most_;
}

}  // namespace tolvane::launcher
