/*
 * Holds the table of interface languages, the choice of the current one and the lookups that turn
 * English source text into a translation. Catalog text is parsed once per language, on the first
 * lookup that needs it, and the tables are only read after that. Lookups fall back step by step,
 * from context to plain entry to the source text itself, so a missing translation still shows
 * English.
 */
#include "ui/i18n/translation_catalog.h"

#include <atomic>

#include "base/ascii.h"
#include "platform/log.h"
#include "ui/i18n/catalog_parser.h"
#include "ui/log_targets.h"

namespace tolvane::ui {

namespace catalogs {
// The catalog files, embedded at build time.
extern const std::string_view ar;
extern const std::string_view cs;
extern const std::string_view de;
extern const std::string_view es;
extern const std::string_view fr;
extern const std::string_view hu;
extern const std::string_view ja;
extern const std::string_view pl;
extern const std::string_view pt_br;
extern const std::string_view ru;
extern const std::string_view zh_cn;
}  // namespace catalogs

// English must stay first: index 0 is the starting language and the fallback for an unknown code
// or index. The number after the catalog text is the count of plural forms, one more than the
// highest index the rule beside it returns.
const std::array<LanguageCatalog, kLanguageCount> kLanguages{{
    {"en", "English", "English", {}, 2, plural_rule_english, CjkFontNeed::None},
    {"ru", "Русский", "Russian", catalogs::ru, 3, plural_rule_russian, CjkFontNeed::None},
    {"zh-CN", "简体中文", "Simplified Chinese", catalogs::zh_cn, 1, plural_rule_single, CjkFontNeed::Chinese},
    {"de", "Deutsch", "German", catalogs::de, 2, plural_rule_english, CjkFontNeed::None},
    {"fr", "Français", "French", catalogs::fr, 2, plural_rule_french, CjkFontNeed::None},
    {"pt-BR", "Português (Brasil)", "Portuguese (Brazil)", catalogs::pt_br, 2, plural_rule_english, CjkFontNeed::None},
    {"es", "Español", "Spanish", catalogs::es, 2, plural_rule_english, CjkFontNeed::None},
    {"cs", "Čeština", "Czech", catalogs::cs, 3, plural_rule_czech, CjkFontNeed::None},
    {"pl", "Polski", "Polish", catalogs::pl, 3, plural_rule_polish, CjkFontNeed::None},
    {"hu", "Magyar", "Hungarian", catalogs::hu, 2, plural_rule_english, CjkFontNeed::None},
    {"ja", "日本語", "Japanese", catalogs::ja, 1, plural_rule_single, CjkFontNeed::Japanese},
    {"ar", "العربية", "Arabic", catalogs::ar, 6, plural_rule_arabic, CjkFontNeed::None},
}};

namespace {

// The current language's index into kLanguages. Written only by the UI thread (set_language).
std::atomic<std::size_t> current_index{0};

void log_catalog_warning(const std::string& message) {
  platform::log(platform::LogLevel::Warn, log_targets::kI18n, message);
}

}  // namespace

const LanguageCatalog& current_language() {
  // Relaxed order is enough because the index publishes no other data; the parsed tables are
  // synchronised by call_once in ensure_parsed.
  const std::size_t index = current_index.load(std::memory_order_relaxed);
  return kLanguages[index < kLanguageCount ? index : 0];
}

bool interface_is_arabic() { return current_language().code == "ar"; }

// Finds the entry by its exact code, and an unknown code selects English. Only the index changes;
// parsing waits for the first lookup.
void set_language(const LanguageCatalog& catalog) {
  std::size_t found = 0;
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    if (kLanguages[i].code == catalog.code) {
      found = i;
      break;
    }
  }
  current_index.store(found, std::memory_order_relaxed);
}

// Compares the whole tag, so "PT-br" finds "pt-BR" but "pt" alone finds nothing. The pointer
// refers to the static table and must not be freed.
const LanguageCatalog* language_by_code(std::string_view tag) {
  for (const LanguageCatalog& language : kLanguages) {
    if (equals_ignoring_ascii_case(language.code, tag)) return &language;
  }
  return nullptr;
}

void ensure_parsed(const LanguageCatalog& catalog) {
  // Threads arriving during the first parse wait until the tables are filled. If the parse throws,
  // the flag stays unset and the next call tries again.
  std::call_once(catalog.parse_once, [&catalog] {
    ParsedCatalog parsed = parse_catalog_text(catalog.catalog_text);
    for (const std::string& warning : parsed.warnings) log_catalog_warning(warning);
    catalog.tables = std::move(parsed.tables);
  });
}

// Reads the tables without parsing them, so ensure_parsed must have run for this catalog; tr and
// tr_ctx see to that.
std::optional<std::string_view> tr_in(const LanguageCatalog& catalog, std::string_view source) {
  const auto& plain = catalog.tables.plain;
  if (auto found = plain.find(source); found != plain.end()) return found->second;
  return std::nullopt;
}

// On a miss the result is the caller's own view, so it must not outlive the source text passed in.
std::string_view tr(std::string_view source) {
  const LanguageCatalog& language = current_language();
  ensure_parsed(language);
  return tr_in(language, source).value_or(source);
}

std::string_view tr_ctx(const LanguageCatalog& catalog, std::string_view context, std::string_view source) {
  ensure_parsed(catalog);
  const auto& contexts = catalog.tables.contexts;
  if (auto table = contexts.find(context); table != contexts.end()) {
    if (auto found = table->second.find(source); found != table->second.end()) return found->second;
  }
  return tr_in(catalog, source).value_or(source);
}

// Entries are keyed by both English forms joined with a bar, such as "{n} file|{n} files". In
// Russian, 22 selects form 1 of that entry.
std::string tr_plural(const LanguageCatalog& catalog, std::uint64_t n, std::string_view singular,
                      std::string_view plural) {
  const std::size_t form = catalog.plural_rule(n);
  ensure_parsed(catalog);
  std::string key;
  key.reserve(singular.size() + 1 + plural.size());
  key.append(singular).append("|").append(plural);
  // Used when the catalog has no entry: plain English choice, whatever the language's own rule
  // says.
  std::string_view chosen = n == 1 ? singular : plural;
  const auto& plurals = catalog.tables.plurals;
  if (auto entry = plurals.find(key); entry != plurals.end() && !entry->second.empty()) {
    const std::vector<std::string>& forms = entry->second;
    // An entry with too few forms uses its last one: form 2 of a two-form entry reads index 1.
    chosen = forms[form < forms.size() ? form : forms.size() - 1];
  }
  const std::string digits = std::to_string(n);
  return fill_placeholders(chosen, {{"n", digits}});
}

}  // namespace tolvane::ui
