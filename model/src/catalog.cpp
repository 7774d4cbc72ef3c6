/*
 * Converts products between catalog JSON and RepositoryProduct. Reading goes from the text to a
 * JsonValue, then through the list and product readers to the nested text, icon and source
 * readers, and an error is handed back up as a Result. Writing mirrors this with the same member
 * names on one shared JsonWriter. The members repo_id, icon_path and delisted are not part of the
 * JSON, so they do not survive a write and a read back, although equality compares them.
 */
#include "model/catalog.h"

#include <string>
#include <utility>

#include "base/utf8.h"
#include "model/json.h"

namespace tolvane::model {

namespace {

// The reader and the writer share these tags, so what serialize_source writes is what
// product_source_tag recognizes.
constexpr std::string_view kKesmarkChannelTag = "kesmark-channel";
constexpr std::string_view kPendryCatalogTag = "pendry-catalog";
constexpr std::string_view kUnsupportedTag = "Unsupported";

// Callers pass the read and std::move(record) in one call, where the order of evaluation is not
// fixed. That works because std::move is only a cast: the record is bound by reference here and
// moved from after the read has finished and succeeded.
template <typename T>
Result<T> finish_record(Result<void> read, T&& record) {
  if (!read) return make_error(read.error());
  return std::forward<T>(record);
}

// Reads the variant that `tag` selects from `members`: the source object itself (its other
// members, the tag among them, are skipped) or the array of the values after the tag.
Result<void> read_source_variant(std::string_view tag, const JsonValue& members, ProductSource& source) {
  switch (product_source_tag(tag)) {
    case ProductSourceTag::KesmarkChannel: {
      ProductSource::KesmarkChannel channel;
      // The fields are read into a local and moved over only on success, so a failed read leaves
      // source as it was.
      Result<void> read = read_json_record(members, {json_required("index", channel.index)});
      if (read) source.value = std::move(channel);
      return read;
    }
    case ProductSourceTag::PendryCatalog: {
      ProductSource::PendryCatalog pendry;
      Result<void> read =
          read_json_record(members, {json_required("index", pendry.index), json_required("catalog", pendry.catalog)});
      if (read) source.value = std::move(pendry);
      return read;
    }
    case ProductSourceTag::Unsupported:
      break;
  }
  // An unknown tag is not an error, and its other members are not looked at. A product with a
  // source type this program does not know can therefore still be read.
  source.value = ProductSource::Unsupported{};
  return {};
}

Result<void> read_source(const JsonValue& value, ProductSource& source) {
  std::string tag;
  // The array form carries the tag first: ["pendry-catalog", "a", "b"] selects PendryCatalog and
  // passes ["a", "b"] on.
  if (value.type() == JsonType::Array) {
    const JsonArray& items = value.items();
    // Has to come before items.front(), which is undefined on an empty array.
    if (items.empty()) return make_error("missing field `type`");
    if (Result<void> read = read_json(items.front(), tag); !read) return make_error("field `type`: " + read.error());
    return read_source_variant(tag, JsonValue(JsonArray(items.begin() + 1, items.end())), source);
  }
  // The tag may stand anywhere among the members; a second one is refused like any repeated member.
  if (Result<void> read = read_json_record(value, {json_required("type", tag)}); !read) return read;
  // The whole object goes on, tag included, since the variant reader skips members it does not ask
  // for.
  return read_source_variant(tag, value, source);
}

// The writer refuses text that is not valid UTF-8; product texts always are once read from JSON,
// and any other text is written with replacement characters rather than dropped.
void write_text(JsonWriter& writer, std::string_view text) {
  if (is_valid_utf8(text)) {
    writer.string(text);
  } else {
    writer.string(to_valid_utf8(text));
  }
}

// Needs an open object in the writer, as do the other helpers that begin with a key.
void write_key_text(JsonWriter& writer, std::string_view key, std::string_view text) {
  writer.key(key);
  write_text(writer, text);
}

void serialize_icon(JsonWriter& writer, const RepositoryIcon& icon) {
  writer.key("icon");
  writer.begin_object();
  write_key_text(writer, "url", icon.url);
  write_key_text(writer, "sha256", icon.sha256);
  writer.key("size");
  writer.unsigned_integer(icon.size);
  writer.end_object();
}

// Writes the object form, even for a source that was read from an array.
void serialize_source(JsonWriter& writer, const ProductSource& source) {
  writer.key("source");
  writer.begin_object();
  if (const auto* channel = std::get_if<ProductSource::KesmarkChannel>(&source.value)) {
    write_key_text(writer, "type", kKesmarkChannelTag);
    write_key_text(writer, "index", channel->index);
  } else if (const auto* pendry = std::get_if<ProductSource::PendryCatalog>(&source.value)) {
    write_key_text(writer, "type", kPendryCatalogTag);
    write_key_text(writer, "index", pendry->index);
    write_key_text(writer, "catalog", pendry->catalog);
  } else {
    // The tag that was read is not stored in the Unsupported variant, so an unknown type such as
    // "other" comes back out as "Unsupported". Reading that again gives the same variant.
    write_key_text(writer, "type", kUnsupportedTag);
  }
  writer.end_object();
}

// The member names must stay in step with deserialize_repository_product, which requires them: a
// name changed on one side only makes the written text unreadable.
void serialize_product(JsonWriter& writer, const RepositoryProduct& product) {
  writer.begin_object();
  write_key_text(writer, "id", product.id);
  write_key_text(writer, "name", product.name);
  write_key_text(writer, "app_id", product.app_id);
  serialize_localized(writer, "category", product.category);
  serialize_localized(writer, "tagline", product.tagline);
  serialize_icon(writer, product.icon);
  serialize_localized(writer, "page", product.page);
  write_key_text(writer, "status", product.status);
  write_key_text(writer, "stage", product.stage);
  writer.key("order");
  writer.integer(product.order);
  serialize_source(writer, product.source);
  writer.end_object();
}

}  // namespace

bool operator==(const RepositoryProduct& a, const RepositoryProduct& b) {
  // Comparing has_value first makes it valid to dereference b.icon_path once a.icon_path is known
  // to be set. The native strings are compared rather than the paths, so "a//b" and "a/b" differ
  // here although std::filesystem::path calls them equal.
  const bool same_icon_path = a.icon_path.has_value() == b.icon_path.has_value() &&
                              (!a.icon_path || a.icon_path->native() == b.icon_path->native());
  // A member added to RepositoryProduct has to be added here too, or products that differ only in
  // it compare equal.
  return a.id == b.id && a.name == b.name && a.app_id == b.app_id && a.category == b.category &&
         a.tagline == b.tagline && a.icon == b.icon && a.page == b.page && a.status == b.status && a.stage == b.stage &&
         a.order == b.order && a.source == b.source && a.repo_id == b.repo_id && same_icon_path &&
         a.delisted == b.delisted;
}

// The match is exact and case-sensitive. The tag "Unsupported" needs no test of its own because it
// falls through to the same result.
ProductSourceTag product_source_tag(std::string_view type) {
  if (type == kKesmarkChannelTag) return ProductSourceTag::KesmarkChannel;
  if (type == kPendryCatalogTag) return ProductSourceTag::PendryCatalog;
  return ProductSourceTag::Unsupported;
}

Result<Localized> deserialize_localized(const JsonValue& value) {
  Localized text;
  return finish_record(read_json_record(value, {json_required("en", text.en), json_required("ar", text.ar)}),
                       std::move(text));
}

Result<RepositoryIcon> deserialize_repository_icon(const JsonValue& value) {
  RepositoryIcon icon;
  return finish_record(read_json_record(value,
                                        {
                                            json_required("url", icon.url),
                                            json_required("sha256", icon.sha256),
                                            json_required("size", icon.size),
                                        }),
                       std::move(icon));
}

Result<ProductSource> deserialize_product_source(const JsonValue& value) {
  ProductSource source;
  return finish_record(read_source(value, source), std::move(source));
}

// Reads the members the JSON carries and leaves repo_id, icon_path and delisted at their defaults.
// The caller fills these in when it needs them, as the built-in catalog does with repo_id.
Result<RepositoryProduct> deserialize_repository_product(const JsonValue& value) {
  RepositoryProduct product;
  const auto localized = json_via(deserialize_localized);
  Result<void> read =
      read_json_record(value, {
                                  json_required("id", product.id),
                                  json_required("name", product.name),
                                  json_required("app_id", product.app_id),
                                  json_required("category", product.category, localized),
                                  json_required("tagline", product.tagline, localized),
                                  json_required("icon", product.icon, json_via(deserialize_repository_icon)),
                                  json_required("page", product.page, localized),
                                  json_required("status", product.status),
                                  json_required("stage", product.stage),
                                  json_required("order", product.order),
                                  json_required("source", product.source, json_via(deserialize_product_source)),
                              });
  return finish_record(std::move(read), std::move(product));
}

Result<std::vector<RepositoryProduct>> deserialize_repository_products(const JsonValue& value) {
  std::vector<RepositoryProduct> products;
  Result<void> read = read_json_list(value, products, json_via(deserialize_repository_product));
  return finish_record(std::move(read), std::move(products));
}

// Malformed JSON is reported with the parser's own error, before the shape of the document is
// looked at.
Result<std::vector<RepositoryProduct>> parse_repository_products(std::string_view text) {
  Result<JsonValue> document = parse_json(text);
  if (!document) return make_error(document.error());
  return deserialize_repository_products(*document);
}

// Writes the key together with its object, so the caller must not write the key first.
void serialize_localized(JsonWriter& writer, std::string_view key, const Localized& text) {
  writer.key(key);
  writer.begin_object();
  write_key_text(writer, "en", text.en);
  write_key_text(writer, "ar", text.ar);
  writer.end_object();
}

std::string serialize_repository_products(const std::vector<RepositoryProduct>& products) {
  JsonWriter writer(JsonFormat::compact());
  writer.begin_array();
  for (const RepositoryProduct& product : products) serialize_product(writer, product);
  writer.end_array();
  // finish is called on an rvalue and hands over the text, so the writer is not to be used
  // afterwards.
  Result<std::string> text = std::move(writer).finish();
  // Every text went through write_text, so the writer has nothing to refuse.
  return text ? std::move(text).value() : std::string("[]");
}

// A plain copy keeps the members that the JSON leaves out, which writing and reading back would
// lose.
RepositoryProduct clone_repository_product(const RepositoryProduct& product) { return product; }

}  // namespace tolvane::model
