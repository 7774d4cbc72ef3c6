#pragma once
// The Windows registry: the system one on Windows, a stand-in kept in one file on Linux, and an
// in-memory fixture for tests. Key paths are written as on Windows ("Software\Microsoft\..."),
// names are UTF-8, and key and value names compare without regard to ASCII case, as on Windows.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tolvane::platform {

enum class Hive { CurrentUser, LocalMachine };

// Which registry view a key is opened in. A 64-bit program's default view is the 64-bit one; the
// 32-bit view of HKLM\SOFTWARE is HKLM\SOFTWARE\WOW6432Node.
enum class RegistryView { Default, Bits64, Bits32 };

// The registry's value type numbers. A value may carry any 32-bit number, not only these.
enum class RegistryType : std::uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,
  Dword = 4,  // little-endian
  DwordBigEndian = 5,
  Link = 6,
  MultiString = 7,  // REG_MULTI_SZ
  ResourceList = 8,
  FullResourceDescriptor = 9,
  ResourceRequirementsList = 10,
  Qword = 11,
};

// One value as stored: its type number and its bytes (string types hold UTF-16LE code units).
struct RegistryValue {
  RegistryType type = RegistryType::None;
  std::vector<std::uint8_t> data;

  // A string value of `type` (String, ExpandString) with its terminating NUL.
  static RegistryValue text(std::string_view utf8, RegistryType type = RegistryType::String);
  // A REG_MULTI_SZ value: each item NUL-terminated, then one more NUL.
  static RegistryValue multi_text(const std::vector<std::string>& items);
  static RegistryValue dword(std::uint32_t value);
  static RegistryValue dword_big_endian(std::uint32_t value);
  static RegistryValue qword(std::uint64_t value);
  static RegistryValue binary(std::vector<std::uint8_t> bytes);

  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// Text of a REG_SZ, REG_EXPAND_SZ (not expanded) or REG_MULTI_SZ value as UTF-8, trailing NULs
// removed, the separators of a REG_MULTI_SZ turned into line feeds, unpaired surrogates into
// U+FFFD; nullopt for any other type.
std::optional<std::string> value_text(const RegistryValue& value);
// A REG_DWORD (little-endian) or REG_DWORD_BIG_ENDIAN of exactly 4 bytes.
std::optional<std::uint32_t> value_u32(const RegistryValue& value);
// A REG_QWORD or REG_BINARY of exactly 8 bytes, little-endian.
std::optional<std::uint64_t> value_u64(const RegistryValue& value);

// The names below one key. Names the system lists but that cannot be read (or that are not
// valid UTF-16) are counted in `unreadable` and left out.
struct RegistryNames {
  std::vector<std::string> names;
  std::size_t unreadable = 0;
};

// An open key; closed when destroyed. Safe to use from one thread at a time.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;

  // The value `name` ("" is the key's default value). A missing value is an error.
  virtual Result<RegistryValue> read(std::string_view name) const = 0;
  // Subkey names in the order the registry gives them.
  virtual Result<RegistryNames> subkey_names() const = 0;
  virtual Result<RegistryNames> value_names() const = 0;
  // Writing needs a key from Registry::create_user_key.
  virtual Result<void> write(std::string_view name, const RegistryValue& value) = 0;
  // Deletes the value `name`; a value that is already missing counts as success.
  virtual Result<void> delete_value(std::string_view name) = 0;

  // read() and value_text(); an error when the value is missing or not text.
  Result<std::string> read_text(std::string_view name) const;
  // read() and value_u32(); an error when the value is missing or not a 4-byte DWORD.
  Result<std::uint32_t> read_u32(std::string_view name) const;
  // read() and value_u64(); an error when the value is missing or not an 8-byte QWORD or BINARY.
  Result<std::uint64_t> read_u64(std::string_view name) const;
};

// A registry: opens keys of both hives for reading and keys of HKCU for writing.
// Implementations are safe to use from several threads at once.
class Registry {
 public:
  virtual ~Registry() = default;

  // Opens hive\path read-only in `view`. A missing key is an error.
  virtual Result<std::unique_ptr<RegistryKey>> open_key(Hive hive, std::string_view path,
                                                        RegistryView view = RegistryView::Default) const = 0;
  // Opens HKCU\path for reading and writing, creating it and its missing parents.
  virtual Result<std::unique_ptr<RegistryKey>> create_user_key(std::string_view path) = 0;
};

// The system's registry. On Windows the real one. On Linux the stand-in store kept in
// default_registry_file(): empty until something is written, HKLM read-only (it holds what a
// seeded file holds).
std::unique_ptr<Registry> open_system_registry();

// The stand-in's default file: "Tolvane/registry" in the local application-data folder.
Result<std::filesystem::path> default_registry_file();

// A registry kept in one file, on any system: a missing file is an empty store, a file that cannot
// be read or parsed is an empty store too (one warning line on stderr) and is never overwritten;
// every write replaces the file atomically. HKLM is read-only through this interface.
std::unique_ptr<Registry> open_file_registry(std::filesystem::path file);

}  // namespace tolvane::platform
