/*
 * Turns catalog text into lookup tables, one entry per line with a context, a source and a
 * translation between tabs. Parser::run cuts the lines, read_entry picks the table by context, and
 * insert stores the pair. A bad line adds a warning and parsing goes on, so one mistake doesn't
 * cost the rest of the catalog. The message templates are sorted at the end, once they are all
 * known.
 */
#include "ui/i18n/catalog_parser.h"

#include <algorithm>
#include <numeric>

#include "base/trim.h"
#include "base/utf8.h"

namespace tolvane::ui {
namespace {

constexpr std::size_t kMaxPluralForms = 6;

// A backslash at the very end has no partner and is kept as it is.
std::string unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      const char next = field[i + 1];
      if (next == '\\' || next == 'n' || next == 't') {
        out += next == '\\' ? '\\' : next == 'n' ? '\n' : '\t';
        ++i;
        continue;
      }
    }
    // Any other backslash stays, with the character after it (handled on the next turn).
    out += field[i];
  }
  return out;
}

// Empty pieces are kept and there is at least one piece, even for empty text. The field count in
// read_entry depends on this, since an empty context is a valid field.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

std::size_t literal_length(const MsgTemplate& templ) {
  return std::accumulate(templ.pieces.begin(), templ.pieces.end(), std::size_t{0},
                         [](std::size_t sum, const std::string& piece) { return sum + piece.size(); });
}

class Parser {
 public:
  ParsedCatalog run(std::string_view text) {
    std::size_t line_number = 0;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      // Counted before blank lines and comments are skipped, so warnings match the numbers an
      // editor shows.
      ++line_number;
      // A CR before the LF is White_Space and goes with the rest of the trailing space.
      line = trim_unicode_whitespace_end(line);
      // Only the end is trimmed, because a leading tab means an empty context. A line that ends in
      // its second tab loses it and is then reported as having 2 fields.
      if (line.empty() || line.front() == '#') continue;
      read_entry(line_number, line);
    }
    // Longest literal text first; equal lengths keep their catalog order.
    std::stable_sort(result_.tables.templates.begin(), result_.tables.templates.end(),
                     [](const MsgTemplate& a, const MsgTemplate& b) { return literal_length(a) > literal_length(b); });
    // Moves the result out, so a Parser is good for one run.
    return std::move(result_);
  }

 private:
  void warn(std::size_t line, std::string_view message) {
    result_.warnings.push_back("i18n catalog: line " + std::to_string(line) + ": " + std::string(message));
  }

  template <typename V>
  void insert(TextTable<V>& table, std::size_t line, std::string_view context, std::string source, V value) {
    // Copied first because source is moved into the table before the warning needs it.
    const std::string key = source;
    // A repeated key takes the new value, so the later line wins and the repeat is reported.
    const bool added = table.insert_or_assign(std::move(source), std::move(value)).second;
    if (!added) warn(line, "duplicate key " + std::string(context) + " " + key);
  }

  void read_entry(std::size_t line, std::string_view text) {
    // Split before unescaping, so a tab written as backslash and t stays inside its field.
    const std::vector<std::string_view> fields = split(text, '\t');
    if (fields.size() != 3) {
      warn(line, "expected 3 tab-separated fields, got " + std::to_string(fields.size()));
      return;
    }
    const std::string context = unescape(fields[0]);
    std::string source = unescape(fields[1]);
    std::string translation = unescape(fields[2]);
    CatalogTables& tables = result_.tables;

    if (context.empty()) {
      insert(tables.plain, line, context, std::move(source), std::move(translation));
    } else if (context == "@id") {
      insert(tables.ids, line, context, std::move(source), std::move(translation));
    } else if (context == "@msg") {
      read_message(line, std::move(source), std::move(translation));
    } else if (context == "@plural") {
      std::vector<std::string> forms;
      // The translation is already unescaped here, so a '|' always separates forms: "file|files"
      // gives two.
      for (std::string_view form : split(translation, '|')) forms.emplace_back(form);
      if (forms.size() > kMaxPluralForms) {
        warn(line, "@plural expects 1 to 6 forms separated by '|', got " + std::to_string(forms.size()));
        return;
      }
      insert(tables.plurals, line, context, std::move(source), std::move(forms));
    } else {
      // The context's table is created on first use. An '@' name not handled above lands here too,
      // as an ordinary context.
      insert(tables.contexts[context], line, context, std::move(source), std::move(translation));
    }
  }

  void read_message(std::size_t line, std::string source, std::string translation) {
    CatalogTables& tables = result_.tables;
    if (source.find('{') != std::string::npos) {
      // A source that can't be split is still stored below as a plain message, so an exact lookup
      // can find it.
      if (auto parts = split_msg_template(source)) {
        // A repeated source replaces its earlier template, so the later line wins here as well.
        std::erase_if(tables.templates,
                      [&](const MsgTemplate& t) { return t.pieces == parts->pieces && t.names == parts->names; });
        // The translation is copied here, as the insert below still needs it.
        tables.templates.push_back(MsgTemplate{std::move(parts->pieces), std::move(parts->names), translation});
      } else {
        warn(line, "@msg template can't be matched: " + source);
      }
    }
    insert(tables.messages, line, "@msg", std::move(source), std::move(translation));
  }

  ParsedCatalog result_;
};

}  // namespace

ParsedCatalog parse_catalog_text(std::string_view text) { return Parser{}.run(text); }

}  // namespace tolvane::ui
