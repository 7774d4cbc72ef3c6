/*
 * Keeps the login item as a desktop entry file in an autostart folder. The entry's text is built
 * and checked first, then written beside the target and renamed over it. A separate helper decides
 * whether the program runs from an AppImage, whose image file has to be started instead of the
 * mounted executable.
 */
#include <fstream>
#include <system_error>

#include "platform/login_item.h"
#include "platform/path_text.h"

namespace tolvane::platform {

namespace fs = std::filesystem;

namespace {

class XdgLoginItem final : public LoginItemStore {
 public:
  explicit XdgLoginItem(fs::path folder) : folder_(std::move(folder)) {}

  bool present() const override {
    std::error_code ec;
    return fs::exists(folder_ / kAutostartFileName, ec);
  }

  Result<void> write(const fs::path& program) override {
    // Done before the folder is created, so a rejected path leaves the disk unchanged.
    Result<std::string> text = desktop_entry_text(program);
    if (!text) return make_error(text.error());
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return make_error(ec.message());
    // Through a sibling, so that a desktop session reading the folder never sees half an entry.
    const fs::path target = folder_ / kAutostartFileName;
    const fs::path temporary = folder_ / (std::string(kAutostartFileName) + ".tmp");
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << *text;
      // Closing flushes the stream's buffer, so a late write failure shows in the check below.
      out.close();
      if (!out) {
        fs::remove(temporary, ec);
        return make_error("couldn't write " + path_text(temporary));
      }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
      // A second error code keeps the rename's message from being overwritten by the clean-up.
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return make_error(ec.message());
    }
    return {};
  }

  // Removing an entry that does not exist succeeds, because fs::remove sets no error for a missing
  // file.
  Result<void> remove() override {
    std::error_code ec;
    fs::remove(folder_ / kAutostartFileName, ec);
    if (ec) return make_error(ec.message());
    return {};
  }

 private:
  fs::path folder_;
};

}  // namespace

Result<std::string> desktop_entry_text(const fs::path& program) {
  const std::string path = path_text(program);
  // The Exec rules of the desktop entry format: inside double quotes a backslash escapes '"', '`',
  // '$' and '\'; '%' is doubled; then the value's own escape turns each '\' into "\\".
  std::string exec = "\"";
  for (const char c : path) {
    // As a signed char, a UTF-8 byte of 0x80 or more would be negative and pass for a control
    // character. Real ones are refused because a newline would end the Exec line.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return make_error("the program's path holds a control character");
    switch (c) {
      case '"':
      case '`':
      case '$':
        exec += "\\\\";  // the Exec escape, itself escaped
        exec += c;
        break;
      case '\\':
        // Four backslashes reach the file for one in the path: the value's escape halves them to
        // two, the Exec escape to one.
        exec += "\\\\\\\\";
        break;
      case '%':
        exec += "%%";
        break;
      default:
        exec += c;
    }
  }
  exec += "\" --hidden";
  return "[Desktop Entry]\nType=Application\nName=Tolvane\nExec=" + exec + "\nX-GNOME-Autostart-enabled=true\n";
}

std::optional<fs::path> appimage_program(const std::optional<std::string>& appimage,
                                         const std::optional<std::string>& mount, const fs::path& executable) {
  if (!appimage || !mount || appimage->empty() || mount->empty()) return std::nullopt;
  const fs::path image(*appimage);
  const fs::path root = fs::path(*mount).lexically_normal();
  if (!image.is_absolute() || !root.is_absolute()) return std::nullopt;
  // With the mount at /tmp/m, /tmp/m/usr/bin/app gives usr/bin/app and is accepted. /usr/bin/app
  // gives a path starting with "..", so variables inherited from another AppImage do not count.
  // The mount itself gives "." and is refused too.
  const fs::path inside = executable.lexically_normal().lexically_relative(root);
  if (inside.empty() || *inside.begin() == ".." || *inside.begin() == ".") return std::nullopt;
  return image;
}

std::unique_ptr<LoginItemStore> xdg_login_item(fs::path autostart_folder) {
  return std::make_unique<XdgLoginItem>(std::move(autostart_folder));
}

}  // namespace tolvane::platform
