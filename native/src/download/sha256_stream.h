#pragma once
// SHA-256 over bytes that arrive in pieces, rendered as lower-case hex text.

#include <memory>
#include <string>
#include <string_view>

namespace tolvane::native {

class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(Sha256Stream&&) noexcept;
  Sha256Stream& operator=(Sha256Stream&&) noexcept;

  void update(std::string_view bytes);
  // The digest of everything given so far; the stream then starts over empty.
  std::string finish_hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tolvane::native
