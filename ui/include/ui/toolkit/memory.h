#pragma once
// Typed temporary memory by id for the window's widgets and views: any copyable record, kept until
// it is removed or the window goes away. Dear ImGui's own storage holds only ints, floats and
// pointers. Reading an id under another type than it was stored with finds nothing.

#include <any>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace tolvane::ui {

class TypedMemory {
 public:
  // The record stored under `id`; null when there is none or it has another type.
  template <typename T>
  T* get(std::string_view id) {
    const auto found = records_.find(id);
    return found == records_.end() ? nullptr : std::any_cast<T>(&found->second);
  }
  template <typename T>
  const T* get(std::string_view id) const {
    const auto found = records_.find(id);
    return found == records_.end() ? nullptr : std::any_cast<T>(&found->second);
  }

  // Stores `value` under `id`, replacing whatever was there (of any type).
  template <typename T>
  T& insert(std::string_view id, T value) {
    std::any& slot = records_[std::string(id)];
    slot = std::move(value);
    return *std::any_cast<T>(&slot);
  }

  // The record under `id`, first stored as `initial` when there is none of this type.
  template <typename T>
  T& get_or_insert(std::string_view id, T initial = T{}) {
    if (T* existing = get<T>(id)) return *existing;
    return insert(id, std::move(initial));
  }

  bool contains(std::string_view id) const { return records_.find(id) != records_.end(); }
  void remove(std::string_view id) {
    if (const auto found = records_.find(id); found != records_.end()) records_.erase(found);
  }
  void clear() { records_.clear(); }
  std::size_t size() const { return records_.size(); }

 private:
  std::map<std::string, std::any, std::less<>> records_;
};

}  // namespace tolvane::ui
