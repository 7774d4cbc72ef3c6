// Feeds arbitrary bytes to the version readers: the version texts other programs leave in their
// registry entries ("DisplayVersion") and release tags, and the dotted versions of the machine
// requirements. Two texts separated by the first line feed are also compared.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "feed/requirement_findings.h"
#include "model/semver.h"
#include "model/version.h"

namespace {

using namespace tolvane::model;
using tolvane::feed::DottedOrder;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

DottedOrder reversed(DottedOrder order) {
  if (order == DottedOrder::Less) return DottedOrder::Greater;
  if (order == DottedOrder::Greater) return DottedOrder::Less;
  return order;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t line = text.find('\n');
  const std::string_view a = text.substr(0, line);
  const std::string_view b = line == std::string_view::npos ? text : text.substr(line + 1);

  const std::optional<SemVer> first = parse_version(a);
  const std::optional<SemVer> second = parse_version(b);
  if (first) {
    require(!compare_versions(*first, *first));
  }
  if (first && second) {
    require(!(compare_versions(*first, *second) && compare_versions(*second, *first)));
  }

  if (const auto parts = tolvane::feed::parse_dotted_version(a)) require(!parts->empty() && a.size() <= 128);
  const DottedOrder order = tolvane::feed::compare_dotted_versions(a, b);
  require(tolvane::feed::compare_dotted_versions(b, a) == reversed(order));
  if (tolvane::feed::parse_dotted_version(a))
    require(tolvane::feed::compare_dotted_versions(a, a) == DottedOrder::Equal);
  return 0;
}
