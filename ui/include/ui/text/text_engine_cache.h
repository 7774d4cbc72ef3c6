#pragma once
// The text engine's memory of laid-out texts: a bounded cache keyed by text, style, width and
// paragraph direction, whose entries leave when unused for a number of frames or, past the
// capacity, least recently used first. A hit allocates nothing.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tolvane::ui {

// The paragraph direction a text was laid out in; shaped blocks have none.
enum class TextDirection : std::uint8_t { None = 0, LeftToRight = 1, RightToLeft = 2 };

// What a laid-out text depends on. Sizes compare by their bits, so that every value (also a NaN)
// finds its own entry again.
struct TextLayoutKey {
  std::string_view text;
  std::string_view family;
  float size = 0.0f;
  float letter_spacing = 0.0f;
  float wrap_width = std::numeric_limits<float>::infinity();  // infinite: never wrapped
  TextDirection direction = TextDirection::None;

  friend bool operator==(const TextLayoutKey& a, const TextLayoutKey& b) {
    return a.text == b.text && a.family == b.family &&
           std::bit_cast<std::uint32_t>(a.size) == std::bit_cast<std::uint32_t>(b.size) &&
           std::bit_cast<std::uint32_t>(a.letter_spacing) == std::bit_cast<std::uint32_t>(b.letter_spacing) &&
           std::bit_cast<std::uint32_t>(a.wrap_width) == std::bit_cast<std::uint32_t>(b.wrap_width) &&
           a.direction == b.direction;
  }
};

struct TextLayoutKeyHash {
  std::size_t operator()(const TextLayoutKey& key) const {
    std::size_t hash = std::hash<std::string_view>{}(key.text);
    const auto mix = [&hash](std::size_t part) { hash ^= part + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2); };
    mix(std::hash<std::string_view>{}(key.family));
    mix(std::bit_cast<std::uint32_t>(key.size));
    mix(std::bit_cast<std::uint32_t>(key.letter_spacing));
    mix(std::bit_cast<std::uint32_t>(key.wrap_width));
    mix(static_cast<std::size_t>(key.direction));
    return hash;
  }
};

template <typename Value>
class TextLayoutCache {
 public:
  // At most `capacity` entries (at least one); an entry not asked for in `max_age_frames` frames
  // leaves at the start of a frame.
  TextLayoutCache(std::size_t capacity, std::uint64_t max_age_frames)
      : capacity_(capacity > 0 ? capacity : 1), max_age_frames_(max_age_frames) {}
  TextLayoutCache(const TextLayoutCache&) = delete;
  TextLayoutCache& operator=(const TextLayoutCache&) = delete;

  // The value stored for `key`, now used in this frame; null when there is none.
  const Value* find(const TextLayoutKey& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, found->second);
    found->second->used = frame_;
    return &found->second->value;
  }

  // Stores `value` for `key` in place of any value there, used in this frame; past the capacity
  // the least recently used entries leave. The reference lasts until the entry leaves.
  const Value& insert(const TextLayoutKey& key, Value value) {
    if (const auto found = index_.find(key); found != index_.end()) {
      found->second->value = std::move(value);
      found->second->used = frame_;
      entries_.splice(entries_.begin(), entries_, found->second);
      return entries_.front().value;
    }
    entries_.emplace_front(key, std::move(value), frame_);
    index_.emplace(entries_.front().key(), entries_.begin());
    while (entries_.size() > capacity_) erase_oldest();
    return entries_.front().value;
  }

  // Starts the next frame, dropping the entries that have gone unused too long.
  void begin_frame() {
    ++frame_;
    while (!entries_.empty() && entries_.back().used + max_age_frames_ < frame_) erase_oldest();
  }

  void clear() {
    index_.clear();
    entries_.clear();
  }

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Entry(const TextLayoutKey& key, Value stored, std::uint64_t frame)
        : text(key.text),
          family(key.family),
          size(key.size),
          letter_spacing(key.letter_spacing),
          wrap_width(key.wrap_width),
          direction(key.direction),
          value(std::move(stored)),
          used(frame) {}
    // The key over this entry's own copies of the texts.
    TextLayoutKey key() const { return {text, family, size, letter_spacing, wrap_width, direction}; }

    std::string text;
    std::string family;
    float size;
    float letter_spacing;
    float wrap_width;
    TextDirection direction;
    Value value;
    std::uint64_t used;  // the frame it was last asked for in
  };

  void erase_oldest() {
    index_.erase(entries_.back().key());
    entries_.pop_back();
  }

  std::size_t capacity_;
  std::uint64_t max_age_frames_;
  std::uint64_t frame_ = 0;
  std::list<Entry> entries_;  // most recently used first; list nodes never move
  // Keys view the texts of their own entry.
  std::unordered_map<TextLayoutKey, typename std::list<Entry>::iterator, TextLayoutKeyHash> index_;
};

}  // namespace tolvane::ui
