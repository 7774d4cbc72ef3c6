// Rewrites one state file through the store until it is killed, for the tests of writers in
// several processes: store_writer {target} {letter}. Each write is one of the contents that
// store_writer_content gives for the letter, in turn.

#include <cstdio>
#include <filesystem>
#include <string>

#include "../store_writer_content.h"
#include "native/store/store.h"

int main(int argc, char** argv) {
  if (argc != 3 || argv[2][0] == '\0') {
    std::fprintf(stderr, "usage: store_writer {target} {letter}\n");
    return 2;
  }
  const std::filesystem::path target(argv[1]);
  const char letter = argv[2][0];
  for (unsigned round = 0;; ++round) {
    const tolvane::Result<void> written =
        tolvane::native::write_atomic(target, tolvane::native::store_writer_content(letter, round % 3));
    if (!written) {
      std::fprintf(stderr, "%s\n", written.error().c_str());
      return 1;
    }
  }
}
