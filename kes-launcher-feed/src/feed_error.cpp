/*
 * Holds the English and Arabic text for each FeedError and converts an optional error to and from
 * a single byte. The number of the enumeration value is both the row in the message table and the
 * byte, so reordering FeedError changes what stored bytes mean and requires the rows to move
 * along.
 */
#include "feed/feed_error.h"

#include <array>
#include <string>

namespace tolvane::feed {

namespace {

struct Words {
  std::string_view english;
  std::string_view arabic;
};

// Indexed by the value of FeedError.
constexpr std::array<Words, kFeedErrorCount> kMessages{{
    {"The download index is unsigned. Installing and updating are disabled.",
     "فهرس التنزيلات غير موقّع. التثبيت والتحديث معطّلان."},  // Unsigned
    {"The download index signature is invalid. Installing and updating are disabled.",
     "توقيع فهرس التنزيلات غير صالح. التثبيت والتحديث معطّلان."},  // SignatureInvalid
    {"The download index has expired. Refresh it before installing or updating.",
     "انتهت صلاحية فهرس التنزيلات. حدّثه قبل التثبيت أو التحديث."},  // Expired
    {"The download index is dated in the future. Check this computer's clock.",
     "تاريخ فهرس التنزيلات يقع في المستقبل. تحقّق من ساعة هذا الجهاز."},  // FutureDated
    {"The download index or signature exceeds the allowed size.",
     "حجم فهرس التنزيلات أو توقيعه يتجاوز الحد المسموح."},                             // TooLarge
    {"The download index could not be read.", "تعذّرت قراءة فهرس التنزيلات."},          // Unreadable
    {"The download index format is unsupported.", "صيغة فهرس التنزيلات غير مدعومة."},  // UnsupportedFormat
    {"The download index contains invalid release data.",
     "يحتوي فهرس التنزيلات على بيانات إصدار غير صالحة."},             // InvalidRelease
    {"The download address is invalid.", "عنوان التنزيل غير صالح."},  // InvalidUrl
    {"The release manifest does not match the download index.",
     "بيانات الإصدار لا تطابق فهرس التنزيلات."},  // ManifestMismatch
    {"The downloaded file has an unexpected size. Installation was refused.",
     "حجم الملف المنزّل لا يطابق الحجم المتوقع. أُلغي التثبيت."},  // SizeMismatch
    {"The downloaded file failed its integrity check. Installation was refused.",
     "تعذّر التحقق من سلامة الملف المنزّل. أُلغي التثبيت."},  // IntegrityFailed
    {"The downloaded file could not be read for verification.",
     "تعذّرت قراءة الملف المنزّل للتحقق من سلامته."},  // VerificationUnreadable
}};

// The subscript is unchecked, so error must be a real enumerator; feed_error_from_byte refuses
// larger numbers before they become a FeedError.
const Words& words_for(FeedError error) { return kMessages[static_cast<std::size_t>(error)]; }

}  // namespace

std::uint8_t feed_error_byte(std::optional<FeedError> error) {
  return error ? static_cast<std::uint8_t>(*error) : kNoFeedErrorByte;
}

Result<std::optional<FeedError>> feed_error_from_byte(std::uint8_t byte) {
  // The byte for no error is tested first, so that it is not taken for an unknown value. It gives
  // a successful result holding an empty optional, which differs from the failed result below.
  if (byte == kNoFeedErrorByte) return std::optional<FeedError>{};
  if (byte >= kFeedErrorCount) return make_error("unknown feed error value " + std::to_string(byte));
  return std::optional<FeedError>{static_cast<FeedError>(byte)};
}

// The returned view points at a string literal, so it stays valid for the whole run of the
// program.
std::string_view feed_error_message(FeedError error, std::string_view language_code) {
  const Words& words = words_for(error);
  // Only the first two characters count, in lower case: ar and ar-EG give Arabic, while AR, an
  // empty code and other languages give English.
  return language_code.substr(0, 2) == "ar" ? words.arabic : words.english;
}

std::string bilingual_text(FeedError error) {
  const Words& words = words_for(error);
  std::string text;
  // The 3 is the length of the separator, a slash with a blank on either side.
  text.reserve(words.english.size() + 3 + words.arabic.size());
  text.append(words.english).append(" / ").append(words.arabic);
  return text;
}

}  // namespace tolvane::feed
