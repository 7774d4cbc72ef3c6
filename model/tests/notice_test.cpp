/*
 * Checks how notice_from_raw turns a RawNotice and a kind string into a Notice, or into nothing
 * when title and body are both blank. The raw helper fills in defaults, so a test names only the
 * fields it cares about. The id joins kind, time text and trimmed title, while the stored title
 * and body are cut to a byte limit. A time or link that fails its check costs only that field, not
 * the notice.
 */
#include "model/notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane::model {
namespace {

const std::string ellipsis = "\xE2\x80\xA6";

// Takes the time before the link, while RawNotice is filled with the link first. Both are optional
// strings, so a swapped pair would still compile.
RawNotice raw(std::string title, std::string body = "Body", std::optional<std::string> created_at = std::nullopt,
              std::optional<std::string> link = std::nullopt) {
  return RawNotice{std::move(title), std::move(body), std::move(link), std::move(created_at)};
}

TEST(NoticeFromRaw, BlankNoticesAreDropped) {
  EXPECT_EQ(notice_from_raw(raw("   ", ""), "announcement"), std::nullopt);
  // Blank covers Unicode spaces as well as ASCII ones, here U+3000, U+00A0 and U+2028.
  EXPECT_EQ(notice_from_raw(raw("\u3000\t", "\u00a0\n\u2028"), "alert"), std::nullopt);

  const std::optional<Notice> body_only = notice_from_raw(raw("", "Read me", "2024-05-01T10:00:00Z"), "alert");
  ASSERT_TRUE(body_only.has_value());
  EXPECT_EQ(body_only->title, "");
  EXPECT_EQ(body_only->id, "alert:2024-05-01T10:00:00Z:");
  EXPECT_EQ(body_only->body, "Read me");
}

TEST(NoticeFromRaw, IdKindTimeTextAndWholeTrimmedTitle) {
  // 250 bytes exceed the 200-byte title limit, so this shows that the id uses the title before it
  // is cut. Otherwise long titles differing only near the end could share an id.
  const std::string long_title(250, 't');
  const std::optional<Notice> notice =
      notice_from_raw(raw("\u00a0 " + long_title + " \u3000", " body\n", " 2024-05-01T10:00:00Z "), "announcement");
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->id, "announcement: 2024-05-01T10:00:00Z :" + long_title);
  EXPECT_EQ(notice->title, std::string(200, 't') + ellipsis);
  EXPECT_EQ(notice->body, "body");
  // The time is trimmed before it is read; the id keeps the text as it came.
  EXPECT_EQ(notice->created_at, 1714557600);

  const std::optional<Notice> no_time = notice_from_raw(raw("Outage"), "alert");
  ASSERT_TRUE(no_time.has_value());
  EXPECT_EQ(no_time->id, "alert::Outage");
  EXPECT_EQ(no_time->created_at, std::nullopt);

  const std::optional<Notice> bad_time = notice_from_raw(raw("Outage", "b", "yesterday"), "alert");
  ASSERT_TRUE(bad_time.has_value());
  EXPECT_EQ(bad_time->id, "alert:yesterday:Outage");
  EXPECT_EQ(bad_time->created_at, std::nullopt);

  // Both titles trim to the same text and the body takes no part in the id, so changing the body
  // keeps it.
  EXPECT_EQ(notice_from_raw(raw(" Outage", "one"), "alert")->id, notice_from_raw(raw("Outage ", "two"), "alert")->id);
}

TEST(NoticeFromRaw, TitleAndBodyAreShortenedAtCharacterBoundaries) {
  EXPECT_EQ(notice_from_raw(raw(std::string(200, 'a')), "alert")->title, std::string(200, 'a'));
  EXPECT_EQ(notice_from_raw(raw(std::string(201, 'a')), "alert")->title, std::string(200, 'a') + ellipsis);
  // "€" takes bytes 199 to 201: it cannot be kept whole within 200 bytes.
  const std::string straddling = std::string(198, 'a') + "\xE2\x82\xAC" + "zz";
  EXPECT_EQ(notice_from_raw(raw(straddling), "alert")->title, std::string(198, 'a') + ellipsis);

  EXPECT_EQ(notice_from_raw(raw("t", std::string(4000, 'b')), "alert")->body, std::string(4000, 'b'));
  // The ellipsis comes on top of the limit: 4001 bytes become 4000 plus its 3, so 4003.
  EXPECT_EQ(notice_from_raw(raw("t", std::string(4001, 'b')), "alert")->body, std::string(4000, 'b') + ellipsis);
}

TEST(NoticeFromRaw, LinkRule) {
  const std::string long_link = "https://" + std::string(1992, 'x');  // 2000 bytes
  // Links are not trimmed: the outer space or newline that a title would merely lose makes the
  // link nullopt. The scheme match is case-sensitive.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"https://kesmark.example/news", "https://kesmark.example/news"},
      {"http://kesmark.example/news", "http://kesmark.example/news"},
      {"http://", "http://"},
      {long_link, long_link},
      {long_link + "x", std::nullopt},
      {"HTTPS://kesmark.example/news", std::nullopt},
      {" https://kesmark.example/news", std::nullopt},
      {"https://kesmark.example/a b", std::nullopt},
      {"https://kesmark.example/a\tb", std::nullopt},
      {"https://kesmark.example/a\u00a0b", std::nullopt},
      {"https://kesmark.example/news\n", std::nullopt},
      {"ftp://kesmark.example/news", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [link, expected] : cases) {
    EXPECT_EQ(notice_from_raw(raw("t", "b", std::nullopt, link), "alert")->link, expected) << link;
  }
  EXPECT_EQ(notice_from_raw(raw("t"), "alert")->link, std::nullopt);
}

}  // namespace
}  // namespace tolvane::model
