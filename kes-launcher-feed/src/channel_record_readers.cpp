/*
 * Reads parsed JSON values into the wire records of the channel documents: products with their
 * builds, manifest files and requirements. The readers are nested, each handed to the list, map or
 * record helper one level up, so read_wire_products goes down through read_wire_product and
 * read_wire_entry to single names and texts. They settle shape and type; whether ids, versions,
 * digests and paths make sense is judged afterwards, for the index in parse_signed_index.
 */
#include "feed/channel_record_readers.h"

#include <map>
#include <string>
#include <utility>

namespace tolvane::feed {

namespace {

using model::JsonType;
using model::JsonValue;

// The values of Enum run from 0 to count - 1, each known by its wire name.
template <typename Enum>
Result<void> read_wire_name(const JsonValue& value, int count, std::string_view (*wire_name)(Enum), Enum& target) {
  std::string_view text;
  // A name comes either as a plain string or as an object with that one key and a null value, so
  // "linux-x64" and {"linux-x64": null} give the same platform. An object with a second member, or
  // with a value other than null, is refused.
  if (value.type() == JsonType::String) {
    text = value.as_string();
  } else if (value.type() == JsonType::Object && value.members().size() == 1 &&
             value.members().front().value.is_null()) {
    text = value.members().front().key;
  } else {
    return make_error(std::string("expected a name, found ") + model::describe_json(value));
  }
  // The comparison is exact, letter case included, and target is written only on a match, so a
  // failed read leaves it as it was. count must not exceed the number of names, since the name
  // lookups throw for a value past their tables.
  for (int i = 0; i < count; ++i) {
    if (wire_name(static_cast<Enum>(i)) == text) {
      target = static_cast<Enum>(i);
      return {};
    }
  }
  std::string message = std::string("unknown name `") + std::string(text) + "`, expected one of";
  for (int i = 0; i < count; ++i) {
    message += " `";
    message += wire_name(static_cast<Enum>(i));
    message += '`';
  }
  return make_error(message);
}

// An optional member that may be absent but not null (the record helpers take null as absent).
Result<void> refuse_null(const JsonValue& record, std::string_view name, std::size_t position) {
  // A record may come as an object or as an array of its fields in order, so the member is found
  // by name in one and by position in the other. An array too short to reach the position counts
  // as absent, not as null. Other types pass here and are left to the record reader that runs
  // next.
  bool is_null = false;
  if (record.type() == JsonType::Object) {
    // The loop keeps a null once found, so a null under a repeated name is refused even when a
    // later member of that name has a value.
    for (const model::JsonMember& member : record.members())
      is_null = is_null || (member.key == name && member.value.is_null());
  } else if (record.type() == JsonType::Array) {
    is_null = position < record.items().size() && record.items()[position].is_null();
  }
  if (is_null) return make_error(std::string("field `") + std::string(name) + "`: null is not allowed");
  return {};
}

// Gives the string form of model::read_json a name of its own, which the list and map helpers can
// take as their element reader.
Result<void> read_text(const JsonValue& value, std::string& target) { return model::read_json(value, target); }

Result<void> read_gpu(const JsonValue& value, GpuRequirement& target) {
  return read_wire_name(value, kGpuRequirementCount, gpu_requirement_wire_name, target);
}

Result<void> read_min_os(const JsonValue& value, MinOs& target) {
  return model::read_json_record(value, {
                                            model::json_optional("windows_build", target.windows_build),
                                            model::json_optional("macos", target.macos),
                                            model::json_optional("glibc", target.glibc),
                                        });
}

Result<void> read_requirements_record(const JsonValue& value, Requirements& target) {
  // 3 is the place of cpu_features in the list below, counted from 0 after min_os, ram_mb and
  // disk_mb. A field added before it must move the number too, or the array form is checked at the
  // wrong place. The check comes first because the record helper would take the null for an absent
  // field.
  if (Result<void> checked = refuse_null(value, "cpu_features", 3); !checked) return checked;
  const auto read_features = [](const JsonValue& v, std::vector<std::string>& list) {
    return model::read_json_list(v, list, read_text);
  };
  return model::read_json_record(value, {
                                            model::json_optional("min_os", target.min_os, read_min_os),
                                            model::json_optional("ram_mb", target.ram_mb),
                                            model::json_optional("disk_mb", target.disk_mb),
                                            model::json_defaulted("cpu_features", target.cpu_features, read_features),
                                            model::json_optional("gpu", target.gpu, read_gpu),
                                        });
}

Result<void> read_wire_entry(const JsonValue& value, WireEntry& target) {
  // 12 is the place of release_notes in the list below, with product at 0 and published at 11, and
  // has to follow that order.
  if (Result<void> checked = refuse_null(value, "release_notes", 12); !checked) return checked;
  const auto read_notes = [](const JsonValue& v, std::map<std::string, std::string>& map) {
    return model::read_json_map(v, map, read_text);
  };
  // The min_os of an entry is read without a reader of its own, unlike the min_os inside
  // requirements, which is a record for read_min_os.
  return model::read_json_record(
      value, {
                 model::json_required("product", target.product),
                 model::json_required("platform", target.platform, read_platform),
                 model::json_required("version", target.version),
                 model::json_required("upstream_version", target.upstream_version),
                 model::json_required("revision", target.revision),
                 model::json_required("machine_version", target.machine_version),
                 model::json_required("url", target.url),
                 model::json_required("artifact_sha256", target.artifact_sha256),
                 model::json_required("size", target.size),
                 model::json_optional("min_os", target.min_os),
                 model::json_optional("requirements", target.requirements, read_requirements_record),
                 model::json_optional("published", target.published),
                 model::json_defaulted("release_notes", target.release_notes, read_notes),
                 model::json_required("sha256", target.sha256),
                 model::json_required("manifest_url", target.manifest_url),
             });
}

// The keys of platforms stay plain text here; parse_signed_index turns each into a Platform and
// compares it with the one inside the build.
Result<void> read_wire_product(const JsonValue& value, WireProduct& target) {
  const auto read_platforms = [](const JsonValue& v, std::map<std::string, WireEntry>& map) {
    return model::read_json_map(v, map, read_wire_entry);
  };
  return model::read_json_record(value, {
                                            model::json_required("id", target.id),
                                            model::json_required("platforms", target.platforms, read_platforms),
                                        });
}

// The address and the digest are taken as text, with no check of their form at this point.
Result<void> read_manifest_file(const JsonValue& value, ManifestFile& target) {
  return model::read_json_record(value, {
                                            model::json_required("name", target.name),
                                            model::json_required("url", target.url),
                                            model::json_required("sha256", target.sha256),
                                            model::json_required("size", target.size),
                                        });
}

}  // namespace

Result<void> read_platform(const JsonValue& value, Platform& target) {
  return read_wire_name(value, kPlatformCount, platform_wire_name, target);
}

Result<void> read_wire_products(const JsonValue& value, std::vector<WireProduct>& target) {
  return model::read_json_list(value, target, read_wire_product);
}

Result<void> read_manifest_files(const JsonValue& value, std::vector<ManifestFile>& target) {
  return model::read_json_list(value, target, read_manifest_file);
}

Result<void> read_requirements(const JsonValue& value, std::optional<Requirements>& target) {
  // A null clears whatever target held, whereas an object, even an empty one, leaves target
  // holding a record.
  if (value.is_null()) {
    target.reset();
    return {};
  }
  // The record is read into a local first, so a failure half-way leaves target with its former
  // value.
  Requirements requirements;
  if (Result<void> read = read_requirements_record(value, requirements); !read) return read;
  target = std::move(requirements);
  return {};
}

}  // namespace tolvane::feed
