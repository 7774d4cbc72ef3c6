#pragma once
// The contents the store writer child writes: whole ones are told apart from torn or mixed ones
// by their letter and length.

#include <cstddef>
#include <string>

namespace tolvane::native {

inline std::string store_writer_content(char letter, unsigned which) {
  static constexpr std::size_t kLengths[] = {100'000, 200'003, 300'007};
  return std::string(kLengths[which % 3], letter);
}

}  // namespace tolvane::native
