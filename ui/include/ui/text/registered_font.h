#pragma once
// A font as the text engine registers it: its bytes, which face of the file, and how it is tuned.
// The same record is shared by the font definitions and by the system-font caches.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace tolvane::ui {

// The bytes of a font file: borrowed (data built into the program, never copied) or owned (a file
// read from disk, shared by every copy of the record).
class FontBytes {
 public:
  FontBytes() = default;
  static FontBytes borrowed(std::span<const std::uint8_t> bytes) {
    FontBytes result;
    result.view_ = bytes;
    return result;
  }
  static FontBytes owned(std::vector<std::uint8_t> bytes) {
    FontBytes result;
    result.owned_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    result.view_ = *result.owned_;
    return result;
  }

  std::span<const std::uint8_t> view() const { return view_; }
  bool is_owned() const { return owned_ != nullptr; }

 private:
  std::span<const std::uint8_t> view_;
  std::shared_ptr<const std::vector<std::uint8_t>> owned_;
};

// How a face is placed: a size factor and a vertical shift, as a fraction of the font size and
// in points (positive moves the glyphs down).
struct FontTweak {
  float scale = 1.0f;
  float y_offset_factor = 0.0f;
  float y_offset = 0.0f;
};

// One variation axis set to a value, e.g. {'w','g','h','t'} = 400.
struct VariationCoordinate {
  std::array<char, 4> tag{};
  float value = 0.0f;
};

struct RegisteredFont {
  FontBytes bytes;
  std::uint32_t face_index = 0;  // face within the file; 0 for a single font
  FontTweak tweak;
  std::vector<VariationCoordinate> variations;  // axes the face lacks are skipped
};

// Shared by reference count; null means "no font".
using SharedRegisteredFont = std::shared_ptr<const RegisteredFont>;

}  // namespace tolvane::ui
