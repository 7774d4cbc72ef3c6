/*
 * Checks how a settings record becomes text and comes back, down to exact bytes and error
 * positions. `serialize_settings` writes the compact form. `deserialize_settings` is the strict
 * reader, which gives either a whole record or the first failure, while `decode_settings` keeps
 * the fields it could read and reports that failure beside them. Whole records are compared by
 * equality, and the default text is spelled out by hand, so a change of a field's name, place or
 * default shows up here. Later tests cover fields this program does not know, which must survive
 * reading and writing.
 */
#include "ui/settings/settings_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "feed/repository_list.h"
#include "ui/settings/settings.h"

namespace tolvane::ui {
namespace {

// The default KesSettings in the compact form, with the built-in repository's address and key.
std::string default_kes_text() {
  // The address and key are taken from the feed code, so the expected text follows them when they
  // change. Everything else is literal and has to be edited along with the defaults.
  const feed::RepositoryConfig builtin = feed::default_repository();
  return std::string(
             "(automatic_checks:Daily,keep_installers:false,reduce_motion:false,repositories:[(id:\"kesmark\","
             "name:(en:\"Kesmark repository\",ar:\"مستودع Kesmark\"),url:\"") +
         feed::builtin_repository_url() + "\",public_key:\"" + builtin.public_key +
         "\",enabled:true,core:true,product_count:0,last_refresh:None,status:Offline,conflicts:[])],"
         "navigation_visible:true,navigation_width:230,selected_navigation:\"all\",seen_apps:[],"
         "seen_initialized:false)";
}

// Starts at `view` because `kesmark` is written first. The last parenthesis closes the record that
// `default_text` opens, so the two strings are valid only together.
constexpr std::string_view kDefaultTail =
    "view:Grid,filter:All,sort:Suite,sort_descending:false,theme:System,language:\"auto\",close_to_tray:true,"
    "show_on_current_desktop:true,check_every:Hour,auto_update:false,notify:true,prereleases:false,"
    "preferred_kinds:[],dismissed_notices:[],notified:{},last_check:None,hidden:[])";

std::string default_text() { return "(kesmark:" + default_kes_text() + "," + std::string(kDefaultTail); }

// Uses the strict reader, so one bad field fails the test. The failure does not stop it: the
// caller goes on with an empty `Settings`, and the printed text shows which input was refused.
Settings read(std::string_view text) {
  Result<Settings> settings = deserialize_settings(text);
  EXPECT_TRUE(settings.ok()) << text << "\n" << settings.error();
  return settings.ok() ? std::move(settings).value() : Settings{};
}

std::string written(const Settings& settings) {
  Result<std::string> text = serialize_settings(settings);
  EXPECT_TRUE(text.ok()) << text.error();
  return text.ok() ? *text : std::string();
}

// Every field away from its default, with texts that need escapes.
Settings unusual_settings() {
  // Starting from the defaults keeps the built-in repository as entry 0; the one added below
  // becomes entry 1. A new settings field should get a value other than its default here, or the
  // round trip cannot tell a field that was read from one that was skipped.
  Settings settings = default_settings();
  KesSettings& kes = settings.kesmark;
  kes.automatic_checks = AutoCheck::Weekly;
  kes.keep_installers = true;
  kes.reduce_motion = true;
  feed::RepositoryConfig user;
  user.id = "tools";
  user.name = {"Tools \"β\"", "أدوات\n"};
  user.url = "https://tools.example/repository.json";
  user.public_key = "BAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  user.enabled = false;
  // The largest uint64 and, on the next line, the lowest int64. The latter is built by a
  // subtraction because 9223372036854775808 does not fit a signed 64-bit literal.
  user.product_count = 18446744073709551615u;
  user.last_refresh = -9223372036854775807 - 1;
  user.status = feed::RepositoryStatus::SignatureInvalid;
  // Conflicts are a list, so the repeated text and the empty one must both survive, in this order.
  user.conflicts = {"photo (kesmark)", "photo (kesmark)", ""};
  kes.repositories.push_back(user);
  kes.navigation_visible = false;
  kes.navigation_width = 65535;
  kes.selected_navigation = "repo:tools\\x";
  kes.seen_apps = {"photo", "vector"};
  kes.seen_initialized = true;
  settings.view = ViewMode::Table;
  settings.filter = Filter::NotInstalled;
  settings.sort = SortKey::Released;
  settings.sort_descending = true;
  settings.theme = ThemeChoice::Light;
  // Mixes characters that need a short escape (tab, carriage return, quote) with those written by
  // number (U+0001, U+200B). The accent U+0301 would combine with the character before it, so it
  // is written by number too.
  settings.language = "pt-BR\t\r\x01\u200b'\u0301";
  settings.close_to_tray = false;
  settings.show_on_current_desktop = false;
  settings.check_every = CheckEvery::Never;
  settings.auto_update = true;
  settings.notify = false;
  settings.prereleases = true;
  settings.preferred_kinds = {model::PackageKind::TarGz, model::PackageKind::Msi, model::PackageKind::TarGz};
  // The length 10 is needed because a plain literal would end at its NUL: three letters, the NUL
  // and six letters. The notices are given out of order, so the sorted output can be told from the
  // order of insertion.
  settings.dismissed_notices = {"notice-2", "notice-1", std::string("nul\0inside", 10)};
  settings.notified = {{"photo", "2.0.0"}, {"audio", "1.0.0-beta.1"}};
  settings.last_check = 1700000000;
  settings.hidden = {"pdf", "cad"};
  return settings;
}

TEST(SettingsText, DefaultRecordIsWrittenExactlyAndReadsBack) {
  // The expected text takes the key from the same source as the written one, so comparing the
  // texts would not notice a key that was lost or cut. The length is therefore checked on its own.
  EXPECT_EQ(feed::default_repository().public_key.size(), 88u);
  EXPECT_EQ(written(default_settings()), default_text());
  EXPECT_EQ(read(default_text()), default_settings());
}

TEST(SettingsText, EmptyRecordReadsAsTheDefaults) {
  // The record name is optional at both levels, and a missing field takes its default whether the
  // whole nested record is absent or merely empty.
  for (std::string_view text :
       {"()", "Settings()", " /* c */ Settings ( ) // end", "(kesmark:())", "(kesmark:KesSettings())"}) {
    EXPECT_EQ(read(text), default_settings()) << text;
  }
}

TEST(SettingsText, EveryFieldRoundTrips) {
  const Settings settings = unusual_settings();
  const std::string text = written(settings);
  // Equality of the records proves that nothing is lost, but not how it was written. The searches
  // below fix the order and the escapes.
  EXPECT_EQ(read(text), settings) << text;
  // Sets and maps come out in ascending byte order, lists in their own.
  EXPECT_NE(text.find("dismissed_notices:[\"notice-1\",\"notice-2\",\"nul\\0inside\"]"), std::string::npos) << text;
  EXPECT_NE(text.find("notified:{\"audio\":\"1.0.0-beta.1\",\"photo\":\"2.0.0\"}"), std::string::npos) << text;
  EXPECT_NE(text.find("preferred_kinds:[TarGz,Msi,TarGz]"), std::string::npos) << text;
  EXPECT_NE(text.find("last_refresh:Some(-9223372036854775808)"), std::string::npos) << text;
  EXPECT_NE(text.find("language:\"pt-BR\\t\\r\\u{1}\\u{200b}\\'\\u{301}\""), std::string::npos) << text;
}

TEST(SettingsText, KesmarkIsTheFirstFieldAndFieldsKeepTheirOrder) {
  const std::string text = written(unusual_settings());
  ASSERT_TRUE(
      text.starts_with("(kesmark:(automatic_checks:Weekly,keep_installers:true,reduce_motion:true,"
                       "repositories:[(id:\"kesmark\","))
      << text;
  EXPECT_NE(text.find("(id:\"tools\",name:(en:\"Tools \\\"β\\\"\",ar:\"أدوات\\n\"),url:\"https://tools.example/"
                      "repository.json\",public_key:\"BAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\",enabled:false,"
                      "core:false,product_count:18446744073709551615,last_refresh:Some(-9223372036854775808),"
                      "status:SignatureInvalid,conflicts:[\"photo (kesmark)\",\"photo (kesmark)\",\"\"])],"
                      "navigation_visible:false,navigation_width:65535,selected_navigation:\"repo:tools\\\\x\","
                      "seen_apps:[\"photo\",\"vector\"],seen_initialized:true),view:Table,"),
            std::string::npos)
      << text;
}

TEST(SettingsText, LenientShape) {
  // Any order, record names, a trailing comma, blanks and nested comments between any tokens.
  const Settings settings = read(
      "Settings /* a /* nested */ comment */ (\n"
      "  hidden: [\"b\", \"a\", \"b\",],  // repeated, out of order\n"
      "\tsort : InspiredBy,\r\n"
      "  unknown_field: Thing(a: [1, -2, {\"k\": Some(None)}], b: r#true),\n"
      "  kesmark: KesSettings(seen_apps: [\"z\", \"y\", \"z\"], repositories: [RepositoryConfig(id: \"x\", "
      "name: Localized(ar: \"ع\", en: \"E\", extra: 1)), (), ], nobody: \"x\"),\n"
      "  last_check: Some ( 5 ),\n"
      ")  \u2028 // done");
  // `hidden` is a set, so the repeated `b` collapses and the order in the text has no effect.
  EXPECT_EQ(settings.hidden, (std::set<std::string>{"a", "b"}));
  // `InspiredBy` is accepted as another name for `Suite`.
  EXPECT_EQ(settings.sort, SortKey::Suite);
  // Blanks are allowed inside `Some ( 5 )` as between other tokens.
  EXPECT_EQ(settings.last_check, 5);
  EXPECT_EQ(settings.kesmark.seen_apps, (std::set<std::string>{"y", "z"}));
  // The `()` before the trailing comma counts as an entry of its own; the comma after it adds
  // none.
  ASSERT_EQ(settings.kesmark.repositories.size(), 2u);
  EXPECT_EQ(settings.kesmark.repositories[0].name, (model::Localized{"E", "ع"}));
  // An empty entry: enabled, status Offline, the rest empty.
  EXPECT_EQ(settings.kesmark.repositories[1], feed::RepositoryConfig{});
  EXPECT_TRUE(settings.kesmark.repositories[1].enabled);
  EXPECT_EQ(settings.kesmark.repositories[1].status, feed::RepositoryStatus::Offline);
  // The rest of KesSettings takes the defaults.
  EXPECT_EQ(settings.kesmark.navigation_width, 230);
  EXPECT_EQ(settings.kesmark.selected_navigation, "all");

  // A renamed value is written by its name; the fields this program does not know come back as
  // they were, after the known field they followed (the one inside `Localized` is not kept).
  const std::string text = written(settings);
  EXPECT_EQ(text.find("InspiredBy"), std::string::npos);
  // `unknown_field` followed `sort` in the input, so it is written between `sort` and
  // `sort_descending`. Its value keeps its inner blanks, although the writer itself puts none in
  // the compact form.
  EXPECT_NE(text.find(",sort:Suite,unknown_field: Thing(a: [1, -2, {\"k\": Some(None)}], b: r#true),sort_descending:"),
            std::string::npos)
      << text;
  // `nobody` followed `repositories`, so it comes out right after the closing bracket of that list
  // and before `navigation_visible`.
  EXPECT_NE(text.find("conflicts:[])],nobody: \"x\",navigation_visible:"), std::string::npos) << text;
  EXPECT_EQ(text.find("extra"), std::string::npos) << text;
  EXPECT_NE(text.find("hidden:[\"a\",\"b\"]"), std::string::npos);
}

// Fields a newer program added, at each level of the record: each one's text comes back byte for
// byte after the known field it followed, at every write, also once the user changed that field,
// and the text still reads as it did (a program that does not keep them skips them).
TEST(SettingsText, UnknownFieldsAreWrittenBackInTheirPlace) {
  const std::string top_first = "r#Some_flag : true";
  const std::string top_after_view = "compact_cards:true";
  const std::string top_last = "layout: Cards(columns: [3, /* wide */ 4], rows: Some(\"x\"))";
  const std::string kes_first = "tiles:[]";
  const std::string kes_after_repositories = "mirrors: {\"a\": Fast}";
  const std::string entry_first = "pinned: true";
  const std::string entry_after_url = "mirror: Some(\"https://mirror.example/r.json\")";
  const std::string tools_last = "weight: -3";
  // The comments after `tools_last` and `top_after_view` lie outside the values and are not kept,
  // while the one inside `top_last` belongs to its value and is.
  const std::string text = "(" + top_first + ", kesmark: (" + kes_first + ",keep_installers:true,repositories:[(" +
                           entry_first + ",id:\"kesmark\",url:\"https://k.example\"," + entry_after_url +
                           "),(id:\"tools\",url:\"https://tools.example/r.json\"," + tools_last + " /* end */ )]," +
                           kes_after_repositories + "),view:Table," + top_after_view +
                           " // a newer program's\n, theme:Dark," + top_last + ")";
  const SettingsDecoding decoded = decode_settings(text);
  EXPECT_FALSE(decoded.problem.has_value()) << *decoded.problem;
  Settings settings = decoded.settings;
  EXPECT_EQ(settings.view, ViewMode::Table);
  EXPECT_EQ(settings.theme, ThemeChoice::Dark);
  EXPECT_TRUE(settings.kesmark.keep_installers);
  ASSERT_EQ(settings.kesmark.repositories.size(), 2u);
  EXPECT_EQ(settings.kesmark.repositories[1].url, "https://tools.example/r.json");
  // Each pair holds the name of the known field that came before and the raw text of the unknown
  // one. An empty name means that no known field came before it.
  EXPECT_EQ(settings.unknown_fields, (UnknownFields{{"", top_first}, {"view", top_after_view}, {"theme", top_last}}));
  EXPECT_EQ(settings.kesmark.unknown_fields,
            (UnknownFields{{"", kes_first}, {"repositories", kes_after_repositories}}));
  // The fields of repository entries are stored by the entry's id and not by its index, which is
  // what lets them follow an entry when the list is reordered.
  EXPECT_EQ(settings.kesmark.unknown_repository_fields,
            (std::map<std::string, UnknownFields>{{"kesmark", {{"", entry_first}, {"url", entry_after_url}}},
                                                  {"tools", {{"url", tools_last}}}}));

  // Captures `settings` by reference, so the second call compares against the record as changed in
  // between. The `view` value is a parameter because it is the one known neighbour in these
  // searches that changes.
  const auto expect_in_place = [&](const std::string& out, std::string_view view) {
    EXPECT_TRUE(out.starts_with("(" + top_first + ",kesmark:(" + kes_first + ",automatic_checks:")) << out;
    EXPECT_NE(out.find("(" + entry_first + ",id:\"kesmark\","), std::string::npos) << out;
    EXPECT_NE(out.find("url:\"https://k.example\"," + entry_after_url + ",public_key:"), std::string::npos) << out;
    // `weight` came last in its entry, yet it is written before `public_key`: its place is after
    // `url`, the last known field that the input had, and the fields absent there are now written
    // with their defaults.
    EXPECT_NE(out.find("url:\"https://tools.example/r.json\"," + tools_last + ",public_key:"), std::string::npos)
        << out;
    EXPECT_NE(out.find("conflicts:[])]," + kes_after_repositories + ",navigation_visible:"), std::string::npos) << out;
    EXPECT_NE(out.find(",view:" + std::string(view) + "," + top_after_view + ",filter:"), std::string::npos) << out;
    EXPECT_NE(out.find(",theme:Dark," + top_last + ",language:"), std::string::npos) << out;
    // Read again, strictly: the same record, the same unknown fields.
    EXPECT_EQ(read(out), settings) << out;
  };
  expect_in_place(written(settings), "Table");
  // The user changes the known neighbours and reorders the repositories: each unknown field stays
  // where it was, and those of an entry go with it.
  settings.view = ViewMode::Grid;
  std::swap(settings.kesmark.repositories[0], settings.kesmark.repositories[1]);
  settings.kesmark.repositories[0].public_key = "KEY";
  const std::string changed = written(settings);
  expect_in_place(changed, "Grid");
  EXPECT_NE(changed.find("repositories:[(id:\"tools\",name:"), std::string::npos) << changed;
  EXPECT_NE(changed.find(tools_last + ",public_key:\"KEY\","), std::string::npos) << changed;
  // A removed entry takes its unknown fields with it.
  settings.kesmark.repositories.pop_back();
  // After the swap the last entry is `kesmark`, the owner of `entry_first`. Its text must be gone
  // even though nothing here removes it from `unknown_repository_fields`.
  EXPECT_EQ(written(settings).find(entry_first), std::string::npos);

  // Unknown fields beside an unknown value: the value costs its field as before, the fields stay.
  const SettingsDecoding mixed = decode_settings("(view:Carousel," + top_after_view + ",theme:Dark)");
  // The refused `Carousel` is reported and `view` falls back to `Grid`, but `view` still marks the
  // place of the field that followed it.
  EXPECT_TRUE(mixed.problem.has_value());
  EXPECT_EQ(mixed.settings.view, ViewMode::Grid);
  EXPECT_EQ(mixed.settings.theme, ThemeChoice::Dark);
  EXPECT_NE(written(mixed.settings).find(",view:Grid," + top_after_view + ",filter:"), std::string::npos);

  // Known fields in another order than this program writes them: the unknown fields are held in
  // the order they are written back, so the record read from what was written is the same.
  const Settings shuffled = read(
      "(theme:Dark,later:1,kesmark:(seen_apps:[],tiles:2,keep_installers:true,rows:3),"
      "view:Table,first:Some(4))");
  // The input has `theme` before `view`, but the pairs are held in the order in which the known
  // fields are written, so `view` comes first. Held in input order, the record would differ from
  // the one read back from its own text.
  EXPECT_EQ(shuffled.unknown_fields, (UnknownFields{{"view", "first:Some(4)"}, {"theme", "later:1"}}));
  EXPECT_EQ(shuffled.kesmark.unknown_fields, (UnknownFields{{"keep_installers", "rows:3"}, {"seen_apps", "tiles:2"}}));
  EXPECT_EQ(read(written(shuffled)), shuffled);

  // A text with no unknown field holds none, and is written as before.
  EXPECT_TRUE(read(default_text()).unknown_fields.empty());
  EXPECT_TRUE(read(default_text()).kesmark.unknown_repository_fields.empty());
  EXPECT_EQ(written(read(default_text())), default_text());
}

// Files written before a state was added keep reading; the newest state reads back by its name.
TEST(SettingsText, EveryRepositoryStatusReadsBackByItsStoredName) {
  const std::pair<const char*, feed::RepositoryStatus> names[] = {
      {"Ok", feed::RepositoryStatus::Ok},
      {"OfflineCached", feed::RepositoryStatus::OfflineCached},
      {"SignatureInvalid", feed::RepositoryStatus::SignatureInvalid},
      {"Expired", feed::RepositoryStatus::Expired},
      {"Unsupported", feed::RepositoryStatus::Unsupported},
      {"Offline", feed::RepositoryStatus::Offline},
      {"Disabled", feed::RepositoryStatus::Disabled},
      {"NotFound", feed::RepositoryStatus::NotFound},
  };
  for (const auto& [name, status] : names) {
    // The entry `()` comes first and takes the default status, so the one under test is entry 1.
    const Settings settings = read(std::string("(kesmark:(repositories:[(),(id:\"tools\",status:") + name + ")]))");
    ASSERT_EQ(settings.kesmark.repositories.size(), 2u) << name;
    EXPECT_EQ(settings.kesmark.repositories[1].status, status) << name;
    // The comma after the name matters: without it, `status:Offline` would also match
    // `status:OfflineCached`.
    EXPECT_NE(written(settings).find(std::string("status:") + name + ","), std::string::npos) << name;
  }
}

TEST(SettingsText, PresentFieldsKeepEmptyValues) {
  const Settings settings =
      read("(kesmark:(repositories:[],selected_navigation:\"\"),language:\"\",preferred_kinds:[])");
  // A list that is present but empty stays empty. The built-in repository comes from the default
  // of a missing field and is not put back by the reader.
  EXPECT_TRUE(settings.kesmark.repositories.empty());
  EXPECT_EQ(settings.kesmark.selected_navigation, "");
  EXPECT_EQ(settings.language, "");
  EXPECT_TRUE(settings.preferred_kinds.empty());
  // kesmark absent: every KesSettings default, the built-in repository included.
  EXPECT_EQ(read("(view:Table)").kesmark, default_kes_settings());
  EXPECT_EQ(read("(view:Table)").kesmark.repositories.size(), 1u);
}

// A row pairs a text with the full error expected from the strict reader. An error starts with a
// line and column counted from 1, or with a range whose end is exclusive: in `(kesmark:Kes())` the
// name takes columns 10 to 12 and is reported as `1:10-1:13`.
struct Malformed {
  std::string_view text;
  std::string_view error;
};

class SettingsTextMalformed : public testing::TestWithParam<Malformed> {};

// Compares the whole message, so a change in its wording or in the order of the listed variants
// fails here too.
TEST_P(SettingsTextMalformed, FailsWithPlaceAndMessage) {
  const Result<Settings> settings = deserialize_settings(GetParam().text);
  ASSERT_FALSE(settings.ok()) << GetParam().text;
  EXPECT_EQ(settings.error(), GetParam().error) << GetParam().text;
}

// Errors about a missing token point at what stands in its place: `filter` in the missing comma
// row is at column 12. A bad escape is placed at its backslash, an unclosed comment at its
// outermost opening, and an unterminated string at the end of the text. `Localized` differs from
// the other records in that both of its fields are required; a missing one is reported just after
// its closing parenthesis, column 39 in those rows. The value of an unknown field must still be
// well formed, as the last two rows show.
constexpr Malformed kMalformed[] = {
    {"", "1:1: Unexpected end of text"},
    {"Setting()", "1:1-1:8: Expected struct `Settings` but found `Setting`"},
    {"[]", "1:1: Expected opening `(` for struct `Settings`"},
    {"(view:Grid filter:All)", "1:12: Expected comma"},
    {"(view:Grid]", "1:11: Expected closing `)`"},
    {"(view Grid)", "1:7: Expected colon"},
    {"(view:\"Grid\")", "1:7: Expected identifier"},
    {"(,)", "1:2: Expected identifier"},
    {"(view:Grid,\n view:Grid)", "2:2-2:6: Unexpected duplicate field named `view` in `Settings`"},
    {"(view:grid)",
     "1:7-1:11: Unexpected variant named `grid` in enum `ViewMode`, expected either `Grid` or `Table` instead"},
    {"(sort:inspiredBy)",
     "1:7-1:17: Unexpected variant named `inspiredBy` in enum `SortKey`, expected one of `InspiredBy`, `Suite`, "
     "`Name`, `Status`, `Installed`, `Latest`, or `Released` instead"},
    {"(preferred_kinds:[Msi,Exe])",
     "1:23-1:26: Unexpected variant named `Exe` in enum `PackageKind`, expected one of `Msi`, `PortableZip`, `Dmg`, "
     "`AppImage`, `Deb`, `Rpm`, `Flatpak`, or `TarGz` instead"},
    {"(kesmark:(automatic_checks:daily))",
     "1:28-1:33: Unexpected variant named `daily` in enum `AutoCheck`, expected one of `Off`, `Daily`, or `Weekly` "
     "instead"},
    {"(kesmark:(repositories:[(status:ok)]))",
     "1:33-1:35: Unexpected variant named `ok` in enum `RepositoryStatus`, expected one of `Ok`, `OfflineCached`, "
     "`SignatureInvalid`, `Expired`, `Unsupported`, `Offline`, `Disabled`, or `NotFound` instead"},
    {"(notify:1)", "1:9: Expected boolean"},
    {"(notify:r#true)", "1:9: Expected boolean"},
    {"(language:auto)", "1:11: Expected string"},
    {"(hidden:[\"a\",1])", "1:14: Expected string"},
    {"(notified:{\"a\":2})", "1:16: Expected string"},
    {"(last_check:5)", "1:13: Expected option"},
    {"(last_check:Some(\"5\"))", "1:18: Expected integer"},
    {"(last_check:Some(5]", "1:19: Expected closing `)`"},
    {"(last_check:Some(9223372036854775808))", "1:18-1:37: Integer is out of bounds"},
    {"(last_check:Some(-99999999999999999999))", "1:18-1:39: Integer is out of bounds"},
    {"(kesmark:(navigation_width:65536))", "1:28-1:33: Integer is out of bounds"},
    {"(kesmark:(repositories:[(product_count:-1)]))", "1:40-1:42: Integer is out of bounds"},
    {"(hidden:\"a\")", "1:9: Expected opening `[`"},
    {"(hidden:[\"a\" \"b\"])", "1:14: Expected closing `]`"},
    {"(notified:[])", "1:11: Expected opening `{`"},
    {"(notified:{\"a\":\"b\" \"c\":\"d\"})", "1:20: Expected closing `}`"},
    {"(language:\"a\\qb\")", "1:13: Unknown escape character"},
    {"(language:\"\\x41\")", "1:12: Unknown escape character"},
    {"(language:\"\\u{110000}\")", "1:12: Invalid Unicode escape"},
    {"(language:\"\\u{d800}\")", "1:12: Invalid Unicode escape"},
    {"(language:\"\\u41\")", "1:12: Invalid Unicode escape"},
    {"(language:\"open)", "1:17: Unexpected end of text"},
    {"(view:Grid) /* not /* closed */", "1:13: Unclosed block comment"},
    {"(view:Grid)\n  x", "2:3: Non-whitespace trailing characters"},
    {"(view:Grid)()", "1:12: Non-whitespace trailing characters"},
    {"(language:\"\xC3\")", "1:12: Invalid UTF-8"},
    {"(language:\"é\xFF\")", "1:13: Invalid UTF-8"},
    {"(kesmark:(repositories:[(name:(en:\"x\"))]))", "1:39: Unexpected missing field named `ar` in `Localized`"},
    {"(kesmark:(repositories:[(name:(ar:\"x\"))]))", "1:39: Unexpected missing field named `en` in `Localized`"},
    {"(kesmark:(repositories:[(name:(en:\"x\",en:\"y\"))]))",
     "1:39-1:41: Unexpected duplicate field named `en` in `Localized`"},
    {"(kesmark:(seen_apps:[],seen_apps:[]))",
     "1:24-1:33: Unexpected duplicate field named `seen_apps` in `KesSettings`"},
    {"(kesmark:(repositories:[Repository()]))", "1:25-1:35: Expected struct `RepositoryConfig` but found `Repository`"},
    {"(kesmark:Kes())", "1:10-1:13: Expected struct `KesSettings` but found `Kes`"},
    {"(kesmark:[])", "1:10: Expected opening `(` for struct `KesSettings`"},
    {"(other:[1 2])", "1:11: Expected closing `]`"},
    {"(other:@)", "1:8: Expected a value"},
};

// The generated tests are numbered by row, so inserting a row in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(Table, SettingsTextMalformed, testing::ValuesIn(kMalformed));

TEST(SettingsText, NestingIsLimitedTo128Levels) {
  // The record is the first level, so 127 lists inside it still read and 128 do not.
  const auto nested = [](int lists) {
    return "(skipped:" + std::string(static_cast<std::size_t>(lists), '[') +
           std::string(static_cast<std::size_t>(lists), ']') + ")";
  };
  EXPECT_TRUE(deserialize_settings(nested(127)).ok());
  const Result<Settings> deep = deserialize_settings(nested(128));
  ASSERT_FALSE(deep.ok());
  // `(skipped:` takes nine columns, so list number n opens at column 9 + n. The 128th, which would
  // be level 129 with the record counted, stands at column 137.
  EXPECT_EQ(deep.error(), "1:137: Exceeded the nesting limit of 128");
  // Far deeper input fails the same way, without exhausting the stack.
  EXPECT_FALSE(deserialize_settings(nested(100000)).ok());
}

// Read field by field: a value this reader does not take costs only its own field, and where the
// text cannot be followed any further, the fields read before that point stay read.
TEST(SettingsText, EveryFieldThatReadsIsKept) {
  // A million unclosed parentheses, far beyond the nesting limit; a reader that recursed once for
  // each of them without a limit could run out of stack.
  const std::string flood(1'000'000, '(');
  // Left open after `status:` so that the case below can supply a status this program does not
  // know and close the entry itself.
  const std::string repository =
      "repositories:[(id:\"tools\",url:\"https://tools.example/r.json\",public_key:\"KEY\",status:";
  const struct {
    std::string name;
    std::string text;
    std::string problem;  // the start of the first failure
    // Turns the default settings into those the case expects. The lambdas capture nothing, which
    // is what lets them convert to a plain function pointer.
    void (*expect)(Settings&);
  } cases[] = {
      {"unknown view", "(view:Bogus,theme:Dark,language:\"ar\",hidden:[\"cad\"])", "1:7-1:12: Unexpected variant",
       [](Settings& s) {
         // `view` is not set here because its value was refused and the default stays. Reading
         // resumes at the next field.
         s.theme = ThemeChoice::Dark;
         s.language = "ar";
         s.hidden = {"cad"};
       }},
      // As an older program meets a state a newer one added: the repository, its address and key stay.
      {"unknown repository status", "(kesmark:(" + repository + "Revoked)],keep_installers:true),theme:Light)", "1:",
       [](Settings& s) {
         // The status is left at the default of a new entry, as only that field was lost. The list
         // in the text replaces the default one, so the built-in repository is not expected.
         feed::RepositoryConfig tools;
         tools.id = "tools";
         tools.url = "https://tools.example/r.json";
         tools.public_key = "KEY";
         s.kesmark.repositories = {tools};
         s.kesmark.keep_installers = true;
         s.theme = ThemeChoice::Light;
       }},
      {"unknown value of a nested record", "(kesmark:Kes(),view:Table)", "1:10-1:13: Expected struct",
       [](Settings& s) { s.view = ViewMode::Table; }},
      {"overlong integers",
       "(kesmark:(navigation_width:65536,reduce_motion:true),last_check:Some(" + std::string(400, '9') +
           "),view:Table)",
       "1:28-1:33: Integer is out of bounds",
       [](Settings& s) {
         // Neither `navigation_width` nor `last_check` is set, as both were out of range. The
         // reported problem is the first of the two.
         s.kesmark.reduce_motion = true;
         s.view = ViewMode::Table;
       }},
      {"value of another form", "(notify:\"yes\",hidden:[\"a\",1],prereleases:true)", "1:9: Expected boolean",
       [](Settings& s) { s.prereleases = true; }},
      {"nesting flood after some fields", "(view:Table,theme:Dark,hidden:" + flood, "1:",
       [](Settings& s) {
         // `hidden` was still being read when the nesting limit was passed, so it keeps its
         // default, while the two fields completed before it stay.
         s.view = ViewMode::Table;
         s.theme = ThemeChoice::Dark;
       }},
      {"nesting flood inside the repositories", "(kesmark:(keep_installers:true,repositories:" + flood,
       "1:", [](Settings& s) { s.kesmark.keep_installers = true; }},
      {"nesting flood alone", flood, "1:", [](Settings&) {}},
      {"cut short", "(view:Table,language:\"a", "1:", [](Settings& s) { s.view = ViewMode::Table; }},
  };
  for (const auto& c : cases) {
    Settings expected = default_settings();
    c.expect(expected);
    const SettingsDecoding decoded = decode_settings(c.text);
    // A field is kept whole or not at all: `hidden:["a",1]` leaves no `a` behind, and a string cut
    // short does not leave its beginning.
    EXPECT_EQ(decoded.settings, expected) << c.name;
    ASSERT_TRUE(decoded.problem.has_value()) << c.name;
    EXPECT_TRUE(decoded.problem->starts_with(c.problem)) << c.name << ": " << *decoded.problem;
    // The strict reader still refuses the text, with the same first failure.
    const Result<Settings> strict = deserialize_settings(c.text);
    ASSERT_FALSE(strict.ok()) << c.name;
    // Both readers must agree on the message, so the reason shown for a partly read text is the
    // one for which the strict reader refuses it.
    EXPECT_EQ(strict.error(), *decoded.problem) << c.name;
  }
  // A text that reads whole reports nothing.
  EXPECT_FALSE(decode_settings(default_text()).problem.has_value());
}

}  // namespace
}  // namespace tolvane::ui
