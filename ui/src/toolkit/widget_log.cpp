/*
 * Keeps a flat list of the widgets shown, in the order they were added, with containers marked by
 * index. A stack of open containers gives each new record its parent, so containers must close in
 * the reverse order of opening. The lookups scan from the front and return the first match or
 * null; their pointers hold only until the list changes.
 */
#include "ui/toolkit/widget_log.h"

#include <algorithm>

namespace tolvane::ui {

WidgetRecord label_record(std::string_view text, std::string_view tone, bool enabled) {
  WidgetRecord record;
  record.id = std::string(text);
  record.text = std::string(text);
  record.label = std::string(text);
  record.role = WidgetRole::Label;
  record.enabled = enabled;
  record.tone = std::string(tone);
  return record;
}

void WidgetLog::add(WidgetRecord record) {
  // Indices stay right when the vector grows, where pointers would not; -1 means no container.
  record.container = open_.empty() ? -1 : static_cast<int>(open_.back());
  records_.push_back(std::move(record));
}

std::size_t WidgetLog::open_container(WidgetRecord record) {
  add(std::move(record));
  // Pushed after the add, so that the container's own parent is the one around it.
  open_.push_back(records_.size() - 1);
  return records_.size() - 1;
}

void WidgetLog::close_container(std::optional<Rect> rect) {
  if (open_.empty()) return;
  const std::size_t at = open_.back();
  open_.pop_back();
  if (rect) {
    records_[at].rect = *rect;
    return;
  }
  // What the container holds, its nested containers included, lies after it.
  bool any = false;
  Rect span;
  for (std::size_t i = at + 1; i < records_.size(); ++i) {
    const Rect& r = records_[i].rect;
    // Records without any extent would stretch the span towards their position, so they don't
    // count.
    if (r.width() <= 0 && r.height() <= 0) continue;
    span = any ? Rect{std::min(span.left, r.left), std::min(span.top, r.top), std::max(span.right, r.right),
                      std::max(span.bottom, r.bottom)}
               : r;
    any = true;
  }
  if (any) records_[at].rect = span;
}

void WidgetLog::order_last_for_reading(std::size_t count, bool rtl) {
  if (count < 2 || count > records_.size()) return;
  const auto first = records_.end() - static_cast<std::ptrdiff_t>(count);
  // Only controls side by side: a container among them has records that point at its place.
  const int container = first->container;
  const bool siblings =
      std::all_of(first, records_.end(), [&](const WidgetRecord& r) { return r.container == container; });
  const std::size_t from = records_.size() - count;
  // The stack holds positions in the list, and sorting would leave an open container's position
  // pointing at another record.
  const bool open = std::any_of(open_.begin(), open_.end(), [&](std::size_t at) { return at >= from; });
  if (!siblings || open) return;
  // Reading starts at the left edge, or at the right edge from right to left. Controls with equal
  // edges keep the order they were added in.
  std::stable_sort(first, records_.end(), [rtl](const WidgetRecord& a, const WidgetRecord& b) {
    return rtl ? a.rect.right > b.rect.right : a.rect.left < b.rect.left;
  });
}

const WidgetRecord* WidgetLog::find(std::string_view id) const {
  const auto found = std::find_if(records_.begin(), records_.end(), [&](const WidgetRecord& r) { return r.id == id; });
  return found == records_.end() ? nullptr : &*found;
}

const WidgetRecord* WidgetLog::find_label(std::string_view label) const {
  const auto found =
      std::find_if(records_.begin(), records_.end(), [&](const WidgetRecord& r) { return r.label == label; });
  return found == records_.end() ? nullptr : &*found;
}

const WidgetRecord* WidgetLog::find_uid(std::uint64_t uid) const {
  const auto found =
      std::find_if(records_.begin(), records_.end(), [&](const WidgetRecord& r) { return r.uid == uid; });
  return found == records_.end() ? nullptr : &*found;
}

const WidgetRecord* WidgetLog::focused() const {
  const auto found = std::find_if(records_.begin(), records_.end(), [](const WidgetRecord& r) { return r.focused; });
  return found == records_.end() ? nullptr : &*found;
}

}  // namespace tolvane::ui
