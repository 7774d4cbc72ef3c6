#include "model/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/installed_app.h"
#include "model/release.h"

namespace tolvane::model {
namespace {

std::optional<std::string> canonical(const std::optional<SemVer>& version) {
  if (!version) return std::nullopt;
  return to_string(*version);
}

SemVer version_of(std::string_view text) {
  const std::optional<SemVer> version = parse_semver_strict(text);
  EXPECT_TRUE(version) << text;
  return version.value_or(SemVer{});
}

TEST(SemVerStrict, ReadsEveryPart) {
  const std::optional<SemVer> v = parse_semver_strict("10.20.30-rc.1-x.0+build.007-a");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 10u);
  EXPECT_EQ(v->minor, 20u);
  EXPECT_EQ(v->patch, 30u);
  EXPECT_EQ(v->pre, (std::vector<std::string>{"rc", "1-x", "0"}));
  EXPECT_EQ(v->build, "build.007-a");
  EXPECT_EQ(to_string(*v), "10.20.30-rc.1-x.0+build.007-a");
}

TEST(SemVerStrict, AcceptsAndRefuses) {
  const std::vector<std::string> accepted = {
      "0.0.0",
      "1.2.3",
      "1.2.3-0",
      "1.2.3-0a",
      "1.2.3-a-b",
      "1.2.3--",
      "1.2.3+001",
      "1.2.3-alpha+b.2",
      "18446744073709551615.18446744073709551615.18446744073709551615",
      "1.0.0-99999999999999999999999999",
  };
  for (const std::string& text : accepted) {
    EXPECT_EQ(canonical(parse_semver_strict(text)), text) << text;
  }
  const std::vector<std::string> refused = {
      "",
      "1",
      "1.2",
      "1.2.3.4",
      "01.2.3",
      "1.02.3",
      "1.2.03",
      "v1.2.3",
      " 1.2.3",
      "1.2.3 ",
      "1.2.3-",
      "1.2.3+",
      "1.2.3-01",
      "1.2.3-a..b",
      "1.2.3-a.",
      "1.2.3-.a",
      "1.2.3+a..b",
      "1.2.3-a_b",
      "1.2.3+a+b",
      "1.2.3-é",
      "1..3",
      ".1.2.3",
      "1.2.-3",
      "-1.2.3",
      "1.2.3x",
      "18446744073709551616.0.0",
      "0.99999999999999999999.0",
  };
  for (const std::string& text : refused) {
    EXPECT_EQ(parse_semver_strict(text), std::nullopt) << text;
  }
}

TEST(ParseVersion, LenientForms) {
  const std::string longest = "1.0.0-" + std::string(58, 'a');  // 64 bytes
  const struct {
    std::string text;
    std::optional<std::string> expected;
  } cases[] = {
      {"v1.2.3", "1.2.3"},
      {"  V1.2.3 \t\r\n", "1.2.3"},
      {"\u3000\u00a0v1.2.3\u2028\u0085", "1.2.3"},
      {"1.2", "1.2.0"},
      {"1.2-beta.1", "1.2.0-beta.1"},
      {"1.2+7", "1.2.0+7"},
      {"v1.2-rc.1+b", "1.2.0-rc.1+b"},
      {"1.0.0~rc1", "1.0.0-rc1"},
      {"2.1~beta-3", "2.1.0-beta"},
      {"1.2.3-rc.1~2", "1.2.3"},
      {"1.2.3~rc~1", "1.2.3-rc-1"},
      {"1.2.3-rc.1+build.5", "1.2.3-rc.1+build.5"},
      {longest, longest},
      {"v" + longest, longest},
      {" v" + longest + " ", longest},
      // Refused.
      {"1", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"01.2.3", std::nullopt},
      {"1.02", std::nullopt},
      {"01.2", std::nullopt},
      {"1.", std::nullopt},
      {".2", std::nullopt},
      {"1.2-", std::nullopt},
      {"1.2~", std::nullopt},
      {"1.2.x", std::nullopt},
      {"v", std::nullopt},
      {"vv1.0.0", std::nullopt},
      {"v 1.0.0", std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {longest + "a", std::nullopt},
      {"v" + longest + "a", std::nullopt},
      {"1.2.3 beta", std::nullopt},
      {"1.2.3\xe3\x80", std::nullopt},  // a cut character is not white space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonical(parse_version(c.text)), c.expected) << '"' << c.text << '"';
  }
}

// The checks that build nothing answer as the readers do, on every text the readers' tests use.
TEST(IsVersion, AgreesWithTheReaders) {
  const std::string longest = "1.0.0-" + std::string(58, 'a');
  const std::vector<std::string> texts = {"0.0.0",
                                          "1.2.3",
                                          "1.2.3-0",
                                          "1.2.3--",
                                          "1.2.3+001",
                                          "1.2.3-alpha+b.2",
                                          "1.0.0-99999999999999999999999999",
                                          "18446744073709551615.18446744073709551615.18446744073709551615",
                                          "",
                                          "1",
                                          "1.2",
                                          "1.2.3.4",
                                          "01.2.3",
                                          "1.02.3",
                                          "1.2.03",
                                          "v1.2.3",
                                          " 1.2.3",
                                          "1.2.3 ",
                                          "1.2.3-",
                                          "1.2.3+",
                                          "1.2.3-01",
                                          "1.2.3-a..b",
                                          "1.2.3-a.",
                                          "1.2.3+a..b",
                                          "1.2.3-a_b",
                                          "1.2.3+a+b",
                                          "1.2.3-\xc3\xa9",
                                          "1..3",
                                          "1.2.3x",
                                          "18446744073709551616.0.0",
                                          "  V1.2.3 \t\r\n",
                                          "\u3000\u00a0v1.2.3\u2028\u0085",
                                          "1.2-beta.1",
                                          "1.2+7",
                                          "v1.2-rc.1+b",
                                          "1.0.0~rc1",
                                          "2.1~beta-3",
                                          "1.2.3-rc.1~2",
                                          "1.2.3~rc~1",
                                          "1.02",
                                          "01.2",
                                          "1.",
                                          ".2",
                                          "1.2-",
                                          "1.2~",
                                          "1.2.x",
                                          "v",
                                          "vv1.0.0",
                                          "v 1.0.0",
                                          " \t ",
                                          longest,
                                          "v" + longest,
                                          longest + "a",
                                          "1.2.3 beta",
                                          "1.2.3\xe3\x80",
                                          "1.2+",
                                          "1.2-01",
                                          "~1.2.3",
                                          "1.2.3~",
                                          "1.2.3+b~c"};
  for (const std::string& text : texts) {
    EXPECT_EQ(is_version(text), parse_version(text).has_value()) << '"' << text << '"';
    EXPECT_EQ(is_semver_strict(text), parse_semver_strict(text).has_value()) << '"' << text << '"';
  }
}

TEST(CompareVersions, Precedence) {
  const struct {
    std::string a;
    std::string b;
    bool a_above_b;
    bool b_above_a;
  } cases[] = {
      {"1.0.0", "1.0.0-rc.1", true, false},
      {"1.0.0-rc.10", "1.0.0-rc.9", true, false},
      {"1.0.0-alpha", "1.0.0-1", true, false},
      {"1.0.0+b2", "1.0.0+b1", false, false},
      {"1.0.0-rc.1+b2", "1.0.0-rc.1", false, false},
      {"2.0.0", "1.99.99", true, false},
      {"1.10.0", "1.9.0", true, false},
      {"1.0.10", "1.0.9", true, false},
      {"1.0.0-a", "1.0.0-B", true, false},  // ASCII order: upper case sorts first
      {"1.0.0-99999999999999999999999", "1.0.0-9", true, false},
      {"18446744073709551615.0.0", "18446744073709551614.0.0", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_versions(version_of(c.a), version_of(c.b)), c.a_above_b) << c.a << " > " << c.b;
    EXPECT_EQ(compare_versions(version_of(c.b), version_of(c.a)), c.b_above_a) << c.b << " > " << c.a;
  }
}

TEST(CompareVersions, OrdersTheSemVerChain) {
  const std::vector<std::string> ascending = {
      "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11",
      "1.0.0-rc.1",  "1.0.0",         "1.0.1-0",          "1.0.1",      "1.1.0",        "2.0.0",
  };
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      const SemVer a = version_of(ascending[i]);
      const SemVer b = version_of(ascending[j]);
      EXPECT_EQ(compare_versions(a, b), i > j) << ascending[i] << " > " << ascending[j];
    }
  }
}

