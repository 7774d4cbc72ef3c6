// The Linux stand-in for the registry: the whole tree kept in one text file.
//
// Format, one record per line, each line ending in a line feed:
//   tolvane-registry 1
//   key <hive> <name>...          a key: HKCU or HKLM, then its path, one name per field
//   value <name> <type> <data>    a value of the key above: type number in decimal, data in
//                                 lower-case hex ("-" when empty); "@" is the default value's name
// Names are UTF-8 with every byte outside "!".."~" and the bytes "%" and "@" written as %XX.
// Fields are separated by one space. Anything else makes the whole file unreadable.

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/path_text.h"
#include "platform/utf16.h"
#include "registry_tree.h"
#include "system_error.h"

namespace tolvane::platform {
namespace fs = std::filesystem;
namespace {

// Written as the first line and compared whole on reading, so changing it makes files already
// written unreadable.
constexpr std::string_view kHeader = "tolvane-registry 1";

// One lock for every file-kept registry in the process: two Registry objects on the same file
// must not interleave their read-change-write turns.
std::mutex& file_mutex() {
  // Not recursive: with_tree holds it while `change` runs, so a callback that used a file-kept
  // registry again would lock up.
  static std::mutex mutex;
  return mutex;
}

// Used by both writer and reader, which must agree. A space would split a field, "%" starts an
// escape and "@" alone stands for the empty name.
bool needs_escape(unsigned char c) { return c <= 0x20 || c >= 0x7F || c == '%' || c == '@'; }

// "My Key" becomes "My%20Key". A name that really is "@" becomes "%40", so it can't be mistaken
// for the empty one.
std::string escape_name(std::string_view name) {
  if (name.empty()) return "@";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (needs_escape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Accepts letters of one case only, upper for names and lower for data, and returns -1 for
// everything else.
int hex_digit(char c, bool upper) {
  if (c >= '0' && c <= '9') return c - '0';
  if (upper && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (!upper && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The reverse of escape_name, refusing whatever that function would not have written.
// `allow_empty` is set for value names only, as a key's name can't be empty.
std::optional<std::string> unescape_name(std::string_view field, bool allow_empty) {
  if (field == "@") return allow_empty ? std::optional<std::string>("") : std::nullopt;
  if (field.empty()) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    if (c == '%') {
      // Both digits must be there: in "a%4" the "%" is at 1 and the size is 3, so 1 + 2 >= 3 fails
      // it.
      if (i + 2 >= field.size()) return std::nullopt;
      const int hi = hex_digit(field[i + 1], true);
      const int lo = hex_digit(field[i + 2], true);
      if (hi < 0 || lo < 0) return std::nullopt;
      const auto byte = static_cast<unsigned char>(hi * 16 + lo);
      // "%41" is refused, for example, because "A" is written plainly.
      if (!needs_escape(byte)) return std::nullopt;  // one spelling per name
      out += static_cast<char>(byte);
      // Skips the two digits; the loop's own step passes the "%".
      i += 2;
    } else if (needs_escape(c)) {
      return std::nullopt;
    } else {
      out += static_cast<char>(c);
    }
  }
  // Checked after decoding, since escapes can spell out bytes that don't form UTF-8.
  if (!utf8_to_utf16(out)) return std::nullopt;
  return out;
}

// Returns at least one field, so callers may look at the first without a check. Two spaces in a
// row give an empty field between them, which the field parsers refuse. The views point into the
// caller's text.
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(' ', start);
    fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

// A number has one spelling: "0" is fine, "01" is not. Ten digits are enough for 4294967295 and
// can't overflow the 64-bit sum, so the range check at the end is reliable.
std::optional<std::uint32_t> parse_type(std::string_view field) {
  if (field.empty() || field.size() > 10 || (field.size() > 1 && field[0] == '0')) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

// "0aff" gives the bytes 0A FF. No data must be spelled "-"; an empty field is an error.
std::optional<std::vector<std::uint8_t>> parse_data(std::string_view field) {
  std::vector<std::uint8_t> data;
  if (field == "-") return data;
  if (field.empty() || field.size() % 2 != 0) return std::nullopt;
  for (std::size_t i = 0; i < field.size(); i += 2) {
    const int hi = hex_digit(field[i], false);
    const int lo = hex_digit(field[i + 1], false);
    if (hi < 0 || lo < 0) return std::nullopt;
    data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return data;
}

// Goes line by line with `current` as the only state between them: a key line sets it, and value
// lines add to it. The first fault ends the reading and no partial tree is returned.
Result<RegistryTree> parse(std::string_view text) {
  RegistryTree tree;
  auto fail = [](std::size_t line_number, std::string what) -> Result<RegistryTree> {
    return make_error("line " + std::to_string(line_number) + ": " + what);
  };
  if (text.empty() || text.back() != '\n') return make_error("the file doesn't end with a line break");
  // Without this the loop would see an empty line after the last record and refuse it as unknown.
  text.remove_suffix(1);
  std::set<std::pair<int, std::string>> declared;
  RegistryNode* current = nullptr;
  std::size_t line_number = 0;
  std::size_t start = 0;
  // `<=` lets an empty text still go through once and fail on the header. After the last line
  // `start` is size + 1, which ends the loop.
  while (start <= text.size()) {
    // The last line has no line feed left, so the failed search is cut back to the end of the
    // text.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (line_number == 1) {
      if (line != kHeader) return fail(line_number, "not a registry file");
      continue;
    }
    const auto fields = split_fields(line);
    if (fields[0] == "key" && fields.size() >= 2) {
      if (fields[1] != "HKCU" && fields[1] != "HKLM") return fail(line_number, "unknown hive");
      const Hive hive = fields[1] == "HKCU" ? Hive::CurrentUser : Hive::LocalMachine;
      std::vector<std::string> components;
      std::string folded_path;
      for (std::size_t i = 2; i < fields.size(); ++i) {
        auto name = unescape_name(fields[i], false);
        if (!name) return fail(line_number, "malformed key name");
        // Folded, so that two key lines differing only in ASCII case count as the same key.
        folded_path += fold_name(*name) + '\\';
        components.push_back(std::move(*name));
      }
      // Asking the tree would not do: a deeper key listed earlier has already created its parents
      // there, though their own lines are still to come.
      if (!declared.emplace(static_cast<int>(hive), folded_path).second) return fail(line_number, "key given twice");
      // The pointer stays good while more keys are added, as each child node is allocated on its
      // own and the roots sit in `tree`.
      current = &make_node(tree.root(hive), components);
    } else if (fields[0] == "value" && fields.size() == 4) {
      if (current == nullptr) return fail(line_number, "value outside a key");
      auto name = unescape_name(fields[1], true);
      auto type = parse_type(fields[2]);
      auto data = parse_data(fields[3]);
      if (!name || !type || !data) return fail(line_number, "malformed value");
      // The lookup ignores ASCII case, so "Name" and "name" under one key are a duplicate.
      if (current->find_value(*name) != nullptr) return fail(line_number, "value given twice");
      // The type number is taken as it stands, so types without a name here survive being read and
      // written again.
      current->values.emplace_back(std::move(*name), RegistryValue{static_cast<RegistryType>(*type), std::move(*data)});
    } else {
      return fail(line_number, "unknown record");
    }
  }
  return tree;
}

// Writes the key line before its values, because parse gives values to the key last named, then
// goes down into the children. `path` is shared by the whole walk and is back to its old contents
// on return. The count of unreadable subkeys isn't written.
void format_node(std::string& out, const char* hive, const RegistryNode& node, std::vector<std::string>& path) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "key ";
  out += hive;
  for (const auto& name : path) out += ' ' + escape_name(name);
  out += '\n';
  for (const auto& [name, value] : node.values) {
    out += "value " + escape_name(name) + ' ' + std::to_string(static_cast<std::uint32_t>(value.type)) + ' ';
    // parse_data refuses an empty field, so empty data needs a mark.
    if (value.data.empty()) out += '-';
    for (std::uint8_t b : value.data) {
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
    out += '\n';
  }
  for (const auto& [folded, child] : node.children) {
    path.push_back(child->name);
    format_node(out, hive, *child, path);
    path.pop_back();
  }
}

// A registry kept in `file_`, read afresh for every operation so that it sees changes made by
// others, e.g. a test or the user editing the file.
class FileStore final : public TreeStore {
 public:
  FileStore(fs::path file, std::optional<std::string> unavailable)
      : file_(std::move(file)), unavailable_(std::move(unavailable)) {}

  // One turn is read, change, write, all under the lock. When the file can't be read, a read gets
  // an empty tree, but a write fails before `change` runs, so a damaged file is never replaced by
  // a nearly empty one.
  Result<void> with_tree(bool write, const std::function<Result<void>(RegistryTree&)>& change) override {
    std::lock_guard lock(file_mutex());
    // Comes before any use of `file_`, which is an empty path in this case.
    if (unavailable_) {
      if (write) return make_error(*unavailable_);
      RegistryTree empty;
      return change(empty);
    }
    auto tree = read_registry_file(file_);
    if (!tree) {
      warn_once(tree.error());
      if (write) {
        return make_error("the registry file " + path_text(file_) + " is unreadable (" + tree.error() +
                          "); it is left as it is");
      }
      RegistryTree empty;
      return change(empty);
    }
    auto changed = change(*tree);
    // A failed change is dropped with its tree, leaving the file untouched. So is anything a
    // callback alters during a read.
    if (!changed || !write) return changed;
    return write_registry_file(file_, *tree);
  }

 private:
  void warn_once(const std::string& why) {
    // Shared by all stores: one warning per path for the life of the process, though every
    // operation tries the file again.
    static std::set<fs::path> warned;  // guarded by file_mutex()
    if (warned.insert(file_).second) {
      std::cerr << "tolvane: warning: the registry file " << path_text(file_) << " is unreadable (" << why
                << "); using an empty registry\n";
    }
  }

  fs::path file_;
  std::optional<std::string> unavailable_;
};

}  // namespace

Result<RegistryTree> read_registry_file(const fs::path& file) {
  std::error_code ec;
  // A missing file is an empty registry. The link itself is examined, so one that points nowhere
  // isn't taken for a missing file; opening it fails below instead.
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return RegistryTree{};
  std::ifstream in(file, std::ios::binary);
  if (!in) return make_error("couldn't open it (" + last_system_error_text() + ")");
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return make_error("couldn't read it (" + last_system_error_text() + ")");
  return parse(content.str());
}

// The old file stays in place until the final rename, so a failure in any earlier step leaves its
// contents as they were.
Result<void> write_registry_file(const fs::path& file, const RegistryTree& tree) {
  std::string text(kHeader);
  text += '\n';
  std::vector<std::string> path;
  // Both hives get a key line even when empty; `path` is empty again after the first.
  format_node(text, "HKCU", tree.user, path);
  format_node(text, "HKLM", tree.machine, path);

  const fs::path parent = file.parent_path();
  if (parent.empty()) return make_error("no parent folder");
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return make_error("couldn't create " + path_text(parent) + " (" + ec.message() + ")");
  fs::path temporary = file;
  // "registry" becomes "registry.tmp" in the same folder, which keeps the rename within one file
  // system.
  temporary.replace_extension("tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed by hand because buffered bytes may fail only when flushed; the check below then
    // catches it before the good file is replaced.
    if (out) out.close();
    if (!out) return make_error("couldn't write " + path_text(temporary) + " (" + last_system_error_text() + ")");
  }
  fs::rename(temporary, file, ec);
  if (ec) return make_error("couldn't replace " + path_text(file) + " (" + ec.message() + ")");
  return {};
}

std::unique_ptr<Registry> open_file_registry(fs::path file) {
  return make_tree_registry(std::make_shared<FileStore>(std::move(file), std::nullopt));
}

std::unique_ptr<Registry> open_unavailable_registry(std::string why) {
  return make_tree_registry(std::make_shared<FileStore>(fs::path(), std::move(why)));
}

}  // namespace tolvane::platform
