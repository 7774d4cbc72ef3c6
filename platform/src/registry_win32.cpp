/*
 * Reads and writes the Windows registry through its wide-character functions. Names and paths
 * arrive as UTF-8 and are widened before each call; listed names are turned back. Win32Registry
 * holds no state and hands out Win32Key objects, each owning one open handle that the later calls
 * use. A failed call becomes an error with the system's text, while a listing counts single names
 * it can't get and carries on.
 */
#include <windows.h>

#include <vector>

#include "platform/registry.h"
#include "system_error.h"
#include "win32_text.h"

namespace tolvane::platform {
namespace {

// Registry functions return their error code directly, so the status is passed in instead of being
// fetched from the thread's last error.
Error system_error(LSTATUS status) { return make_error(system_error_text(static_cast<unsigned long>(status))); }

// Names as the system holds them; a name that is not valid UTF-16 counts as unreadable.
std::optional<std::string> strict_name(const wchar_t* name, DWORD length) {
  return utf16_to_utf8_strict(std::u16string_view(reinterpret_cast<const char16_t*>(name), length));
}

// Takes over an open handle and closes it when destroyed. Copying is disabled because two copies
// would close the same handle twice.
class Win32Key final : public RegistryKey {
 public:
  explicit Win32Key(HKEY key) : key_(key) {}
  ~Win32Key() override { RegCloseKey(key_); }
  Win32Key(const Win32Key&) = delete;
  Win32Key& operator=(const Win32Key&) = delete;

  Result<RegistryValue> read(std::string_view name) const override {
    auto wide = widen(name);
    if (!wide) return make_error("the value name isn't valid UTF-8");
    // A first guess that lets small values be read in one call, without asking for the size
    // beforehand.
    std::vector<std::uint8_t> data(2048);
    for (;;) {
      DWORD type = 0;
      // Goes in as the room available and comes back as the bytes used or needed, so it is set
      // again on each turn.
      DWORD size = static_cast<DWORD>(data.size());
      const LSTATUS status = RegQueryValueExW(key_, wide->c_str(), nullptr, &type, data.data(), &size);
      // Growth is at least double: from 2048, a reported 3000 gives 4096 and a reported 9000 gives
      // 9000.
      if (status == ERROR_MORE_DATA) {
        // The value may grow between two calls; ask again with what the system reported.
        data.resize(std::max<std::size_t>(size, data.size() * 2));
        continue;
      }
      if (status != ERROR_SUCCESS) return system_error(status);
      // Cuts the buffer down to the bytes the value really has; callers such as value_u32 depend
      // on the exact size.
      data.resize(size);
      return RegistryValue{static_cast<RegistryType>(type), std::move(data)};
    }
  }

  Result<RegistryNames> subkey_names() const override { return enumerate(true); }
  Result<RegistryNames> value_names() const override { return enumerate(false); }

  Result<void> write(std::string_view name, const RegistryValue& value) override {
    auto wide = widen(name);
    if (!wide) return make_error("the value name isn't valid UTF-8");
    // The bytes go out as they are. For text the size must include the terminator, which
    // RegistryValue::text has already put into the data.
    const LSTATUS status =
        RegSetValueExW(key_, wide->c_str(), 0, static_cast<DWORD>(value.type),
                       value.data.empty() ? nullptr : value.data.data(), static_cast<DWORD>(value.data.size()));
    if (status != ERROR_SUCCESS) return system_error(status);
    return {};
  }

  Result<void> delete_value(std::string_view name) override {
    auto wide = widen(name);
    if (!wide) return make_error("the value name isn't valid UTF-8");
    const LSTATUS status = RegDeleteValueW(key_, wide->c_str());
    // A value that is already gone counts as deleted, as with the tree-kept keys.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return system_error(status);
    return {};
  }

 private:
  // Lists subkey or value names by index. A name that cannot be had is counted as unreadable
  // and the listing goes on with the next index.
  Result<RegistryNames> enumerate(bool subkeys) const {
    // `longest` is in characters and leaves out the terminator.
    DWORD count = 0;
    DWORD longest = 0;
    LSTATUS status = subkeys ? RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr)
                             : RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                                                &longest, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return system_error(status);
    // Key names have at most 255 characters, value names at most 16,383.
    const DWORD most = subkeys ? 256 : 16384;
    // One more for the terminator. The minimum of 256 already holds the longest key name, so only
    // value names can need the larger size.
    std::vector<wchar_t> buffer(std::max<DWORD>(longest + 1, 256));
    RegistryNames names;
    for (DWORD index = 0; index < count; ++index) {
      DWORD length = 0;
      for (;;) {
        // Like the size in read, this goes in as room and comes back as the name's length, so each
        // attempt must set it again.
        length = static_cast<DWORD>(buffer.size());
        status = subkeys ? RegEnumKeyExW(key_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr)
                         : RegEnumValueW(key_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        // A name that grew since the count was taken: once more with the largest buffer.
        if (status != ERROR_MORE_DATA || buffer.size() >= most) break;
        // Happens at most once per name: with the buffer at `most`, the check above leaves the
        // loop and a name that still doesn't fit is counted as unreadable.
        buffer.resize(most);
      }
      if (status == ERROR_NO_MORE_ITEMS) break;  // removed meanwhile
      auto name = status == ERROR_SUCCESS ? strict_name(buffer.data(), length) : std::nullopt;
      if (name) {
        names.names.push_back(std::move(*name));
      } else {
        ++names.unreadable;
      }
    }
    return names;
  }

  HKEY key_;
};

// Default adds no flag, which leaves the choice to the system: a 32-bit process gets the 32-bit
// view, a 64-bit one the 64-bit view.
REGSAM view_flag(RegistryView view) {
  switch (view) {
    case RegistryView::Bits64:
      return KEY_WOW64_64KEY;
    case RegistryView::Bits32:
      return KEY_WOW64_32KEY;
    case RegistryView::Default:
      break;
  }
  return 0;
}

class Win32Registry final : public Registry {
 public:
  Result<std::unique_ptr<RegistryKey>> open_key(Hive hive, std::string_view path, RegistryView view) const override {
    auto wide = widen(path);
    if (!wide) return make_error("the key path isn't valid UTF-8");
    HKEY root = hive == Hive::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    HKEY key = nullptr;
    // Opened with read access only, so the system refuses a write or delete through this key.
    const LSTATUS status = RegOpenKeyExW(root, wide->c_str(), 0, KEY_READ | view_flag(view), &key);
    if (status != ERROR_SUCCESS) return system_error(status);
    return std::unique_ptr<RegistryKey>(std::make_unique<Win32Key>(key));
  }

  // Opens the key if it exists and otherwise creates it with any missing parents. It is kept
  // across restarts and can be both read and written.
  Result<std::unique_ptr<RegistryKey>> create_user_key(std::string_view path) override {
    auto wide = widen(path);
    if (!wide) return make_error("the key path isn't valid UTF-8");
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, wide->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return system_error(status);
    return std::unique_ptr<RegistryKey>(std::make_unique<Win32Key>(key));
  }
};

}  // namespace

std::unique_ptr<Registry> open_system_registry() { return std::make_unique<Win32Registry>(); }

}  // namespace tolvane::platform
