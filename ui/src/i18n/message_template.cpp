/*
 * Translates whole messages at run time, including ones that already carry their values. A source
 * text with {name} placeholders is split into literal pieces and names; an incoming message is
 * looked up verbatim first, then tried against the templates, and the values cut out of it go into
 * the translation. tr_message is the entry for the current language and remembers its last result
 * behind a mutex, while translate_message works on any catalog and parses it on first use.
 */
#include "ui/i18n/message_template.h"

#include <mutex>

#include "base/utf8.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

// Matches one template against a message; the filled-in translation when it fits.
// The byte length of the first character of a non-empty text (1 for a stray byte).
std::size_t first_character_length(std::string_view text) {
  const std::optional<Utf8Char> c = decode_utf8_at(text, 0);
  return c ? c->length : 1;
}

// Cuts the values out by finding the literal pieces in order, without backtracking. With the
// pieces "", " - " and "", the text "x - y - z" gives "x" and then "y - z", because the first " -
// " ends the first value. The template needs at least one piece; split_msg_template yields one
// more piece than names.
std::optional<std::string> match_template(const MsgTemplate& templ, std::string_view text) {
  const auto& pieces = templ.pieces;
  if (!text.starts_with(pieces.front())) return std::nullopt;
  std::string_view rest = text.substr(pieces.front().size());
  std::vector<std::string_view> values;
  for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
    if (rest.empty()) return std::nullopt;
    // Every value holds at least one character; the first occurrence of the next piece ends it.
    const std::size_t at = rest.find(pieces[i], first_character_length(rest));
    if (at == std::string_view::npos) return std::nullopt;
    values.push_back(rest.substr(0, at));
    rest.remove_prefix(at + pieces[i].size());
  }
  const std::string& last = pieces.back();
  // The last value must hold at least one byte too, so a remainder no longer than the closing
  // piece is a mismatch.
  if (rest.size() <= last.size() || !rest.ends_with(last)) return std::nullopt;
  values.push_back(rest.substr(0, rest.size() - last.size()));

  std::vector<Placeholder> pairs;
  // Values pair with names by position in the source, but fill_placeholders looks them up by name,
  // so a translation may put them in another order.
  for (std::size_t i = 0; i < templ.names.size() && i < values.size(); ++i)
    pairs.emplace_back(templ.names[i], values[i]);
  return fill_placeholders(templ.translation, pairs);
}

// The last message tr_message translated; guarded by cache_lock.
struct MessageCache {
  bool filled = false;
  std::string text;
  // A view, not a copy: it stays valid because tr_message takes it from an entry of the static
  // language table.
  std::string_view language_code;
  std::string result;
};
// Not recursive: nothing reached from translate_message may call tr_message, or the thread would
// block on itself.
std::mutex cache_lock;
MessageCache message_cache;

}  // namespace

// "Copied {n} files" becomes the pieces "Copied " and " files" with the name "n". An unclosed
// brace or a text without placeholders gives nullopt.
std::optional<TemplateParts> split_msg_template(std::string_view source) {
  TemplateParts parts;
  std::string_view rest = source;
  for (;;) {
    const std::size_t open = rest.find('{');
    if (open == std::string_view::npos) {
      parts.pieces.emplace_back(rest);
      break;
    }
    const std::size_t close = rest.find('}', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    parts.pieces.emplace_back(rest.substr(0, open));
    parts.names.emplace_back(rest.substr(open + 1, close - open - 1));
    rest.remove_prefix(close + 1);
  }
  if (parts.names.empty()) return std::nullopt;
  // Two placeholders side by side, as in "{a}{b}", leave an empty piece between them and so no
  // mark where one value ends. Empty first and last pieces are fine.
  for (std::size_t i = 1; i + 1 < parts.pieces.size(); ++i) {
    if (parts.pieces[i].empty()) return std::nullopt;
  }
  return parts;
}

std::string translate_message(const LanguageCatalog& catalog, std::string_view text) {
  ensure_parsed(catalog);
  const CatalogTables& tables = catalog.tables;
  if (auto exact = tables.messages.find(text); exact != tables.messages.end()) return exact->second;
  // The first template that fits wins, so their order in the table matters when several could
  // match.
  for (const MsgTemplate& templ : tables.templates) {
    if (auto translated = match_template(templ, text)) return std::move(*translated);
  }
  return std::string(text);
}

std::string tr_message(std::string_view text) {
  const LanguageCatalog& language = current_language();
  // The translation runs under the lock too, so two threads never fill the cache at once.
  std::lock_guard lock(cache_lock);
  if (message_cache.filled && message_cache.language_code == language.code && message_cache.text == text) {
    return message_cache.result;
  }
  std::string result = translate_message(language, text);
  message_cache = MessageCache{true, std::string(text), language.code, result};
  return result;
}

// Copies the template in one pass. Inserted values are not scanned again, so braces inside a value
// stay as they are; a name without a pair is left in place with its braces, and of two pairs with
// the same name the first is used.
std::string fill_placeholders(std::string_view templ, const std::vector<Placeholder>& pairs) {
  std::string out;
  out.reserve(templ.size());
  std::size_t i = 0;
  while (i < templ.size()) {
    if (templ[i] == '{') {
      const Placeholder* hit = nullptr;
      for (const Placeholder& pair : pairs) {
        const std::string_view name = pair.first;
        // The size check covers the name and both braces, so the closing brace can be read without
        // running past the end.
        if (templ.size() - i >= name.size() + 2 && templ.compare(i + 1, name.size(), name) == 0 &&
            templ[i + 1 + name.size()] == '}') {
          hit = &pair;
          break;
        }
      }
      if (hit) {
        out += hit->second;
        i += hit->first.size() + 2;
        continue;
      }
    }
    out += templ[i];
    ++i;
  }
  return out;
}

}  // namespace tolvane::ui
