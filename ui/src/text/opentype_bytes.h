/*
 * Bounds-checked readers for big-endian integers and byte ranges, on which the table parsers
 * build; results of slice() are views into the caller's bytes.
 */
#pragma once
// Big-endian fields of font tables, read without ever going past the bytes: none when the field
// does not fit.

#include <cstdint>
#include <optional>
#include <span>

namespace tolvane::ui::opentype {

inline std::optional<std::uint16_t> u16_at(std::span<const std::uint8_t> data, std::size_t offset) {
  // The offset is tested first because the subtraction is unsigned: offset 5 in 4 bytes would wrap
  // to a huge remainder and pass.
  if (offset > data.size() || data.size() - offset < 2) return std::nullopt;
  return static_cast<std::uint16_t>((data[offset] << 8) | data[offset + 1]);
}

inline std::optional<std::int16_t> i16_at(std::span<const std::uint8_t> data, std::size_t offset) {
  const auto value = u16_at(data, offset);
  if (!value) return std::nullopt;
  // The same bits reread as two's complement: 0xFFFE becomes -2.
  return static_cast<std::int16_t>(*value);
}

inline std::optional<std::uint32_t> u32_at(std::span<const std::uint8_t> data, std::size_t offset) {
  if (offset > data.size() || data.size() - offset < 4) return std::nullopt;
  return (std::uint32_t{data[offset]} << 24) | (std::uint32_t{data[offset + 1]} << 16) |
         (std::uint32_t{data[offset + 2]} << 8) | std::uint32_t{data[offset + 3]};
}

inline std::optional<std::span<const std::uint8_t>> slice(std::span<const std::uint8_t> data, std::size_t offset,
                                                          std::size_t length) {
  if (offset > data.size() || data.size() - offset < length) return std::nullopt;
  return data.subspan(offset, length);
}

}  // namespace tolvane::ui::opentype
