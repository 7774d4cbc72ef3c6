/*
 * Composes the texts shown for an app: taglines, release notes, sizes, progress and the line of
 * facts under its name. Under a catalog the repository product's own English and Arabic texts are
 * preferred, and the translation catalog serves the rest. Some functions follow the current
 * language, while others take a language code from the caller.
 */
#include "ui/app/app_texts.h"

#include <variant>

#include "model/brand_profile.h"
#include "model/json.h"
#include "model/release_display.h"
#include "model/version.h"
#include "ui/app/app_labels.h"
#include "ui/app/format.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

bool arabic_by_code(std::string_view code) { return code == "ar"; }

// Also accepts regional codes: "ar-EG" is Arabic here but not for arabic_by_code, so swapping the
// two changes which texts such a code gets.
bool arabic_by_prefix(std::string_view code) { return code.starts_with("ar"); }

namespace {

std::string_view localized(const model::Localized& text) {
  return arabic_by_prefix(current_language().code) ? text.ar : text.en;
}

}  // namespace

// The text itself is the key: if it equals the product's English tagline or category, the matching
// localized text is returned. Anything else is translated with the app id as context. Outside a
// catalog the text comes back unchanged.
std::string localized_product_text(const model::BrandProfile& profile, std::string_view app_id, std::string_view text) {
  if (!profile.catalog_override) return std::string(text);
  if (const auto product = model::find_repository_product(app_id)) {
    if (text == product->tagline.en) return std::string(localized(product->tagline));
    if (text == product->category.en) return std::string(localized(product->category));
  }
  return std::string(tr_ctx(current_language(), app_id, text));
}

// Notes may be plain text or a JSON object keyed by language code. Whatever does not parse, or
// parses to something other than an object, is returned as it came.
std::string localized_release_notes(std::string_view notes) {
  const Result<model::JsonValue> parsed = model::parse_json(notes);
  if (!parsed || parsed->type() != model::JsonType::Object) return std::string(notes);
  for (const std::string_view key : {current_language().code, std::string_view("en"), std::string_view("ar")}) {
    if (const model::JsonValue* value = model::find_json_member(*parsed, key)) {
      // The first key present decides, even when its value is not a string: under "ar", {"ar": 5,
      // "en": "x"} gives an empty text, not "x".
      return value->type() == model::JsonType::String ? value->as_string() : std::string();
    }
  }
  return {};
}

// Each pair holds the Arabic text second. Newlines go between notices only, so an empty list gives
// an empty string.
std::string localized_texts(const std::vector<std::pair<std::string, std::string>>& notices, std::string_view code) {
  std::string joined;
  for (std::size_t i = 0; i < notices.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += arabic_by_code(code) ? notices[i].second : notices[i].first;
  }
  return joined;
}

// Counts in powers of 1000: 999 is "999 B" and 1500 is "1.5 KB". The unit is chosen before
// rounding, so 999999 reads "1000.0 KB".
std::string decimal_size_text(std::uint64_t bytes, std::string_view code) {
  const bool arabic = arabic_by_prefix(code);
  const auto value = static_cast<double>(bytes);
  if (bytes < 1'000) return std::to_string(bytes) + (arabic ? " بايت" : " B");
  if (bytes < 1'000'000) return fixed_text(value / 1e3, 1) + (arabic ? " ك.ب" : " KB");
  if (bytes < 1'000'000'000) return fixed_text(value / 1e6, 1) + (arabic ? " م.ب" : " MB");
  return fixed_text(value / 1e9, 1) + (arabic ? " ج.ب" : " GB");
}

std::string app_meta_line(const AppRow& row) {
  const model::Release* release = known_release(row);
  std::string line;
  if (release) {
    line = model::release_display_text(*row.profile, *row.app, *release);
  }
  // Without a check's answer nothing is known of a release: "Coming soon" is an answer.
  const bool answered = !row.check || !std::holds_alternative<native::CheckNotAvailable>(*row.check);
  if (line.empty() && answered) line = tr("Coming soon");
  if (release && !release->assets.empty()) {
    // No test for an empty line is needed here: with a release found, an empty display text has
    // already been replaced above. The installed part below does need one, since a failed check
    // can leave the line empty.
    line += " · ";
    line += byte_size_text(release->assets.front().size);
  }
  if (installed_version_label(row)) {
    if (!line.empty()) line += " · ";
    line += tr("Installed");
    if (installed_version(row)) {
      line += ' ';
      line += *installed_version_label(row);
    }
  }
  return line;
}

std::string progress_label(std::uint64_t done, std::uint64_t total) {
  // A total of 0 stands for an unknown size, so only the amount done is shown.
  if (total == 0) return byte_size_text(done);
  const std::string done_text = byte_size_text(done);
  const std::string total_text = byte_size_text(total);
  return fill_placeholders(tr("{done} of {total}"), {{"done", done_text}, {"total", total_text}});
}

std::string app_icon_label(std::string_view app_name) {
  return fill_placeholders(tr("{name} icon"), {{"name", app_name}});
}

// Unlike localized_product_text, this translates outside a catalog too, starting from the app's
// category.
std::string card_tagline(const model::BrandProfile& profile, const model::ProfileApp& app) {
  if (profile.catalog_override) {
    if (const auto product = model::find_repository_product(app.id)) return std::string(localized(product->tagline));
  }
  return std::string(tr_ctx(current_language(), app.id, app.category));
}

}  // namespace tolvane::ui
