#include "model/release_info.h"

#include <array>
#include <utility>

#include "model/json.h"

namespace tolvane::model {
namespace {

// Arrays and objects, the document itself included, may nest this deep outside skipped values.
constexpr std::size_t kMaxNesting = 127;

constexpr std::array<std::string_view, 4> kTopLevelKeys = {"release_info", "app_renames", "repo_renames",
                                                           "important_notices"};

// Field rules: every one maps any JSON value to a field value, so a field never fails.

std::string text_or_empty(const JsonValue& value) {
  return value.type() == JsonType::String ? value.as_string() : std::string();
}

std::optional<std::string> text_or_none(const JsonValue& value) {
  if (value.type() != JsonType::String) return std::nullopt;
  return value.as_string();
}

bool flag_or_false(const JsonValue& value) { return value.type() == JsonType::Bool && value.as_bool(); }

// Only a JSON integer from 0 to 2^64-1 written without fraction or exponent is a byte count; the
// reader keeps every other number as its text.
std::uint64_t byte_count_or_zero(const JsonValue& value) {
  return value.type() == JsonType::UInt ? value.as_uint() : 0;
}

template <typename Record>
struct Field {
  std::string_view key;
  void (*read)(const JsonValue& value, Record& record);
};

// Reads a record from an object (each field from the last member with its key, other members
// ignored) or from an array of its field values in declared order (fewer leave the rest at their
// fallback, more fail). Any other value fails.
template <typename Record, std::size_t N>
std::optional<Record> read_record(const JsonValue& value, const std::array<Field<Record>, N>& fields) {
  Record record;
  if (value.type() == JsonType::Object) {
    for (const Field<Record>& field : fields) {
      if (const JsonValue* member = find_json_member(value, field.key)) field.read(*member, record);
    }
    return record;
  }
  if (value.type() == JsonType::Array) {
    const JsonArray& items = value.items();
    if (items.size() > N) return std::nullopt;
    for (std::size_t i = 0; i < items.size(); ++i) fields[i].read(items[i], record);
    return record;
  }
  return std::nullopt;
}

// A list of records: the elements that read, in order; anything but an array is an empty list.
template <typename Record, std::size_t N>
std::vector<Record> read_record_list(const JsonValue& value, const std::array<Field<Record>, N>& fields) {
  std::vector<Record> list;
  if (value.type() != JsonType::Array) return list;
  for (const JsonValue& item : value.items()) {
    if (auto record = read_record(item, fields)) list.push_back(std::move(*record));
  }
  return list;
}

// A record that must be there: a value that does not read gives the record at its fallbacks.
template <typename Record, std::size_t N>
Record read_record_or_empty(const JsonValue& value, const std::array<Field<Record>, N>& fields) {
  return read_record(value, fields).value_or(Record{});
}

const std::array<Field<RawAsset>, 4> kAssetFields = {{
    {"name", [](const JsonValue& v, RawAsset& r) { r.name = text_or_none(v); }},
    {"size_bytes", [](const JsonValue& v, RawAsset& r) { r.size_bytes = byte_count_or_zero(v); }},
    {"download_url", [](const JsonValue& v, RawAsset& r) { r.download_url = text_or_none(v); }},
    {"sha256", [](const JsonValue& v, RawAsset& r) { r.sha256 = text_or_none(v); }},
}};

const std::array<Field<RawRelease>, 7> kReleaseFields = {{
    {"tag", [](const JsonValue& v, RawRelease& r) { r.tag = text_or_none(v); }},
    {"name", [](const JsonValue& v, RawRelease& r) { r.name = text_or_none(v); }},
    {"published_at", [](const JsonValue& v, RawRelease& r) { r.published_at = text_or_none(v); }},
    {"html_url", [](const JsonValue& v, RawRelease& r) { r.html_url = text_or_none(v); }},
    {"prerelease", [](const JsonValue& v, RawRelease& r) { r.prerelease = flag_or_false(v); }},
    {"notes_markdown", [](const JsonValue& v, RawRelease& r) { r.notes_markdown = text_or_none(v); }},
    {"assets", [](const JsonValue& v, RawRelease& r) { r.assets = read_record_list(v, kAssetFields); }},
}};

const std::array<Field<RawApp>, 3> kAppFields = {{
    {"repo", [](const JsonValue& v, RawApp& r) { r.repo = text_or_none(v); }},
    {"latest_release", [](const JsonValue& v, RawApp& r) { r.latest_release = read_record(v, kReleaseFields); }},
    {"app_last_fetched", [](const JsonValue& v, RawApp& r) { r.app_last_fetched = text_or_none(v); }},
}};

// An object of app name to app; members whose value does not read are dropped, and of a name that
// occurs more than once the last readable value counts.
std::map<std::string, RawApp> read_app_map(const JsonValue& value) {
  std::map<std::string, RawApp> apps;
  if (value.type() != JsonType::Object) return apps;
  for (const JsonMember& member : value.members()) {
    if (auto app = read_record(member.value, kAppFields)) {
      apps.insert_or_assign(member.key, std::move(*app));
    }
  }
  return apps;
}

const std::array<Field<RawReleaseInfo>, 2> kReleaseInfoFields = {{
    {"apps", [](const JsonValue& v, RawReleaseInfo& r) { r.apps = read_app_map(v); }},
    {"last_fetched", [](const JsonValue& v, RawReleaseInfo& r) { r.last_fetched = text_or_none(v); }},
}};

const std::array<Field<RawNotice>, 4> kNoticeFields = {{
    {"title", [](const JsonValue& v, RawNotice& r) { r.title = text_or_empty(v); }},
    {"body", [](const JsonValue& v, RawNotice& r) { r.body = text_or_empty(v); }},
    {"maybe_web_link", [](const JsonValue& v, RawNotice& r) { r.maybe_web_link = text_or_none(v); }},
    {"created_at", [](const JsonValue& v, RawNotice& r) { r.created_at = text_or_none(v); }},
}};

const std::array<Field<RawNotices>, 2> kNoticesFields = {{
    {"announcements", [](const JsonValue& v, RawNotices& r) { r.announcements = read_record_list(v, kNoticeFields); }},
    {"alerts", [](const JsonValue& v, RawNotices& r) { r.alerts = read_record_list(v, kNoticeFields); }},
}};

const std::array<Field<RawAppRename>, 6> kAppRenameFields = {{
    {"old_name", [](const JsonValue& v, RawAppRename& r) { r.old_name = text_or_empty(v); }},
    {"old_name_lower", [](const JsonValue& v, RawAppRename& r) { r.old_name_lower = text_or_empty(v); }},
    {"new_name", [](const JsonValue& v, RawAppRename& r) { r.new_name = text_or_empty(v); }},
    {"new_name_lower", [](const JsonValue& v, RawAppRename& r) { r.new_name_lower = text_or_empty(v); }},
    {"description", [](const JsonValue& v, RawAppRename& r) { r.description = text_or_empty(v); }},
    {"renamed_at", [](const JsonValue& v, RawAppRename& r) { r.renamed_at = text_or_none(v); }},
}};

const std::array<Field<RawRepoRename>, 3> kRepoRenameFields = {{
    {"old_name", [](const JsonValue& v, RawRepoRename& r) { r.old_name = text_or_empty(v); }},
    {"new_name", [](const JsonValue& v, RawRepoRename& r) { r.new_name = text_or_empty(v); }},
    {"renamed_at", [](const JsonValue& v, RawRepoRename& r) { r.renamed_at = text_or_none(v); }},
}};

// The four members of the answer, in declared order (the order of the array form).
void read_top_level_member(std::size_t index, const JsonValue& value, RawResponse& response) {
  switch (index) {
    case 0:
      response.release_info = read_record_or_empty(value, kReleaseInfoFields);
      break;
    case 1:
      response.app_renames = read_record_list(value, kAppRenameFields);
      break;
    case 2:
      response.repo_renames = read_record_list(value, kRepoRenameFields);
      break;
    default:
      response.important_notices = read_record_or_empty(value, kNoticesFields);
      break;
  }
}

std::size_t top_level_index(std::string_view key) {
  for (std::size_t i = 0; i < kTopLevelKeys.size(); ++i) {
    if (kTopLevelKeys[i] == key) return i;
  }
  return kTopLevelKeys.size();
}

}  // namespace

std::optional<RawResponse> read_release_info_answer(std::string_view text) {
  JsonReadOptions options;
  options.max_depth = kMaxNesting;
  // Unknown top-level members never reach the tree: they are only checked for syntax, which also
  // keeps a deeply nested unknown value from counting against the nesting limit.
  options.skip_member = [](std::size_t depth, std::string_view key) {
    return depth == 1 && top_level_index(key) == kTopLevelKeys.size();
  };
  Result<JsonValue> document = parse_json(text, options);
  if (!document) return std::nullopt;

  RawResponse response;
  if (document->type() == JsonType::Object) {
    std::array<bool, kTopLevelKeys.size()> seen{};
    for (const JsonMember& member : document->members()) {
      const std::size_t index = top_level_index(member.key);
      if (seen[index]) return std::nullopt;
      seen[index] = true;
      read_top_level_member(index, member.value, response);
    }
    return response;
  }
  if (document->type() == JsonType::Array) {
    const JsonArray& items = document->items();
    if (items.size() > kTopLevelKeys.size()) return std::nullopt;
    for (std::size_t i = 0; i < items.size(); ++i) read_top_level_member(i, items[i], response);
    return response;
  }
  return std::nullopt;
}

}  // namespace tolvane::model
