/*
 * Checks the product catalog in both directions: reading products from JSON, writing them back,
 * and the list built into the program. Reading cases take the valid object of ProductText, change
 * a member and hand the text to read_product, which parses it before the product reader sees it.
 * Writing cases start from sample_product and compare the text or read it back. The built-in list
 * is checked against its own document by a second writer here, which works on the parsed JSON and
 * not on products, so it does not repeat a mistake of the product reader or writer.
 */
#include "model/catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/deployment_addresses.h"
#include "model/json.h"

namespace tolvane::model {
namespace {

JsonValue json(std::string_view text) {
  Result<JsonValue> parsed = parse_json(text);
  // EXPECT_ lets the test go on, so a text that does not parse is reported and yields a default
  // value. Case texts must therefore be valid JSON, or a refusal would not be the reader's own.
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed ? std::move(parsed).value() : JsonValue();
}

// A valid product object, member by member, so that cases can replace, drop or add one.
struct ProductText {
  // The values are raw JSON with their own quotes, so a case can swap in a number, null or array.
  // Their order is the field order, which the array-form test relies on.
  std::vector<std::pair<std::string, std::string>> members = {
      {"id", R"("photo")"},
      {"name", R"("Photo")"},
      {"app_id", R"("com.kesmark.photo")"},
      {"category", R"({"en":"Creative Studio","ar":"الاستوديو الإبداعي"})"},
      {"tagline", R"({"en":"Image editing","ar":"تحرير الصور"})"},
      {"icon", R"({"url":"https://example.test/i.svg","sha256":"ab","size":12})"},
      {"page", R"({"en":"https://example.test/en/","ar":"https://example.test/ar/"})"},
      {"status", R"("planned")"},
      {"stage", R"("alpha")"},
      {"order", "3"},
      {"source", R"({"type":"kesmark-channel","index":"https://example.test/index.json"})"},
  };

  // Replaces in place, so the position in the text stays the same, and appends only a key that is
  // not there yet. It cannot make a duplicate; a test that wants one appends to members directly.
  ProductText& set(const std::string& key, std::string value) {
    for (auto& [name, text] : members) {
      if (name == key) {
        text = std::move(value);
        return *this;
      }
    }
    members.emplace_back(key, std::move(value));
    return *this;
  }
  ProductText& drop(const std::string& key) {
    std::erase_if(members, [&](const auto& member) { return member.first == key; });
    return *this;
  }
  std::string text() const {
    std::string out = "{";
    for (const auto& [name, value] : members) {
      if (out.size() > 1) out += ',';
      out += '"' + name + "\":" + value;
    }
    return out + "}";
  }
};

Result<RepositoryProduct> read_product(std::string_view text) { return deserialize_repository_product(json(text)); }

TEST(CatalogProduct, ReadsEveryField) {
  Result<RepositoryProduct> product = read_product(ProductText().text());
  ASSERT_TRUE(product.ok()) << product.error();
  EXPECT_EQ(product->id, "photo");
  EXPECT_EQ(product->name, "Photo");
  EXPECT_EQ(product->app_id, "com.kesmark.photo");
  EXPECT_EQ(product->category, (Localized{"Creative Studio", "الاستوديو الإبداعي"}));
  EXPECT_EQ(product->tagline, (Localized{"Image editing", "تحرير الصور"}));
  EXPECT_EQ(product->icon, (RepositoryIcon{"https://example.test/i.svg", "ab", 12}));
  EXPECT_EQ(product->page, (Localized{"https://example.test/en/", "https://example.test/ar/"}));
  EXPECT_EQ(product->status, "planned");
  EXPECT_EQ(product->stage, "alpha");
  EXPECT_EQ(product->order, 3);
  EXPECT_EQ(product->source.value,
            decltype(ProductSource::value)(ProductSource::KesmarkChannel{"https://example.test/index.json"}));
  EXPECT_EQ(product->repo_id, "");
  EXPECT_FALSE(product->icon_path.has_value());
  EXPECT_FALSE(product->delisted);
}

TEST(CatalogProduct, FieldRules) {
  struct Case {
    std::string name;
    ProductText product;
    bool reads;
  };
  // The return type is deduced as a plain ProductText, so the result is a copy and not the
  // reference that set returns, which would refer to a dead temporary.
  const auto with = [](const std::string& key, std::string value) { return ProductText().set(key, std::move(value)); };
  // The rows sit on both sides of a limit where there is one: order is a signed 32-bit integer, so
  // -2147483648 reads and 2147483648 does not; icon size is unsigned 64-bit, so
  // 18446744073709551615 reads and one more does not. A number written with a fraction is refused
  // even when whole, as 3.0. Unknown members are ignored, even with nested values.
  const std::vector<Case> cases = {
      {"order at the lower bound", with("order", "-2147483648"), true},
      {"order above 32 bits", with("order", "2147483648"), false},
      {"order with a fraction", with("order", "3.0"), false},
      {"order with an exponent", with("order", "1e2"), false},
      {"order as text", with("order", R"("3")"), false},
      {"icon size 0", with("icon", R"({"url":"u","sha256":"s","size":0})"), true},
      {"icon size at 64 bits", with("icon", R"({"url":"u","sha256":"s","size":18446744073709551615})"), true},
      {"icon size above 64 bits", with("icon", R"({"url":"u","sha256":"s","size":18446744073709551616})"), false},
      {"negative icon size", with("icon", R"({"url":"u","sha256":"s","size":-1})"), false},
      {"icon size 12.0", with("icon", R"({"url":"u","sha256":"s","size":12.0})"), false},
      {"icon without sha256", with("icon", R"({"url":"u","size":1})"), false},
      {"icon as an array", with("icon", R"(["u","s",5])"), true},
      {"icon array too short", with("icon", R"(["u","s"])"), false},
      {"unknown icon member", with("icon", R"({"url":"u","width":[1,{"a":2}],"sha256":"s","size":1})"), true},
      {"category without ar", with("category", R"({"en":"x"})"), false},
      {"category as an array", with("category", R"(["x","y"])"), true},
      {"category as text", with("category", R"("x")"), false},
      {"name as number", with("name", "1"), false},
      {"id null", with("id", "null"), false},
      {"status null", with("status", "null"), false},
      {"any status text", with("status", R"("retired")"), true},
      {"extra repo_id member", with("repo_id", R"("kesmark")"), true},
      {"unknown member with nested value", with("extras", R"({"deep":[[{}]],"n":1e9})"), true},
      {"source of another kind", with("source", R"({"type":"torrent","magnet":"x"})"), true},
      {"source without type", with("source", R"({"index":"x"})"), false},
  };
  for (const Case& c : cases) {
    Result<RepositoryProduct> product = read_product(c.product.text());
    EXPECT_EQ(product.ok(), c.reads) << c.name << ": " << (product ? "" : product.error());
  }
}

TEST(CatalogProduct, EveryMemberIsRequiredAndMayOccurOnce) {
  // Binding to a member of the temporary keeps the whole ProductText alive through the loop.
  for (const auto& [key, value] : ProductText().members) {
    EXPECT_FALSE(read_product(ProductText().drop(key).text()).ok()) << "without " << key;
    EXPECT_FALSE(read_product(ProductText().set(key, "null").text()).ok()) << key << " null";
    ProductText twice;
    twice.members.emplace_back(key, value);
    EXPECT_FALSE(read_product(twice.text()).ok()) << key << " twice";
  }
}

TEST(CatalogProduct, RepoIdMemberIsNotRead) {
  // The member is accepted, yet its value does not reach the product, whose repo_id stays empty.
  Result<RepositoryProduct> product = read_product(ProductText().set("repo_id", R"("elsewhere")").text());
  ASSERT_TRUE(product.ok()) << product.error();
  EXPECT_EQ(product->repo_id, "");
}

TEST(CatalogProduct, ArrayFormTakesValuesInFieldOrder) {
  const auto array_of = [](std::size_t count) {
    // Puts the values of the valid product in an array without their keys. Positions past the
    // eleventh get a 1, so twelve values have a surplus one.
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) text += ',';
      text += i < ProductText().members.size() ? ProductText().members[i].second : "1";
    }
    return text + "]";
  };
  Result<RepositoryProduct> from_array = read_product(array_of(11));
  ASSERT_TRUE(from_array.ok()) << from_array.error();
  EXPECT_EQ(*from_array, *read_product(ProductText().text()));
  // The length must match exactly; an array is stricter than an object, whose unknown members are
  // ignored.
  EXPECT_FALSE(read_product(array_of(10)).ok());
  EXPECT_FALSE(read_product(array_of(12)).ok());
}

TEST(ProductSourceReader, Tags) {
  using Source = decltype(ProductSource::value);
  const Source channel = ProductSource::KesmarkChannel{"i"};
  const Source pendry = ProductSource::PendryCatalog{"i", "c"};
  const Source unsupported = ProductSource::Unsupported{};
  struct Case {
    std::string_view text;
    std::optional<Source> expected;  // none: the source does not read
  };
  // The rules behind the rows: the tag may follow the other members, and it is compared after JSON
  // escapes are resolved, by exact case and length. A known tag then needs its own text members
  // once each, and surplus ones are ignored. An unknown tag gives Unsupported whatever the other
  // members hold, so even a doubled "index" passes there. A missing, repeated or non-text "type"
  // does not read. In an array the tag comes first.
  const std::vector<Case> cases = {
      {R"({"type":"kesmark-channel","index":"i"})", channel},
      {R"({"index":"i","type":"kesmark-channel"})", channel},
      {R"({"type":"kesmark-channel","index":"i","catalog":"c"})", channel},
      {R"({"type":"kesmark-\u0063hannel","index":"i"})", channel},
      {R"({"type":"pendry-catalog","index":"i","catalog":"c"})", pendry},
      {R"({"catalog":"c","type":"pendry-catalog","index":"i"})", pendry},
      {R"({"type":"pendry-catalog","index":"i"})", std::nullopt},
      {R"({"type":"Unsupported","index":"i"})", unsupported},
      {R"({"type":"Kesmark-Channel","index":"i"})", unsupported},
      {R"({"type":"kesmark-channel ","index":"i"})", unsupported},
      {R"({"type":"later-kind","index":7,"index":8})", unsupported},
      {R"({"type":""})", unsupported},
      {R"({"index":"i"})", std::nullopt},
      {R"({"type":1,"index":"i"})", std::nullopt},
      {R"({"type":null,"index":"i"})", std::nullopt},
      {R"({"type":"kesmark-channel","type":"kesmark-channel","index":"i"})", std::nullopt},
      {R"({"type":"Unsupported","type":"Unsupported"})", std::nullopt},
      {R"({"type":"kesmark-channel","index":"i","index":"j"})", std::nullopt},
      {R"({"type":"kesmark-channel"})", std::nullopt},
      {R"({"type":"kesmark-channel","index":null})", std::nullopt},
      {R"({"type":"kesmark-channel","index":5})", std::nullopt},
      {R"(["kesmark-channel","i"])", channel},
      {R"(["pendry-catalog","i","c"])", pendry},
      {R"(["pendry-catalog","i"])", std::nullopt},
      {R"(["kesmark-channel"])", std::nullopt},
      {R"(["something",1,2,3])", unsupported},
      {R"([])", std::nullopt},
      {R"([3,"i"])", std::nullopt},
      {R"("kesmark-channel")", std::nullopt},
  };
  for (const Case& c : cases) {
    Result<ProductSource> source = deserialize_product_source(json(c.text));
    // Stops the test on a mismatch, since the comparison below reads c.expected, which may be
    // empty.
    ASSERT_EQ(source.ok(), c.expected.has_value()) << c.text << ": " << (source ? "" : source.error());
    if (source) {
      EXPECT_EQ(source->value, *c.expected) << c.text;
    }
  }
}

TEST(ProductSourceReader, TagTextSelectsTheVariant) {
  EXPECT_EQ(product_source_tag("kesmark-channel"), ProductSourceTag::KesmarkChannel);
  EXPECT_EQ(product_source_tag("pendry-catalog"), ProductSourceTag::PendryCatalog);
  EXPECT_EQ(product_source_tag("Unsupported"), ProductSourceTag::Unsupported);
  EXPECT_EQ(product_source_tag("PENDRY-CATALOG"), ProductSourceTag::Unsupported);
}

TEST(CatalogList, DocumentRules) {
  EXPECT_TRUE(parse_repository_products("[]").ok());
  // Whitespace around the list is allowed; other text after it is not.
  EXPECT_TRUE(parse_repository_products(" \n[" + ProductText().text() + "]\n ").ok());
  EXPECT_FALSE(parse_repository_products("[] []").ok());
  EXPECT_FALSE(parse_repository_products("[" + ProductText().text() + "] x").ok());
  EXPECT_FALSE(parse_repository_products(ProductText().text()).ok());
  // One bad product refuses the whole list; the good one before it is not returned.
  EXPECT_FALSE(
      parse_repository_products("[" + ProductText().text() + "," + ProductText().drop("id").text() + "]").ok());
  // A UTF-8 byte order mark ahead of the list is not skipped.
  EXPECT_FALSE(parse_repository_products("\xEF\xBB\xBF[]").ok());
}

RepositoryProduct sample_product() {
  // Every field that the writer puts out gets a value here, with a negative order and Arabic text
  // among them. repo_id, icon_path and delisted stay at their defaults, which a round trip needs
  // to compare equal.
  RepositoryProduct product;
  product.id = "x";
  product.name = "N";
  product.app_id = "com.example.x";
  product.category = {"C", "ف"};
  product.tagline = {"T", "ت"};
  product.icon = {"https://example.test/x.svg", "00", 7};
  product.page = {"https://example.test/", "https://example.test/ar/"};
  product.status = "planned";
  product.stage = "alpha";
  product.order = -5;
  product.source.value = ProductSource::PendryCatalog{"https://example.test/i", "https://example.test/c"};
  return product;
}

TEST(CatalogWriter, EmptyList) { EXPECT_EQ(serialize_repository_products({}), "[]"); }

TEST(CatalogWriter, CompactFieldOrderAndInMemoryFieldsLeftOut) {
  RepositoryProduct product = sample_product();
  product.repo_id = "kesmark";
  product.icon_path = std::filesystem::path("icon.svg");
  product.delisted = true;
  // If one product takes n characters, its list takes n + 2 and the list of two 2n + 3, which is
  // 2(n + 2) - 1: one comma and no other spacing.
  EXPECT_EQ(serialize_repository_products({product, product}).size(),
            2 * serialize_repository_products({product}).size() - 1);
  EXPECT_EQ(serialize_repository_products({product}),
            R"([{"id":"x","name":"N","app_id":"com.example.x","category":{"en":"C","ar":"ف"},)"
            R"("tagline":{"en":"T","ar":"ت"},"icon":{"url":"https://example.test/x.svg","sha256":"00","size":7},)"
            R"("page":{"en":"https://example.test/","ar":"https://example.test/ar/"},"status":"planned",)"
            R"("stage":"alpha","order":-5,"source":{"type":"pendry-catalog","index":"https://example.test/i",)"
            R"("catalog":"https://example.test/c"}}])");
}

TEST(CatalogWriter, Escaping) {
  RepositoryProduct product = sample_product();
  // Five control characters have short escapes, 0x01 and 0x1F take the long form with four hex
  // digits, and 0x7F, "é" and "/" pass through as they are.
  product.name = std::string("a\"b\\c\b\t\n\f\r\x01\x1F\x7F") + "é/";
  const std::string text = serialize_repository_products({product});
  // The raw literals show the escapes as they stand in the JSON. 0x7F is in an ordinary literal
  // because a raw one would hold the backslash text in place of the byte.
  EXPECT_NE(text.find(R"("name":"a\"b\\c\b\t\n\f\r\u0001\u001f)"
                      "\x7F"
                      "é/\""),
            std::string::npos)
      << text;

  Result<std::vector<RepositoryProduct>> back = parse_repository_products(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->at(0), product);
}

TEST(CatalogWriter, SourcesAndRoundTrip) {
  RepositoryProduct product = sample_product();
  product.source.value = ProductSource::KesmarkChannel{"https://example.test/index.json"};
  EXPECT_NE(serialize_repository_products({product}).find(
                R"("source":{"type":"kesmark-channel","index":"https://example.test/index.json"}})"),
            std::string::npos);

  // An unsupported source is written as its tag alone, and that text reads back to an equal
  // product.
  product.source.value = ProductSource::Unsupported{};
  const std::string text = serialize_repository_products({product});
  EXPECT_NE(text.find(R"("source":{"type":"Unsupported"}})"), std::string::npos) << text;
  Result<std::vector<RepositoryProduct>> back = parse_repository_products(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->at(0), product);
}

TEST(CatalogWriter, TextThatIsNotUtf8IsStillWritten) {
  RepositoryProduct product = sample_product();
  product.name = "bad \xFF byte";
  const std::string text = serialize_repository_products({product});
  // The byte that is not UTF-8 is replaced by U+FFFD, three bytes long, so such a name does not
  // survive a round trip.
  EXPECT_NE(text.find("\"name\":\"bad \xEF\xBF\xBD byte\""), std::string::npos) << text;
}

TEST(CatalogProduct, EqualityCoversAllFourteenFields) {
  const RepositoryProduct base = sample_product();
  EXPECT_EQ(clone_repository_product(base), base);
  // Each copy gets a change in a single field, so a comparison that leaves a field out fails with
  // that field's index. A new field needs a variant here and a higher count.
  std::vector<RepositoryProduct> variants(14, base);
  variants[0].id = "y";
  variants[1].name = "M";
  variants[2].app_id = "a";
  variants[3].category.ar = "x";
  variants[4].tagline.en = "x";
  variants[5].icon.size = 8;
  variants[6].page.ar = "x";
  variants[7].status = "released";
  variants[8].stage = "beta";
  variants[9].order = 0;
  variants[10].source.value = ProductSource::PendryCatalog{"https://example.test/i", "other"};
  variants[11].repo_id = "r";
  variants[12].icon_path = std::filesystem::path("a");
  variants[13].delisted = true;
  for (std::size_t i = 0; i < variants.size(); ++i) EXPECT_NE(variants[i], base) << i;

  // Paths compare by their bytes: two spellings of one path are different values.
  RepositoryProduct one = base;
  RepositoryProduct two = base;
  one.icon_path = std::filesystem::path("icons/a.svg");
  two.icon_path = std::filesystem::path("icons//a.svg");
  // The == of std::filesystem::path works on path elements and would call these two equal, so the
  // product's comparison cannot rely on it.
  EXPECT_NE(one, two);
  two.icon_path = std::filesystem::path("icons/a.svg");
  EXPECT_EQ(one, two);
}

TEST(CatalogProduct, CloneIsDeep) {
  RepositoryProduct original = sample_product();
  original.icon_path = std::filesystem::path("a.svg");
  RepositoryProduct copy = clone_repository_product(original);
  // Both changes work in place, so storage shared with the original would show.
  copy.tagline.en += " changed";
  copy.icon_path->replace_filename("b.svg");
  EXPECT_EQ(original.tagline.en, "T");
  EXPECT_EQ(*original.icon_path, std::filesystem::path("a.svg"));
}

// ---------------------------------------------------------------------------------------------
// The built-in catalog

// Writes a parsed document compactly, without the products' "repo_id" members: what the product
// writer must produce for the built-in list, computed without it.
void write_without_repo_id(JsonWriter& writer, const JsonValue& value, int depth) {
  switch (value.type()) {
    case JsonType::Array:
      writer.begin_array();
      for (const JsonValue& item : value.items()) write_without_repo_id(writer, item, depth + 1);
      writer.end_array();
      break;
    case JsonType::Object:
      writer.begin_object();
      for (const JsonMember& member : value.members()) {
        // Depth 0 is the list and 1 its products, so a "repo_id" nested deeper would still be
        // written.
        if (depth == 1 && member.key == "repo_id") continue;
        writer.key(member.key);
        write_without_repo_id(writer, member.value, depth + 1);
      }
      writer.end_object();
      break;
    case JsonType::String:
      writer.string(value.as_string());
      break;
    case JsonType::UInt:
      writer.unsigned_integer(value.as_uint());
      break;
    case JsonType::Int:
      writer.integer(value.as_int());
      break;
    default:
      // Other JSON types are not expected in the built-in document; one would be reported here and
      // leave its value unwritten.
      ADD_FAILURE() << "unexpected value " << describe_json(value);
  }
}

TEST(BuiltinCatalog, DocumentForm) {
  const std::string_view document = builtin_catalog_document();
  // The exact size in bytes: an edit to the document that changes its length has to change this
  // number too.
  EXPECT_EQ(document.size(), 14'216u);
  EXPECT_TRUE(document.starts_with("[\n  {\n    \"id\": \"tolvane\",\n"));
  EXPECT_TRUE(document.ends_with("\n]\n"));
  EXPECT_EQ(document.find('\t'), std::string_view::npos);
  EXPECT_EQ(document.find('\r'), std::string_view::npos);
}

TEST(BuiltinCatalog, WritesAsTheDocumentWithoutRepoId) {
  JsonWriter writer(JsonFormat::compact());
  // Works from the document's own member order, so the comparison below also holds the product
  // writer to that order.
  write_without_repo_id(writer, json(builtin_catalog_document()), 0);
  Result<std::string> expected = std::move(writer).finish();
  ASSERT_TRUE(expected.ok());
  EXPECT_EQ(serialize_repository_products(builtin_catalog()), *expected);
}

TEST(BuiltinCatalog, Products) {
  const std::vector<RepositoryProduct> products = builtin_catalog();
  // Must stop the test on a mismatch, because ids[i] below is indexed up to products.size().
  ASSERT_EQ(products.size(), 16u);
  const std::vector<std::string> ids = {"tolvane", "photo", "vector", "layout", "light",  "motion", "film", "audio",
                                        "art",     "glyph", "write",  "sheet",  "slides", "pdf",    "cad",  "ostrel"};
  // The download hosts are bare names and get their scheme here, while the site constants are used
  // as full addresses.
  const std::string download = "https://" + std::string(kMakerDownloadHost);
  const std::string pendry = "https://" + std::string(kPendryDownloadHost);
  const std::string site(kMakerSiteUrl);
  std::set<std::string> categories;
  for (std::size_t i = 0; i < products.size(); ++i) {
    const RepositoryProduct& p = products[i];
    SCOPED_TRACE(p.id);
    EXPECT_EQ(p.id, ids[i]);
    // order is the position in the list, counted from 0, so an inserted product shifts those after
    // it.
    EXPECT_EQ(p.order, static_cast<std::int32_t>(i));
    EXPECT_EQ(p.repo_id, "kesmark");
    EXPECT_FALSE(p.icon_path.has_value());
    EXPECT_FALSE(p.delisted);
    EXPECT_EQ(p.app_id, std::string(kDesktopAppIdPrefix) + p.id);
    EXPECT_GE(p.tagline.en.size(), 26u);
    EXPECT_LE(p.tagline.en.size(), 57u);
    EXPECT_FALSE(p.tagline.ar.empty());
    EXPECT_FALSE(p.category.ar.empty());
    categories.insert(p.category.en);
    // The file name carries the first eight characters of the icon's sha256, so a new digest
    // normally means a new address.
    const std::string icon_prefix = download + "/repo/icons/" + p.id + "." + p.icon.sha256.substr(0, 8) + ".svg";
    EXPECT_EQ(p.icon.url, icon_prefix);
    EXPECT_GE(p.icon.size, 579u);
    EXPECT_LE(p.icon.size, 6'054u);
    // The last product has its own status, stage, page and source, checked after the loop; the
    // checks above hold for it too.
    if (p.id == "ostrel") continue;
    EXPECT_EQ(p.status, "planned");
    EXPECT_EQ(p.stage, "alpha");
    EXPECT_EQ(p.page, (Localized{site + "/products/" + p.id + "/", site + "/ar/products/" + p.id + "/"}));
    EXPECT_EQ(p.source.value,
              decltype(ProductSource::value)(ProductSource::KesmarkChannel{download + "/channel/beta/index.json"}));
  }
  EXPECT_EQ(products.front().category.en, "Platform");
  EXPECT_EQ(products.front().icon.size, 579u);
  const RepositoryProduct& ostrel = products.back();
  EXPECT_EQ(ostrel.category.en, "Security");
  EXPECT_EQ(ostrel.status, "released");
  EXPECT_EQ(ostrel.stage, "beta");
  const std::string pendry_site(kPendrySiteUrl);
  EXPECT_EQ(ostrel.page, (Localized{pendry_site + "/ostrel/", pendry_site + "/ar/ostrel/"}));
  EXPECT_EQ(ostrel.source.value, decltype(ProductSource::value)(ProductSource::PendryCatalog{
                                     pendry + "/channel/stable/index.json", pendry + "/catalog.json"}));
  EXPECT_EQ(categories,
            (std::set<std::string>{"Platform", "Creative Studio", "Productivity", "Engineering", "Security"}));
}

TEST(BuiltinCatalog, EveryCallGetsItsOwnCopy) {
  std::vector<RepositoryProduct> first = builtin_catalog();
  // Alters both an element and the length; a list shared between calls would show either one in
  // second.
  first.front().name = "changed";
  first.pop_back();
  const std::vector<RepositoryProduct> second = builtin_catalog();
  ASSERT_EQ(second.size(), 16u);
  EXPECT_EQ(second.front().name, "Tolvane");
}

}  // namespace
}  // namespace tolvane::model