TEST(VersionLabel, CanonicalVersionElseTag) {
  Release release;
  release.tag = "v1.2-beta";
  EXPECT_EQ(version_label(release), "v1.2-beta");
  release.version = parse_version(release.tag);
  EXPECT_EQ(version_label(release), "1.2.0-beta");
}

TEST(ParseRfc3339, Times) {
  const struct {
    std::string text;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2024-02-29T12:00:00+02:00", 1709200800},
      {"2024-02-29T12:00:00-02:00", 1709215200},
      {"2024-02-29T12:00:00+05:30", 1709208000 - 19800},
      {"2024-02-29T12:00:00.5+02:00", 1709200800},
      {"2024-02-29 12:00:00", 1709208000},
      {"2024-02-29t12:00:00z", 1709208000},
      {"2024-02-29T12:00:00.123456789Z", 1709208000},
      {"2024-02-29T12:00:00.Z", 1709208000},
      {"2024-02-29T12:00:00.", 1709208000},
      {" \u00a02024-02-29T12:00:00Z\r\n", 1709208000},
      {"2023-02-31T00:00:00Z", 1677801600},  // counts on into March
      {"2016-12-31T23:59:60Z", 1483228800},
      {"1969-12-31T23:59:59Z", -1},
      {"0001-01-01T00:00:00Z", -719162LL * 86400},
      // Refused.
      {"2024-00-29T12:00:00Z", std::nullopt},
      {"2024-13-29T12:00:00Z", std::nullopt},
      {"2024-02-00T12:00:00Z", std::nullopt},
      {"2024-02-32T12:00:00Z", std::nullopt},
      {"2024-02-29T24:00:00Z", std::nullopt},
      {"2024-02-29T12:60:00Z", std::nullopt},
      {"2024-02-29T12:00:61Z", std::nullopt},
      {"2024-02-29T12:00:00+0200", std::nullopt},
      {"2024-02-29T12:00:00UTC", std::nullopt},
      {"2024-02-29T12:00:00 Z", std::nullopt},
      {"2024-02-29T12:00:00ZZ", std::nullopt},
      {"2024-02-29T12:00:00+02:0", std::nullopt},
      {"2024-02-29T12:00:00+0a:00", std::nullopt},
      {"2024-02-29T12:00:00.5.5Z", std::nullopt},
      {"2024-02-29T12:00", std::nullopt},
      {"+024-02-29T12:00:00Z", std::nullopt},
      {"2024-+2-29T12:00:00Z", std::nullopt},
      {"2024/02/29T12:00:00Z", std::nullopt},
      {"2024-02-29X12:00:00Z", std::nullopt},
      {"2024-02-29T1é:00:00Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_rfc3339(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(ParseIntField, DigitsOnlyWithinTheText) {
  EXPECT_EQ(parse_int_field("x2024y", 1, 5), 2024);
  EXPECT_EQ(parse_int_field("0007", 0, 4), 7);
  EXPECT_EQ(parse_int_field("9223372036854775807", 0, 19), INT64_MAX);
  EXPECT_EQ(parse_int_field("9223372036854775808", 0, 19), std::nullopt);
  EXPECT_EQ(parse_int_field("2024", 2, 2), std::nullopt);
  EXPECT_EQ(parse_int_field("2024", 3, 2), std::nullopt);
  EXPECT_EQ(parse_int_field("2024", 2, 5), std::nullopt);
  EXPECT_EQ(parse_int_field("2024", 7, 9), std::nullopt);
  EXPECT_EQ(parse_int_field("+24", 0, 3), std::nullopt);
  EXPECT_EQ(parse_int_field("-24", 0, 3), std::nullopt);
  EXPECT_EQ(parse_int_field("1 2", 0, 3), std::nullopt);
  EXPECT_EQ(parse_int_field("1é", 0, 2), std::nullopt);
}

TEST(ParseTwoDigits, DigitsOrSignAndDigit) {
  EXPECT_EQ(parse_two_digits('0', '7'), 7);
  EXPECT_EQ(parse_two_digits('9', '9'), 99);
  EXPECT_EQ(parse_two_digits('+', '7'), 7);
  EXPECT_EQ(parse_two_digits('-', '7'), -7);
  EXPECT_EQ(parse_two_digits('7', '+'), std::nullopt);
  EXPECT_EQ(parse_two_digits('+', '+'), std::nullopt);
  EXPECT_EQ(parse_two_digits(' ', '1'), std::nullopt);
  EXPECT_EQ(parse_two_digits('a', '1'), std::nullopt);
  EXPECT_EQ(parse_two_digits('1', 'a'), std::nullopt);
}

TEST(DaysFromCivil, KnownDates) {
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
  EXPECT_EQ(days_from_civil(2000, 3, 1), 11017);
  EXPECT_EQ(days_from_civil(1969, 12, 31), -1);
  EXPECT_EQ(days_from_civil(0, 1, 1), -719528);
  EXPECT_EQ(days_from_civil(-1, 12, 31), -719529);
  EXPECT_EQ(days_from_civil(1600, 3, 1), -135080);
  EXPECT_EQ(days_from_civil(2024, 2, 29), 19782);
  EXPECT_EQ(days_from_civil(9999, 12, 31), 2932896);
}

TEST(DaysFromCivil, ConsecutiveDatesAreOneDayApart) {
  auto days_in_month = [](std::int64_t y, std::int64_t m) -> std::int64_t {
    if (m == 2) return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 ? 29 : 28;
    return m == 4 || m == 6 || m == 9 || m == 11 ? 30 : 31;
  };
  std::int64_t expected = days_from_civil(-801, 1, 1);
  for (std::int64_t y = -801; y <= 2401; ++y) {
    for (std::int64_t m = 1; m <= 12; ++m) {
      for (std::int64_t d = 1; d <= days_in_month(y, m); ++d) {
        ASSERT_EQ(days_from_civil(y, m, d), expected) << y << '-' << m << '-' << d;
        ++expected;
      }
    }
  }
}

TEST(AppStateFromVersions, Table) {
  using Kind = ReleaseOutlook::Kind;
  const auto only = [](Kind kind) {
    ReleaseOutlook outlook;
    outlook.kind = kind;
    return outlook;
  };
  const auto known = [](bool has_build, std::optional<std::string> latest) {
    return ReleaseOutlook{Kind::Known, has_build, latest ? parse_semver_strict(*latest) : std::nullopt};
  };
  const InstalledApp v1_2{.version = parse_semver_strict("1.2.0")};
  const InstalledApp v1_3_rc{.version = parse_semver_strict("1.3.0-rc.1")};
  const InstalledApp v1_3_b1{.version = parse_semver_strict("1.3.0+b1")};
  const InstalledApp v2{.version = parse_semver_strict("2.0.0")};
  const InstalledApp unknown{};
  const struct {
    const InstalledApp* installed;
    ReleaseOutlook outlook;
    AppState expected;
  } cases[] = {
      {nullptr, only(Kind::Checking), AppState::Checking},
      {nullptr, only(Kind::NotAvailableHere), AppState::NotAvailableHere},
      {nullptr, only(Kind::ComingSoon), AppState::ComingSoon},
      {nullptr, known(true, "1.0.0"), AppState::Available},
      {nullptr, known(true, std::nullopt), AppState::Available},
      {nullptr, known(false, "1.0.0"), AppState::NotAvailableHere},
      {&v1_2, known(false, "1.3.0"), AppState::UpdateAvailable},
      {&v1_3_rc, known(true, "1.3.0"), AppState::UpdateAvailable},
      {&v2, known(true, "1.9.0"), AppState::UpToDate},
      {&v1_2, known(true, "1.2.0"), AppState::UpToDate},
      {&v1_3_b1, known(true, "1.3.0+b2"), AppState::UpToDate},
      {&v1_2, known(true, std::nullopt), AppState::Installed},
      {&v1_2, only(Kind::Checking), AppState::Installed},
      {&v1_2, only(Kind::NotAvailableHere), AppState::Installed},
      {&v1_2, only(Kind::ComingSoon), AppState::Installed},
      {&unknown, known(true, "1.3.0"), AppState::Installed},
      {&unknown, known(false, "1.3.0"), AppState::Installed},
      {&unknown, only(Kind::Checking), AppState::Installed},
      {&unknown, only(Kind::ComingSoon), AppState::Installed},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(app_state_from_versions(cases[i].installed, cases[i].outlook), cases[i].expected) << "case " << i;
  }
}

}  // namespace
}  // namespace tolvane::model
