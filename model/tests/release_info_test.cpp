/*
 * Feeds JSON text to the reader and checks the raw records it fills, in which times are still
 * plain text and app keys keep their case. Broken syntax, a repeated top-level member that is
 * known, or too deep nesting refuses the whole answer. A well-formed value of the wrong kind just
 * falls back to a default or drops its element. Records may come as objects or as arrays whose
 * positions stand for the members. The helpers wrap one value in the objects around it and dig the
 * result out again.
 */
#include "model/release_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane::model {
namespace {

// A depth of 3 gives [[[]]], so the innermost array is empty and counts as a level.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The answer with `value` as the only app's latest release.
RawResponse with_latest_release(const std::string& value) {
  const std::string text = R"({"release_info":{"apps":{"Notes":{"latest_release":)" + value + "}}}}";
  std::optional<RawResponse> read = read_release_info_answer(text);
  EXPECT_TRUE(read.has_value()) << text;
  // On a refused answer the failure is already recorded, and an empty response keeps the caller
  // running.
  return read.value_or(RawResponse{});
}

// An empty result has to mean that the release did not read. A lost app would look the same, so it
// is reported as a failure of its own.
std::optional<RawRelease> latest_release(const std::string& value) {
  const RawResponse response = with_latest_release(value);
  const auto app = response.release_info.apps.find("Notes");
  if (app == response.release_info.apps.end()) {
    ADD_FAILURE() << "app dropped for " << value;
    return std::nullopt;
  }
  return app->second.latest_release;
}

RawAsset only_asset(const std::string& asset) {
  std::optional<RawRelease> release = latest_release(R"({"assets":[)" + asset + "]}");
  // Without this check a dropped asset would come back as a default one and could pass in cases
  // that expect a fallback value.
  if (!release || release->assets.size() != 1) {
    ADD_FAILURE() << "no single asset for " << asset;
    return {};
  }
  return release->assets.front();
}

TEST(ReleaseInfoAnswer, WholeDocumentAcceptance) {
  // The outer value may be an object or an array of up to four elements. Unknown members may
  // repeat, and known ones may have the wrong type.
  const std::vector<std::string> accepted = {
      "{}",
      "[]",
      "{}\n",
      " \t\r\n{} \r\n",
      "[{},{},{},{}]",
      "[{}]",
      R"({"unknown":1,"unknown":[2]})",
      R"({"release_info":5})",
      R"({"app_renames":{},"repo_renames":"x","important_notices":[1,2,3]})",
      // Numbers beyond a double's range are well-formed JSON (JSONTestSuite's i_number overflows).
      R"({"unknown":1.5e+9999,"release_info":{"apps":{}}})",
      R"({"unknown":[-1e+9999,123123e100000]})",
  };
  for (const std::string& text : accepted) {
    EXPECT_TRUE(read_release_info_answer(text).has_value()) << text;
  }

  // Five elements are one too many for the array form, and a byte order mark is not skipped. The
  // known members may appear just once at this level. The text with a NUL passes its length, 10,
  // because a plain literal would end after the braces.
  const std::vector<std::string> refused = {
      "", "   \n\t", "null", "true", "5", R"("text")", "{} x", "{}}", "{}{}", "{", "\xEF\xBB\xBF{}", "[{},{},{},{},{}]",
      R"({"release_info":{},"release_info":{}})", R"({"important_notices":null,"important_notices":null})",
      // Syntax errors inside values that are skipped or replaced by a fallback still count.
      R"({"unknown":[1,]})", R"({"unknown":tru})", R"({"release_info":{"apps":[01]}})", R"({"release_info":5,})",
      "{\"unknown\":\"\xC3\"}",        // a string that is not UTF-8
      "{\"unknown\":\"a\x01\"}",       // a raw control character in a string
      std::string("{}\0garbage", 10),  // the document goes on after a NUL
  };
  for (const std::string& text : refused) {
    EXPECT_FALSE(read_release_info_answer(text).has_value()) << text;
  }
}

TEST(ReleaseInfoAnswer, EmptyFormsOfTheFourMembers) {
  EXPECT_EQ(read_release_info_answer("{}"), RawResponse{});
  EXPECT_EQ(read_release_info_answer("[{},{},{},{}]"), RawResponse{});
  // Wrong types and nulls leave no trace: the result equals that of an empty object.
  EXPECT_EQ(read_release_info_answer(R"({"release_info":5,"app_renames":null})"), RawResponse{});
}

TEST(ReleaseInfoAnswer, ArrayFormTakesMembersInDeclaredOrder) {
  // The positions are release_info, app_renames, repo_renames and important_notices. Reordering
  // those members would change what an array answer means.
  const std::optional<RawResponse> read =
      read_release_info_answer(R"([{"last_fetched":"t"},[{"old_name_lower":"a"}],[{"old_name":"o","new_name":"n"}],)"
                               R"({"alerts":[{"title":"Down"}]}])");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->release_info.last_fetched, "t");
  ASSERT_EQ(read->app_renames.size(), 1u);
  EXPECT_EQ(read->app_renames[0].old_name_lower, "a");
  ASSERT_EQ(read->repo_renames.size(), 1u);
  EXPECT_EQ(read->repo_renames[0].new_name, "n");
  ASSERT_EQ(read->important_notices.alerts.size(), 1u);
  EXPECT_EQ(read->important_notices.alerts[0].title, "Down");

