/*
 * Keeps a bounded list of picture identities that lasts from one run to the next. The constructor
 * reads the file once; from then on lookups are answered from memory, and each new identity
 * rewrites the file. A set for lookups and a queue for age hold the same identities, so both must
 * change together, and calls must not overlap.
 */
#include "refused_pictures_file.h"

#include <deque>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "log_targets.h"
#include "native/store/store.h"
#include "platform/log.h"
#include "platform/path_text.h"

namespace tolvane::launcher {

namespace {

constexpr std::string_view kHeading = "tolvane refused pictures ";
// The file holds identities of about 80 bytes; one far larger is not one of ours.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

class RefusedPicturesFile final : public ui::RefusedPictures {
 public:
  RefusedPicturesFile(std::filesystem::path path, std::string_view version, std::size_t limit)
      : path_(std::move(path)), heading_(std::string(kHeading).append(version)), limit_(limit) {
    read();
  }

  bool known(std::string_view identity) override { return known_.contains(std::string(identity)); }

  void remember(std::string_view identity) override {
    // A repeat writes nothing and doesn't renew its age: with a limit of 2, remembering a, b, a, c
    // leaves b and c.
    if (!known_.insert(std::string(identity)).second) return;
    order_.emplace_back(identity);
    while (order_.size() > limit_) {
      known_.erase(order_.front());
      order_.pop_front();
    }
    std::string text = heading_ + "\n";
    // Each identity takes one line, so it must not hold a line break, or it would be read back as
    // two.
    for (const std::string& line : order_) text.append(line).append("\n");
    if (Result<void> written = native::write_atomic(path_, text); !written) {
      platform::log(platform::LogLevel::Warn, log_targets::kProgram,
                    "couldn't keep the refused pictures: " + written.error());
    }
  }

 private:
  void read() {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path_, error);
    if (error || size > kMaxFileBytes) return;
    std::ifstream in(path_, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != heading_) return;
    while (std::getline(in, line)) {
      if (line.empty() || known_.contains(line)) continue;
      known_.insert(line);
      order_.push_back(line);
    }
    // A file written under a larger limit can hold too many. The lines nearest its top are the
    // oldest and go first.
    while (order_.size() > limit_) {
      known_.erase(order_.front());
      order_.pop_front();
    }
  }

  std::filesystem::path path_;
  std::string heading_;
  std::size_t limit_;
  std::set<std::string> known_;
  // Oldest first, which is also the order of the lines in the file.
  std::deque<std::string> order_;
};

}  // namespace

std::filesystem::path refused_pictures_path(const native::UserDirs& dirs) {
  return dirs.cache / "refused-pictures.txt";
}

std::unique_ptr<ui::RefusedPictures> refused_pictures_file(std::filesystem::path path, std::string_view version,
                                                           std::size_t limit) {
  return std::make_unique<RefusedPicturesFile>(std::move(path), version, limit);
}

}  // namespace tolvane::launcher
