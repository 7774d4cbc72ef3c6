// Feeds arbitrary bytes to the GitHub answer parsers, the redirect tag reader and the checksum list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/github_release.h"
#include "model/github_web.h"
#include "model/path_rules.h"

namespace {

using namespace tolvane::model;

// One fixed repository goes to the parsers and to the download base in check_release, so accepted
// asset addresses are compared with a prefix the input cannot choose.
constexpr std::string_view kRepo = "kesmark/notes";

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_release(const Release& release) {
  require(!release.tag.empty() && release.tag.size() <= 64);
  const std::string base = github_download_base(kRepo);
  for (const Asset& asset : release.assets) {
    // The prefix test has to come first: && stops there for a shorter address, for which
    // substr(base.size()) could throw.
    require(asset.url.starts_with(base) && is_safe_relative_path(std::string_view(asset.url).substr(base.size())));
    require(!asset.sha256 || asset.sha256->size() == 64);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto latest = parse_github_latest_release(text, kRepo)) check_release(*latest);
  for (const bool include_prereleases : {false, true}) {
    auto best = parse_github_release_list(text, kRepo, include_prereleases);
    // Both layers must hold a value before **best is read; input that leaves either one empty
    // passes without a check.
    if (best && *best) {
      check_release(**best);
      require((*best)->version.has_value());
    }
  }
  // The first line as a redirect target, the rest as the release's checksum list.
  const std::size_t line_end = std::min(text.find('\n'), text.size());
  if (auto tag = tag_from_release_url(text.substr(0, line_end), kRepo)) {
    // The list keeps its leading line feed: "t\nabc" gives "t" and "\nabc". Without a line feed,
    // line_end is text.size() and the list is empty.
    const Release release = release_from_tag(kRepo, *tag, parse_sha256sums(text.substr(line_end)));
    require(release.tag == *tag && release.assets.back().name == "SHA256SUMS.txt");
  }
  return 0;
}
