/*
 * Decides whether an app's update is one to be managed outside its installer. The row must come
 * from one particular kind of catalog and have a known release newer than the installed version;
 * the release notes are then read as JSON for an installer version. Both comparisons use an order
 * that also ranks build metadata, so versions that differ only there still count as older and
 * newer.
 */
#include "ui/app/ostrel_update.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"
#include "model/brand_profile.h"
#include "model/json.h"
#include "model/version.h"

namespace tolvane::ui {
namespace {

// Build metadata identifiers: numeric ones by value (the longer spelling above an equal value),
// others by bytes, numeric below alphanumeric, a prefix below the longer list.
int compare_build_identifier(std::string_view a, std::string_view b) {
  const bool a_numeric = is_ascii_digits(a);
  const bool b_numeric = is_ascii_digits(b);
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
  if (a_numeric) {
    // Leading zeros are dropped for the value; the min turns "not found" into the full length, so
    // "000" becomes empty.
    const std::string_view a_value = a.substr(std::min(a.find_first_not_of('0'), a.size()));
    const std::string_view b_value = b.substr(std::min(b.find_first_not_of('0'), b.size()));
    // Without leading zeros the longer number is the larger, so no conversion is needed and none
    // can overflow: 10 is above 9.
    if (a_value.size() != b_value.size()) return a_value.size() < b_value.size() ? -1 : 1;
    if (const int order = a_value.compare(b_value)) return order;
    // Equal values fall back to the spelling: 007 ranks above 7.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
  }
  return a.compare(b);
}

int compare_build(std::string_view a, std::string_view b) {
  // A version without build metadata ranks below one that has it.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
  while (true) {
    const std::size_t a_dot = a.find('.');
    const std::size_t b_dot = b.find('.');
    if (const int order = compare_build_identifier(a.substr(0, a_dot), b.substr(0, b_dot))) return order;
    // The list that ends first is lower: 1.2 comes before 1.2.1.
    if (a_dot == std::string_view::npos || b_dot == std::string_view::npos) {
      return a_dot == b_dot ? 0 : (a_dot == std::string_view::npos ? -1 : 1);
    }
    a.remove_prefix(a_dot + 1);
    b.remove_prefix(b_dot + 1);
  }
}

// The full order of versions: precedence first, then build metadata.
bool newer_in_full_order(const model::SemVer& a, const model::SemVer& b) {
  if (model::compare_versions(a, b)) return true;
  if (model::compare_versions(b, a)) return false;
  return compare_build(a.build, b.build) > 0;
}

// The installer version the release notes offer; none when the notes name none that reads.
std::optional<model::SemVer> offered_installer_version(const std::string& notes) {
  // Notes that are plain text fail to parse and count as offering no installer.
  const Result<model::JsonValue> document = model::parse_json(notes);
  if (!document || document->type() != model::JsonType::Object) return std::nullopt;
  const model::JsonValue* member = model::find_json_member(*document, "installer_version");
  if (!member || member->type() != model::JsonType::String) return std::nullopt;
  return model::parse_version(member->as_string());
}

}  // namespace

bool ostrel_managed_update(const AppRow& row) {
  // Stays false when the visit finds no product for the id.
  bool from_pendry = false;
  model::visit_repository_product(row.id(), [&](const model::RepositoryProduct& product) {
    from_pendry = std::holds_alternative<model::ProductSource::PendryCatalog>(product.source.value);
  });
  if (!from_pendry) return false;
  const model::SemVer* installed = installed_version(row);
  const model::Release* release = known_release(row);
  if (!installed || !release || !release->version || !newer_in_full_order(*release->version, *installed)) return false;
  const std::optional<model::SemVer> installer = offered_installer_version(release->notes);
  // With 1.2.0+3 installed and 1.2.0+4 released, notes naming installer 1.2.0+3 give true, and
  // notes naming 1.2.0+4 give false. Notes without a readable installer version give true.
  return !installer || !newer_in_full_order(*installer, *installed);
}

}  // namespace tolvane::ui
