#pragma once
// Translation catalogs and their lookup. Every visible text is written in English; the English
// text is the key under which each language's catalog holds its translation. A missing
// translation is never an error: the English text is shown.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/i18n/message_template.h"
#include "ui/i18n/plural.h"

namespace tolvane::ui {

// Which system CJK font a language needs.
enum class CjkFontNeed : std::uint8_t { Chinese = 0, Japanese = 1, None = 2 };

// Hash and equality that let the tables be searched with a string_view, without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
template <typename V>
using TextTable = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// The parsed form of one catalog. Keys and values are UTF-8, compared byte for byte.
struct CatalogTables {
  TextTable<std::string> plain;                 // context ""
  TextTable<TextTable<std::string>> contexts;   // context -> (source -> translation)
  TextTable<std::string> ids;                   // "@id": dotted identifier -> translation
  TextTable<std::vector<std::string>> plurals;  // "@plural": "singular|plural" -> 1 to 6 forms
  TextTable<std::string> messages;              // "@msg": exact backend messages
  std::vector<MsgTemplate> templates;           // "@msg" sources with placeholders, longest first
};

// One interface language. The tables are filled once, on first use, and read-only afterwards.
struct LanguageCatalog {
  LanguageCatalog(std::string_view code, std::string_view native_name, std::string_view english_name,
                  std::string_view catalog_text, std::size_t plural_forms, PluralRule plural_rule,
                  CjkFontNeed cjk_fonts)
      : code(code),
        native_name(native_name),
        english_name(english_name),
        catalog_text(catalog_text),
        plural_forms(plural_forms),
        plural_rule(plural_rule),
        cjk_fonts(cjk_fonts) {}
  LanguageCatalog(const LanguageCatalog&) = delete;
  LanguageCatalog& operator=(const LanguageCatalog&) = delete;

  std::string_view code;         // language tag, e.g. "pt-BR"
  std::string_view native_name;  // the language's name in itself
  std::string_view english_name;
  std::string_view catalog_text;  // the embedded catalog; empty for English
  std::size_t plural_forms;       // how many forms plural_rule distinguishes
  PluralRule plural_rule;
  CjkFontNeed cjk_fonts;
  mutable CatalogTables tables;  // filled by ensure_parsed
  mutable std::once_flag parse_once;
};

inline constexpr std::size_t kLanguageCount = 12;

// The interface languages; the index is the language's number everywhere (settings, menus, the
// current language). English comes first and has no catalog.
extern const std::array<LanguageCatalog, kLanguageCount> kLanguages;

// The current interface language (English until set_language picks another).
const LanguageCatalog& current_language();

// The interface lays rows and labels out right to left: the current language's code is exactly "ar".
bool interface_is_arabic();

// Makes the table entry whose code equals the given catalog's code current; English when none does.
void set_language(const LanguageCatalog& catalog);

// The language whose code equals the tag, ASCII case ignored ("PT-br" finds "pt-BR"; "en-US" finds
// nothing); null when none.
const LanguageCatalog* language_by_code(std::string_view tag);

// Parses the catalog's text into its tables the first time it is called for that catalog; a thread
// that arrives during the parse waits for it. Warnings are written to the log.
void ensure_parsed(const LanguageCatalog& catalog);

// The plain translation of `source` in an already parsed catalog, or none.
std::optional<std::string_view> tr_in(const LanguageCatalog& catalog, std::string_view source);

// The translation of `source` in the current language, or `source` itself.
std::string_view tr(std::string_view source);

// The translation of `source` under `context` (a column title, a month, a product), else its
// plain translation, else the source.
std::string_view tr_ctx(const LanguageCatalog& catalog, std::string_view context, std::string_view source);

// The form of a "@plural" entry that `n` takes, with "{n}" filled in; English forms when the
// catalog has no such entry.
std::string tr_plural(const LanguageCatalog& catalog, std::uint64_t n, std::string_view singular,
                      std::string_view plural);

}  // namespace tolvane::ui
