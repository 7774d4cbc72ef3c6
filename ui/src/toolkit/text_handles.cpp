#include "ui/toolkit/text_handles.h"

namespace tolvane::ui {

namespace {

// An area not drawn for this many frames (a closed menu, a page left) lets its handles go.
constexpr std::uint64_t kAreaLifetimeFrames = 300;

}  // namespace

TextHandle& TextHandles::next(const void* area) {
  if (area != last_key_ || last_area_ == nullptr) {
    last_area_ = &areas_[area];
    last_key_ = area;
  }
  Area& kept = *last_area_;
  kept.frame = frame_;
  if (kept.used == kept.handles.size()) kept.handles.emplace_back();
  return kept.handles[kept.used++];
}

void TextHandles::begin_frame() {
  ++frame_;
  for (auto it = areas_.begin(); it != areas_.end();) {
    Area& area = it->second;
    if (area.frame + kAreaLifetimeFrames < frame_) {
      for (const TextHandle& handle : area.handles) retired_layouts_ += handle.layouts();
      it = areas_.erase(it);
      continue;
    }
    // Only an area drawn last frame tells how many turns it takes.
    if (area.frame + 1 == frame_) {
      for (std::size_t i = area.used; i < area.handles.size(); ++i) retired_layouts_ += area.handles[i].layouts();
      area.handles.resize(area.used);
    }
    area.used = 0;
    ++it;
  }
  last_key_ = nullptr;
  last_area_ = nullptr;
}

std::size_t TextHandles::handles() const {
  std::size_t count = 0;
  for (const auto& [key, area] : areas_) count += area.handles.size();
  return count;
}

std::size_t TextHandles::pending() const {
  std::size_t count = 0;
  for (const auto& [key, area] : areas_) {
    for (const TextHandle& handle : area.handles) count += handle.pending() ? 1 : 0;
  }
  return count;
}

std::uint64_t TextHandles::layouts() const {
  std::uint64_t count = retired_layouts_;
  for (const auto& [key, area] : areas_) {
    for (const TextHandle& handle : area.handles) count += handle.layouts();
  }
  return count;
}

}  // namespace tolvane::ui