  // An array may stop early; the members it does not reach keep their defaults.
  const std::optional<RawResponse> short_form = read_release_info_answer(R"([{"last_fetched":"t"}])");
  ASSERT_TRUE(short_form.has_value());
  EXPECT_EQ(short_form->release_info.last_fetched, "t");
  EXPECT_TRUE(short_form->app_renames.empty());
}

TEST(ReleaseInfoAnswer, AppsMapKeepsReadableMembers) {
  const std::optional<RawResponse> read = read_release_info_answer(
      R"({"release_info":{"apps":{"Ledger":"nope","Notes":{"repo":"kesmark/notes"},"Quill":null,)"
      R"("Slate":[1,2,3,4],"Notes":7}}})");
  ASSERT_TRUE(read.has_value());
  const auto& apps = read->release_info.apps;
  // "Ledger", "Quill" and "Slate" hold a string, a null and an array of numbers. None reads as an
  // app, and each is dropped without harming its neighbours.
  ASSERT_EQ(apps.size(), 1u);
  // The later "Notes" does not read, so the earlier readable one stays.
  EXPECT_EQ(apps.at("Notes").repo, "kesmark/notes");

  const std::optional<RawResponse> repeated =
      read_release_info_answer(R"({"release_info":{"apps":{"Notes":{"repo":"a/first"},"Notes":{"repo":"a/second"}}}})");
  ASSERT_TRUE(repeated.has_value());
  // When both values read, the later one replaces the earlier.
  EXPECT_EQ(repeated->release_info.apps.at("Notes").repo, "a/second");

  const std::optional<RawResponse> as_array = read_release_info_answer(R"({"release_info":{"apps":[{}]}})");
  ASSERT_TRUE(as_array.has_value());
  // An array is no map of apps, so the map stays empty while the answer is still accepted.
  EXPECT_TRUE(as_array->release_info.apps.empty());
}

TEST(ReleaseInfoAnswer, RepeatedKeyInsideARecordTakesTheLast) {
  // Below the top level a repeated member is no reason to refuse. The last value replaces the
  // earlier one entirely: "A" is gone, not merged with "B". The 7 is no text and still displaces
  // "first", unlike in the apps map, where an unreadable repeat leaves the earlier entry.
  const std::optional<RawResponse> read =
      read_release_info_answer(R"({"release_info":{"apps":{"A":{"repo":"x/one"}},"apps":{"B":{"repo":"x/two"}},)"
                               R"("last_fetched":"first","last_fetched":7}})");
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->release_info.apps.size(), 1u);
  EXPECT_EQ(read->release_info.apps.count("B"), 1u);
  EXPECT_EQ(read->release_info.last_fetched, std::nullopt);
}

TEST(ReleaseInfoAnswer, LatestReleaseForms) {
  EXPECT_EQ(latest_release("null"), std::nullopt);
  EXPECT_EQ(latest_release("12"), std::nullopt);
  EXPECT_EQ(latest_release(R"("v1")"), std::nullopt);
  // The array form has seven positions, as the full example below shows, so eight elements do not
  // read.
  EXPECT_EQ(latest_release("[1,2,3,4,5,6,7,8]"), std::nullopt);
  // An empty object or array is a release with default fields, which is not the same as no
  // release.
  EXPECT_EQ(latest_release("{}"), RawRelease{});
  EXPECT_EQ(latest_release("[]"), RawRelease{});

  const std::optional<RawRelease> full =
      latest_release(R"(["v1.2.0","Notes 1.2",null,"https://x/r",true,"## notes",[{"name":"a.msi"}]])");
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->tag, "v1.2.0");
  EXPECT_EQ(full->name, "Notes 1.2");
  EXPECT_EQ(full->published_at, std::nullopt);
  EXPECT_EQ(full->html_url, "https://x/r");
  EXPECT_TRUE(full->prerelease);
  EXPECT_EQ(full->notes_markdown, "## notes");
  ASSERT_EQ(full->assets.size(), 1u);
  EXPECT_EQ(full->assets[0].name, "a.msi");
}

TEST(ReleaseInfoAnswer, SizeBytesIsAPlainUnsignedInteger) {
  // The spelling decides, not the value: 12.0, 1e3 and -0 are whole numbers but fall back to 0.
  // The largest size is 2^64 - 1, and one more gives 0 as well.
  const std::vector<std::pair<std::string, std::uint64_t>> cases = {
      {"0", 0},
      {"42", 42},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", 0},
      {"12.0", 0},
      {"1e3", 0},
      {"1e400", 0},
      {"-1", 0},
      {"-0", 0},
      {R"("12")", 0},
      {"true", 0},
      {"null", 0},
  };
  for (const auto& [json, expected] : cases) {
    EXPECT_EQ(only_asset(R"({"name":"a.msi","size_bytes":)" + json + "}").size_bytes, expected) << json;
  }
}

