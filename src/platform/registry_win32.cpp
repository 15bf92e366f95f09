/*
 * Implements the registry interface with the wide-character Win32 calls. TWin32Registry turns a
 * path into a subkey name and opens or creates a handle. TWin32Key owns that handle and closes it
 * when destroyed. Each read or write converts names and values between UTF-8 and UTF-16 through
 * native::Widen and native::Narrow.
 */
#include <windows.h>

#include "platform/registry.h"
#include "platform/wide_win32.h"

namespace tovik {

namespace {

// kClassesRoot, and any value outside the enum, map to HKEY_CLASSES_ROOT.
HKEY RootHandle(TRegistryRoot root) {
  switch (root) {
    case TRegistryRoot::kLocalMachine:
      return HKEY_LOCAL_MACHINE;
    case TRegistryRoot::kCurrentUser:
      return HKEY_CURRENT_USER;
    case TRegistryRoot::kClassesRoot:
      break;
  }
  return HKEY_CLASSES_ROOT;
}

class TWin32Key : public TRegistryKey {
 public:
  explicit TWin32Key(HKEY key) : key_(key) {}
  ~TWin32Key() override { ::RegCloseKey(key_); }
  // Copying is disabled so that each handle is closed exactly once.
  TWin32Key(const TWin32Key&) = delete;
  TWin32Key& operator=(const TWin32Key&) = delete;

  // With the type and data pointers null, the call only reports whether the value exists.
  bool ValueExists(const std::string& name) const override {
    return ::RegQueryValueExW(key_, native::Widen(name).c_str(), nullptr, nullptr, nullptr,
                              nullptr) == ERROR_SUCCESS;
  }

  std::string ReadString(const std::string& name) const override {
    const std::wstring wide_name = native::Widen(name);
    DWORD type = 0;
    DWORD size = 0;
    // The first query fetches only the type and the size in bytes. A value that is missing or not
    // a string yields empty text.
    if (::RegQueryValueExW(key_, wide_name.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return {};
    }
    // One wide character more than the stored size, so the text ends in a null even if the value
    // was stored without one. For example, 10 bytes give 5 + 1 = 6 characters.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    // The second query receives the buffer's capacity in bytes and returns the bytes actually
    // written.
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key_, wide_name.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS) {
      return {};
    }
    // Cuts at the first null within the returned size. For example, "abc" stored as 8 bytes with
    // its terminator is scanned over 4 characters and kept as 3.
    value.resize(wcsnlen(value.c_str(), size / sizeof(wchar_t)));
    return native::Narrow(value);
  }

  bool WriteString(const std::string& name, const std::string& value) override {
    const std::wstring wide_value = native::Widen(value);
    // The byte count includes the terminating null, so "ab" is written as 3 × 2 = 6 bytes.
    const auto bytes = static_cast<DWORD>((wide_value.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key_, native::Widen(name).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(wide_value.c_str()),
                            bytes) == ERROR_SUCCESS;
  }

  StringList SubkeyNames() const override {
    StringList names;
    wchar_t name[256];  // the longest key name the registry allows, and its end
    // Enumeration stops at the first index that fails, which includes running past the last
    // subkey.
    for (DWORD index = 0;; ++index) {
      // Reset on every round, because the call replaces the capacity with the name's length.
      DWORD length = sizeof name / sizeof name[0];
      if (::RegEnumKeyExW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        return names;
      }
      names.push_back(native::Narrow(std::wstring(name, length)));
    }
  }

 private:
  HKEY key_;
};

class TWin32Registry : public TRegistry {
 public:
  bool Exists() const override { return true; }

  std::unique_ptr<TRegistryKey> OpenKey(TRegistryRoot root, const std::string& path,
                                        bool create) override {
    const std::wstring sub_key = SubKey(path);
    HKEY key = nullptr;
    // Creating asks for read and write access. Opening without create asks for read access only.
    const LONG status = create
                            ? ::RegCreateKeyExW(RootHandle(root), sub_key.c_str(), 0, nullptr, 0,
                                                KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                            : ::RegOpenKeyExW(RootHandle(root), sub_key.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) return nullptr;
    return std::make_unique<TWin32Key>(key);
  }

  bool DeleteKey(TRegistryRoot root, const std::string& path) override {
    // With a subkey named, RegDeleteTree removes that key itself as well.
    const LONG status = ::RegDeleteTreeW(RootHandle(root), SubKey(path).c_str());
    // A missing key counts as deleted.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }

 private:
  // Strips one leading backslash, so "\SOFTWARE\x" becomes "SOFTWARE\x".
  static std::wstring SubKey(const std::string& path) {
    return native::Widen(path.starts_with('\\') ? path.substr(1) : path);
  }
};

}  // namespace

TRegistry& SystemRegistry() {
  static TWin32Registry registry;
  return registry;
}

}  // namespace tovik
