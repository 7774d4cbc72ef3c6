// Value encoding and decoding shared by every registry implementation.

#include "platform/registry.h"

#include "platform/known_folders.h"
#include "platform/utf16.h"

namespace tolvane::platform {
namespace {

// Each code unit goes out low byte first, so "A" becomes 41 00. No terminator is added here;
// callers append it.
void append_utf16le(std::vector<std::uint8_t>& out, std::string_view utf8) {
  // Text from this program's own code is UTF-8; anything else is written with replacement
  // characters rather than refused, as a value's bytes are not a name.
  auto wide = utf8_to_utf16(utf8);
  std::u16string replaced;
  if (!wide) {
    // Works byte by byte: ASCII survives, and each other byte becomes its own U+FFFD, so a broken
    // three-byte sequence yields three of them.
    for (unsigned char c : utf8) replaced += c < 0x80 ? static_cast<char16_t>(c) : u'\uFFFD';
    wide = std::move(replaced);
  }
  for (char16_t unit : *wide) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
}

// The terminator is one zero code unit, hence two bytes.
void append_nul(std::vector<std::uint8_t>& out) {
  out.push_back(0);
  out.push_back(0);
}

std::uint64_t little_endian(const std::vector<std::uint8_t>& data) {
  std::uint64_t v = 0;
  // Runs from the last byte to the first, so the last ends up highest: 34 12 gives 0x1234. Callers
  // check for 4 or 8 bytes first; more than 8 would push the top ones out.
  for (std::size_t i = data.size(); i-- > 0;) v = (v << 8) | data[i];
  return v;
}

}  // namespace

// The terminator is part of the stored data, so empty text is two zero bytes, not none.
RegistryValue RegistryValue::text(std::string_view utf8, RegistryType type) {
  RegistryValue v{type, {}};
  append_utf16le(v.data, utf8);
  append_nul(v.data);
  return v;
}

// Each item carries its own terminator and one more closes the list: "a", "b" becomes 61 00 00 00
// 62 00 00 00 00 00. An empty list is just the closing unit.
RegistryValue RegistryValue::multi_text(const std::vector<std::string>& items) {
  RegistryValue v{RegistryType::MultiString, {}};
  for (const auto& item : items) {
    append_utf16le(v.data, item);
    append_nul(v.data);
  }
  append_nul(v.data);
  return v;
}

// Lowest byte first whatever the machine's own order: 0x12345678 is stored as 78 56 34 12.
RegistryValue RegistryValue::dword(std::uint32_t value) {
  return {RegistryType::Dword,
          {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
           static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}

// The same number with its highest byte first: 0x12345678 is stored as 12 34 56 78.
RegistryValue RegistryValue::dword_big_endian(std::uint32_t value) {
  return {RegistryType::DwordBigEndian,
          {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
           static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}};
}

RegistryValue RegistryValue::qword(std::uint64_t value) {
  RegistryValue v{RegistryType::Qword, {}};
  for (int i = 0; i < 8; ++i) v.data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return v;
}

RegistryValue RegistryValue::binary(std::vector<std::uint8_t> bytes) {
  return {RegistryType::Binary, std::move(bytes)};
}

// Gives nothing for types that don't hold text. Zero units at the end are dropped, however many;
// those inside a plain string stay in the result.
std::optional<std::string> value_text(const RegistryValue& value) {
  if (value.type != RegistryType::String && value.type != RegistryType::ExpandString &&
      value.type != RegistryType::MultiString) {
    return std::nullopt;
  }
  // An odd last byte is half a code unit; the system drops it too.
  std::u16string units;
  units.reserve(value.data.size() / 2);
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
    units += static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
  }
  while (!units.empty() && units.back() == u'\0') units.pop_back();
  // Trimming comes first, so only separators between items are left to turn into line feeds: "a",
  // "b" reads as a, line feed, b, with no line feed at the end.
  if (value.type == RegistryType::MultiString) {
    for (auto& unit : units) {
      if (unit == u'\0') unit = u'\n';
    }
  }
  return utf16_to_utf8(units);
}

// The size must be exactly four bytes, and the type decides the byte order. Unlike value_u64, raw
// binary data is refused.
std::optional<std::uint32_t> value_u32(const RegistryValue& value) {
  if (value.data.size() != 4) return std::nullopt;
  const auto& d = value.data;
  if (value.type == RegistryType::Dword) return static_cast<std::uint32_t>(little_endian(d));
  if (value.type == RegistryType::DwordBigEndian) {
    return (std::uint32_t{d[0]} << 24) | (std::uint32_t{d[1]} << 16) | (std::uint32_t{d[2]} << 8) | d[3];
  }
  return std::nullopt;
}

std::optional<std::uint64_t> value_u64(const RegistryValue& value) {
  if (value.data.size() != 8) return std::nullopt;
  // Eight raw bytes are read as a number too, lowest byte first.
  if (value.type != RegistryType::Qword && value.type != RegistryType::Binary) return std::nullopt;
  return little_endian(value.data);
}

// Two failures stay apart for the caller: the error from read is passed on, while a value that was
// read but has another type gets its own message.
Result<std::string> RegistryKey::read_text(std::string_view name) const {
  auto value = read(name);
  if (!value) return make_error(value.error());
  auto text = value_text(*value);
  if (!text) return make_error("the value isn't text");
  return std::move(*text);
}

Result<std::uint32_t> RegistryKey::read_u32(std::string_view name) const {
  auto value = read(name);
  if (!value) return make_error(value.error());
  auto number = value_u32(*value);
  if (!number) return make_error("the value isn't a 32-bit number");
  return *number;
}

Result<std::uint64_t> RegistryKey::read_u64(std::string_view name) const {
  auto value = read(name);
  if (!value) return make_error(value.error());
  auto number = value_u64(*value);
  if (!number) return make_error("the value isn't a 64-bit number");
  return *number;
}

// Only builds the path; neither the folder nor the file is created or checked here.
Result<std::filesystem::path> default_registry_file() {
  auto base = local_app_data_folder();
  if (!base) return make_error(base.error());
  return *base / "Tolvane" / "registry";
}

}  // namespace tolvane::platform
