/*
 * Checks that the numeric value of each feed error, its English and Arabic wording and its
 * one-byte form stay in step. The table of expected texts is indexed by numeric value, and the
 * first test proves that order before it compares an entry. The language test reads entry 1
 * directly for SignatureInvalid, so moving a row or renumbering the enum breaks both.
 */
#include "feed/feed_error.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace tolvane::feed {
namespace {

// The error sits beside its texts so that a misplaced row is noticed. If the count outgrew the
// rows, the tail would hold error 0 and empty texts, which the same check catches.
struct Message {
  FeedError error;
  std::string_view english;
  std::string_view arabic;
};

// Written out in full: every word, mark and full stop is the system's own text.
constexpr std::array<Message, kFeedErrorCount> kMessages{{
    {FeedError::Unsigned, "The download index is unsigned. Installing and updating are disabled.",
     "فهرس التنزيلات غير موقّع. التثبيت والتحديث معطّلان."},
    {FeedError::SignatureInvalid, "The download index signature is invalid. Installing and updating are disabled.",
     "توقيع فهرس التنزيلات غير صالح. التثبيت والتحديث معطّلان."},
    {FeedError::Expired, "The download index has expired. Refresh it before installing or updating.",
     "انتهت صلاحية فهرس التنزيلات. حدّثه قبل التثبيت أو التحديث."},
    {FeedError::FutureDated, "The download index is dated in the future. Check this computer's clock.",
     "تاريخ فهرس التنزيلات يقع في المستقبل. تحقّق من ساعة هذا الجهاز."},
    {FeedError::TooLarge, "The download index or signature exceeds the allowed size.",
     "حجم فهرس التنزيلات أو توقيعه يتجاوز الحد المسموح."},
    {FeedError::Unreadable, "The download index could not be read.", "تعذّرت قراءة فهرس التنزيلات."},
    {FeedError::UnsupportedFormat, "The download index format is unsupported.", "صيغة فهرس التنزيلات غير مدعومة."},
    {FeedError::InvalidRelease, "The download index contains invalid release data.",
     "يحتوي فهرس التنزيلات على بيانات إصدار غير صالحة."},
    {FeedError::InvalidUrl, "The download address is invalid.", "عنوان التنزيل غير صالح."},
    {FeedError::ManifestMismatch, "The release manifest does not match the download index.",
     "بيانات الإصدار لا تطابق فهرس التنزيلات."},
    {FeedError::SizeMismatch, "The downloaded file has an unexpected size. Installation was refused.",
     "حجم الملف المنزّل لا يطابق الحجم المتوقع. أُلغي التثبيت."},
    {FeedError::IntegrityFailed, "The downloaded file failed its integrity check. Installation was refused.",
     "تعذّر التحقق من سلامة الملف المنزّل. أُلغي التثبيت."},
    {FeedError::VerificationUnreadable, "The downloaded file could not be read for verification.",
     "تعذّرت قراءة الملف المنزّل للتحقق من سلامته."},
}};

TEST(FeedError, EachValueHasItsOwnEnglishAndArabicWords) {
  std::set<std::string_view> seen;
  for (int value = 0; value < kFeedErrorCount; ++value) {
    const Message& m = kMessages[static_cast<std::size_t>(value)];
    ASSERT_EQ(static_cast<int>(m.error), value);
    EXPECT_EQ(feed_error_message(m.error, "en"), m.english) << value;
    EXPECT_EQ(feed_error_message(m.error, "ar"), m.arabic) << value;
    EXPECT_EQ(bilingual_text(m.error), std::string(m.english) + " / " + std::string(m.arabic)) << value;
    seen.insert(m.english);
    seen.insert(m.arabic);
  }
  // Thirteen errors give 26 distinct texts; a sentence reused for two errors, or left
  // untranslated, makes the set smaller.
  EXPECT_EQ(seen.size(), 2u * kFeedErrorCount);
}

// The first test compares against the table as written, so marks lost in both places would go
// unnoticed there. These escapes name the code points independently of the table.
TEST(FeedError, CombiningMarksArePartOfTheArabicText) {
  // U+0651 shadda in "موقّع", U+064F damma over the alef with hamza in "أُلغي".
  EXPECT_NE(feed_error_message(FeedError::Unsigned, "ar").find("\u0642\u0651\u0639"), std::string_view::npos);
  EXPECT_NE(feed_error_message(FeedError::SizeMismatch, "ar").find("\u0623\u064f\u0644"), std::string_view::npos);
}

TEST(FeedError, ArabicOnlyForCodesBeginningWithLowerCaseAr) {
  struct Case {
    std::string_view code;
    bool arabic;
  };
  // Only the first two bytes decide, with no trimming or case folding. The last code passes its
  // length, 3, because a plain literal would end at the NUL and merely repeat the "a" case.
  const Case cases[] = {
      {"ar", true},  {"ar-EG", true}, {"ar_SA", true}, {"arz", true},    {"en", false},
      {"", false},   {"a", false},    {"r", false},    {"AR", false},    {"Ar-EG", false},
      {"aR", false}, {" ar", false},  {"fr", false},   {"en-ar", false}, {std::string_view("a\0r", 3), false},
  };
  for (const Case& c : cases) {
    const std::string_view expected = c.arabic ? kMessages[1].arabic : kMessages[1].english;
    EXPECT_EQ(feed_error_message(FeedError::SignatureInvalid, c.code), expected) << "code \"" << c.code << "\"";
  }
}

// Values 0 to 12 map to themselves and 255 stands for no error. Reading back therefore has three
// outcomes: an error, a successful result holding nothing, and a failed result for a byte that is
// neither.
TEST(FeedError, ByteFormKeepsNoFailureApart) {
  EXPECT_EQ(feed_error_byte(std::nullopt), 255);
  for (int value = 0; value < kFeedErrorCount; ++value) {
    const auto error = static_cast<FeedError>(value);
    EXPECT_EQ(feed_error_byte(error), value);
    const auto back = feed_error_from_byte(static_cast<std::uint8_t>(value));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, error);
  }
  const auto none = feed_error_from_byte(255);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  // 13 is the first number past the last error; a new error would make it valid, and this list
  // must then change.
  for (const int bad : {13, 100, 254}) {
    EXPECT_FALSE(feed_error_from_byte(static_cast<std::uint8_t>(bad)).ok()) << bad;
  }
}

}  // namespace
}  // namespace tolvane::feed
