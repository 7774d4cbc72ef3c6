// Sizes, ages and dates as text: the unit boundaries, rounding, the age rows and the calendar, in
// English and in every catalog's own words and order.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ui/app/format.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

// Switches the interface language for one test and back to English afterwards.
class InLanguage {
 public:
  // The lookup result is dereferenced without a check, so the code must name a catalog that
  // exists.
  explicit InLanguage(std::string_view code) { set_language(*language_by_code(code)); }
  // This goes back to the first catalog, not to whichever language was set before, so nesting two
  // guards would leave the outer one's language lost. The tests that expect English without
  // setting it rely on this reset.
  ~InLanguage() { set_language(kLanguages[0]); }
  // A copy would run the destructor a second time and switch the language back while the other
  // guard is still in scope.
  InLanguage(const InLanguage&) = delete;
  InLanguage& operator=(const InLanguage&) = delete;
};

TEST(FormatSize, PowersOfAThousandWithOneDecimal) {
  struct Case {
    std::uint64_t bytes;
    // Selects the unit's spelling only; the digits and the decimal point stay the same.
    bool arabic;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, false, "0.0 KB"},
      {999'999, false, "1000.0 KB"},  // the unit changes only at a million
      {1'000'000, false, "1.0 MB"},
      {12'345'678, false, "12.3 MB"},
      {999'999'999, false, "1000.0 MB"},
      {2'000'000'000, false, "2.0 GB"},
      {1'500'000, true, "1.5 م.ب"},
      {500, true, "0.5 ك.ب"},
      {3'000'000'000, true, "3.0 غ.ب"},
      {std::numeric_limits<std::uint64_t>::max(), false, "18446744073.7 GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_size(c.bytes, c.arabic), c.text) << c.bytes;
}

// KB and MB are whole numbers and only GB carries a decimal. As with the decimal units, the unit
// is settled before rounding: 1,048,575 / 1024 is just under 1024 and shows as "1024 KB". One byte
// is raised to 1 KB, while zero stays zero.
TEST(ByteSizeText, PowersOf1024NeverBelowOneKilobyteAndHalvesToEven) {
  struct Case {
    std::uint64_t bytes;
    std::string text;
  };
  // The ties are exact in binary (1.5, 2.5, 3.5, 1.25), so they really exercise the half-to-even
  // rule. The ULL suffix keeps the multiplication by 5 in 64 bits, since 5,368,709,120 does not
  // fit a 32-bit int.
  const std::vector<Case> cases = {
      {0, "0 KB"},  // nothing on disk yet
      {1, "1 KB"},
      {100, "1 KB"},
      {1536, "2 KB"},  // 1.5 goes to the even 2
      {2560, "2 KB"},  // 2.5 goes to the even 2
      {1'048'575, "1024 KB"},
      {1'048'576, "1 MB"},
      {5 * 1'048'576 / 2, "2 MB"},  // 2.5 MB
      {7 * 1'048'576 / 2, "4 MB"},  // 3.5 MB
      {1'073'741'823, "1024 MB"},
      {1'073'741'824, "1.0 GB"},
      {1'610'612'736, "1.5 GB"},
      {1'073'741'824ULL * 5 / 4, "1.2 GB"},  // 1.25 goes to the even 1.2
  };
  for (const Case& c : cases) EXPECT_EQ(byte_size_text(c.bytes), c.text) << c.bytes;
}

// Ages are truncated, not rounded: 3599 s is 59 full minutes and 2,591,999 s is 29 full days.
// "Yesterday" means 86,400 to 172,799 elapsed seconds, whatever the calendar day. A moment in the
// future has a negative age and counts as just now.
TEST(RelativeTime, EachAgeRowAtItsBoundaries) {
  const std::int64_t now = 1'700'000'000;
  struct Case {
    std::int64_t elapsed;
    std::string text;
  };
  const std::vector<Case> cases = {
      {-5000, "just now"},   {0, "just now"},        {59, "just now"},         {60, "1 min ago"},
      {3599, "59 min ago"},  {3600, "1 h ago"},      {86399, "23 h ago"},      {86400, "yesterday"},
      {172799, "yesterday"}, {172800, "2 days ago"}, {2591999, "29 days ago"},
  };
  for (const Case& c : cases) EXPECT_EQ(relative_time(now - c.elapsed, now), c.text) << c.elapsed;
  // Thirty full days, 30 * 86,400 = 2,592,000 s, is the first age shown as a date. The literal
  // below pins the text itself, which comparing two calls could not.
  EXPECT_EQ(relative_time(now - 2592000, now), format_date(now - 2592000));
  EXPECT_EQ(relative_time(now - 2592000, now), "Oct 15, 2023");
}

// The difference of these two extremes does not fit in 64 bits, and signed overflow is undefined.
// The age has to stick at the end it ran past: far in the future gives "just now", far in the past
// gives a date.
TEST(RelativeTime, SaturatesInsteadOfOverflowing) {
  constexpr auto kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto kHighest = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(relative_time(kHighest, kLowest), "just now");
  EXPECT_EQ(relative_time(kLowest, kHighest), format_date(kLowest));
}

// Days are counted by rounding down, so -1 s belongs to the day before the epoch; division that
// truncates toward zero would put it on Jan 1, 1970. Years run through 0 to -1 without a gap, and
// year 0 is a leap year: its Jan 1 lies 366 days before that of year 1.
TEST(FormatDate, CivilDatesInUtcOnTheProlepticCalendar) {
  struct Case {
    std::int64_t moment;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, "Jan 1, 1970"},
      {86399, "Jan 1, 1970"},
      {-1, "Dec 31, 1969"},
      {-86400, "Dec 31, 1969"},
      {-86401, "Dec 30, 1969"},
      {951'782'400, "Feb 29, 2000"},
      {951'868'800, "Mar 1, 2000"},
      {4'107'456'000, "Feb 28, 2100"},
      {4'107'542'400, "Mar 1, 2100"},  // 2100 is no leap year
      {-62'135'596'800, "Jan 1, 1"},
      {-62'167'219'200, "Jan 1, 0"},
      {-62'198'755'200, "Jan 1, -1"},
      {253'402'300'799, "Dec 31, 9999"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_date(c.moment), c.text) << c.moment;
  // The extremes of the moment type stay defined.
  EXPECT_FALSE(format_date(std::numeric_limits<std::int64_t>::min()).empty());
  // The year is about 292 billion here, more than 32 bits hold; only a non-empty text is asked
  // for.
  EXPECT_FALSE(format_date(std::numeric_limits<std::int64_t>::max()).empty());
}

// Five and two days are both checked because some languages change the noun with the number, as
// Russian does with "5 дней" and "2 дня".
TEST(FormatInLanguages, DatesAndAgesFollowEachCatalog) {
  struct Case {
    const char* code;
    std::string date;       // 951,782,400: Feb 29, 2000
    std::string five_days;  // elapsed five days
    std::string two_days;
    std::string just_now;
  };
  const std::vector<Case> cases = {
      {"ar", "29 فبراير 2000", "قبل 5 أيام", "قبل يومين", "الآن"},
      {"cs", "29. úno 2000", "před 5 dny", "před 2 dny", "právě teď"},
      {"de", "29. Feb. 2000", "vor 5 Tagen", "vor 2 Tagen", "gerade eben"},
      {"es", "29 feb 2000", "hace 5 días", "hace 2 días", "ahora mismo"},
      {"fr", "29 févr. 2000", "il y a 5 jours", "il y a 2 jours", "à l’instant"},
      {"hu", "2000. febr. 29.", "5 napja", "2 napja", "az imént"},
      {"ja", "2000年2月29日", "5 日前", "2 日前", "たった今"},
      {"pl", "29 lut 2000", "5 dni temu", "2 dni temu", "przed chwilą"},
      {"pt-BR", "29 de fev. de 2000", "há 5 dias", "há 2 dias", "agora mesmo"},
      {"ru", "29 февр. 2000 г.", "5 дней назад", "2 дня назад", "только что"},
      {"zh-CN", "2000年2月29日", "5 天前", "2 天前", "刚刚"},
  };
  const std::int64_t now = 1'700'000'000;
  for (const Case& c : cases) {
    // Scoped to the loop body, so each row's language is undone before the next row sets its own.
    InLanguage language(c.code);
    EXPECT_EQ(format_date(951'782'400), c.date) << c.code;
    EXPECT_EQ(relative_time(now - 5 * 86400, now), c.five_days) << c.code;
    EXPECT_EQ(relative_time(now - 2 * 86400, now), c.two_days) << c.code;
    EXPECT_EQ(relative_time(now, now), c.just_now) << c.code;
    // Sizes keep ASCII digits and their units in every language.
    EXPECT_EQ(format_size(1'500'000, false), "1.5 MB") << c.code;
    EXPECT_EQ(byte_size_text(1'610'612'736), "1.5 GB") << c.code;
  }
  // The Arabic dual says "two" by its form alone: no number beside it.
  InLanguage arabic("ar");
  // Exactly two minutes and two hours pick the dual, and three minutes the plural with its digit.
  // The guard above lives to the end of the test and covers all three checks.
  EXPECT_EQ(relative_time(now - 2 * 60, now), "قبل دقيقتين");
  EXPECT_EQ(relative_time(now - 2 * 3600, now), "قبل ساعتين");
  EXPECT_EQ(relative_time(now - 3 * 60, now), "قبل 3 دقائق") << "other forms keep their number";
}

}  // namespace
}  // namespace tolvane::ui