TEST(ReleaseInfoAnswer, FieldFallbacks) {
  const std::optional<RawRelease> release = latest_release(R"({"prerelease":"true","tag":"","name":5})");
  ASSERT_TRUE(release.has_value());
  // The string "true" is not converted to a boolean.
  EXPECT_FALSE(release->prerelease);
  EXPECT_EQ(release->tag, "");  // an empty string stays a present text
  EXPECT_EQ(release->name, std::nullopt);

  const std::optional<RawResponse> read = read_release_info_answer(
      R"({"important_notices":{"announcements":[{"title":null,"body":["x"],"maybe_web_link":"",)"
      R"("created_at":5}]}})");
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->important_notices.announcements.size(), 1u);
  const RawNotice& notice = read->important_notices.announcements[0];
  // Title and body fall back to an empty text, whereas created_at below becomes absent. Callers
  // can therefore not tell a missing title from an empty one.
  EXPECT_EQ(notice.title, "");
  EXPECT_EQ(notice.body, "");
  EXPECT_EQ(notice.maybe_web_link, "");
  EXPECT_EQ(notice.created_at, std::nullopt);
}

TEST(ReleaseInfoAnswer, RecordListsDropUnreadableElements) {
  const std::optional<RawRelease> release =
      latest_release(R"({"assets":["a.msi",["b.msi",5,"https://x/b.msi","ab"],{"name":"c.msi"},null,[1,2,3,4,5]]})");
  ASSERT_TRUE(release.has_value());
  // The string, the null and the array of five are dropped. The array of four fills name, size,
  // address and checksum by position.
  ASSERT_EQ(release->assets.size(), 2u);
  EXPECT_EQ(release->assets[0], (RawAsset{"b.msi", 5, "https://x/b.msi", "ab"}));
  EXPECT_EQ(release->assets[1].name, "c.msi");

  const std::optional<RawResponse> read =
      read_release_info_answer(R"({"repo_renames":[["kesmark/a","kesmark/b","t","extra"],["kesmark/c","kesmark/d"]]})");
  ASSERT_TRUE(read.has_value());
  // Four elements exceed the three positions and lose the entry; two are enough and leave the time
  // absent.
  ASSERT_EQ(read->repo_renames.size(), 1u);
  EXPECT_EQ(read->repo_renames[0], (RawRepoRename{"kesmark/c", "kesmark/d", std::nullopt}));
}

TEST(ReleaseInfoAnswer, NestingLimit) {
  // The document is level 1, so a known member's value may hold 126 further levels.
  EXPECT_TRUE(read_release_info_answer(R"({"release_info":)" + nested_arrays(126) + "}").has_value());
  EXPECT_FALSE(read_release_info_answer(R"({"release_info":)" + nested_arrays(127) + "}").has_value());
  EXPECT_TRUE(read_release_info_answer(nested_arrays(127)).has_value());
  EXPECT_FALSE(read_release_info_answer(nested_arrays(128)).has_value());
  // The title sits inside four levels: document, notices object, alerts list and notice. With 123
  // arrays that makes 127, the most allowed, and with 124 it makes 128.
  const auto deep_notice = [](std::size_t depth) {
    return R"({"important_notices":{"alerts":[{"title":)" + nested_arrays(depth) + "}]}}";
  };
  EXPECT_TRUE(read_release_info_answer(deep_notice(123)).has_value());
  EXPECT_FALSE(read_release_info_answer(deep_notice(124)).has_value());
}

TEST(ReleaseInfoAnswer, UnknownMembersAreCheckedForSyntaxAtAnyDepth) {
  // The nesting limit does not apply to skipped members, yet their syntax is still checked. A
  // skipper that called itself once per level could run out of stack at this depth.
  const std::size_t depth = 200'000;
  EXPECT_TRUE(read_release_info_answer(R"({"unknown":)" + nested_arrays(depth) + R"(,"release_info":{}})"));
  std::string objects = R"({"unknown":)";
  for (std::size_t i = 0; i < depth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(depth, '}') + "}";
  EXPECT_TRUE(read_release_info_answer(objects).has_value());

  std::string broken = R"({"unknown":)" + nested_arrays(depth) + "}";
  // The text is 400,012 characters long, so this hits index 200,006, still among the opening
  // brackets. The comma then follows a bracket with no element before it.
  broken[broken.size() / 2] = ',';
  EXPECT_FALSE(read_release_info_answer(broken).has_value());
}

TEST(ReleaseInfoAnswer, AMillionOpenBracketsAreRefusedCleanly) {
  // All three are unfinished and so must be refused; the point is that the reader returns at all.
  // The second one goes through the skipping of unknown members, which has no depth limit to stop
  // it early.
  const std::string brackets(1'000'000, '[');
  EXPECT_FALSE(read_release_info_answer(brackets).has_value());
  EXPECT_FALSE(read_release_info_answer(R"({"unknown":)" + brackets).has_value());
  EXPECT_FALSE(read_release_info_answer(R"({"release_info":)" + brackets).has_value());
}

}  // namespace
}  // namespace tolvane::model
