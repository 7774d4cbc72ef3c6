/*
 * Maps an app id to a fixed string of English and Arabic words. The lookup scans a compile-time
 * table of pairs from front to back and returns a view of the matching row's text, so nothing is
 * allocated or normalised here.
 */
#include "search/synonyms.h"

#include <array>
#include <utility>

namespace tolvane::search {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kSynonyms = {{
    {"art", "Art generation فن توليد رسوم"},
    {"cad", "CAD design رسم هندسي تصميم هندسة"},
    {"slides", "Slides presentation شرائح عروض تقديمية"},
    {"sheet", "Sheet spreadsheet جداول بيانات حسابات"},
    {"write", "Write word text كتابة نصوص معالجة الكلمات"},
    {"audio", "Audio sound music صوت موسيقى تسجيل"},
    {"film", "Film video montage فيلم فيديو مونتاج"},
    {"motion", "Motion effects حركة مؤثرات تحريك"},
    {"layout", "Layout publishing تخطيط نشر تصميم الصفحات"},
    {"vector", "Vector illustration رسم متجهات رسومات توضيحية"},
    {"light", "Light photography تصوير إضاءة تحرير الصور الخام"},
    {"pdf", "PDF documents مستندات وثائق ملفات بي دي إف"},
    {"photo", "Photo photos image editor تصوير صور صورة تحرير الصور"},
}};

}  // namespace

// The id is compared exactly: "pdf" finds its row, "PDF" gets the empty view. The view points at a
// string literal, so it outlives app_id.
std::string_view app_synonyms(std::string_view app_id) {
  for (const auto& [id, text] : kSynonyms) {
    if (id == app_id) return text;
  }
  return {};
}

}  // namespace tolvane::search
