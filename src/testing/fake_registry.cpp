/*
 * Keeps a registry in two maps keyed by root and lower-cased path. One holds each key's values;
 * the other holds the path as first written, from which subkey names are listed with their case. A
 * key opened here shares its value map with the registry, so writes through it show in later
 * opens, while its subkey list is taken at the moment it is opened. A key also exists implicitly
 * when some key below it was made.
 */
#include "testing/fake_registry.h"

#include <algorithm>

#include "platform/text.h"

namespace tovik {

namespace {

// One leading backslash is dropped and the rest lower-cased, so \Software\A and software\a name
// the same key.
std::string KeyName(const std::string& path) {
  return LowerCase(path.starts_with('\\') ? path.substr(1) : path);
}

class FakeKey : public TRegistryKey {
 public:
  // values refers into the registry's map, so a key must not outlive the registry or a DeleteKey
  // of its path.
  FakeKey(std::map<std::string, std::string>& values, StringList subkeys)
      : values_(values), subkeys_(std::move(subkeys)) {}

  bool ValueExists(const std::string& name) const override {
    return values_.contains(LowerCase(name));
  }
  std::string ReadString(const std::string& name) const override {
    const auto value = values_.find(LowerCase(name));
    return value == values_.end() ? std::string() : value->second;
  }
  bool WriteString(const std::string& name, const std::string& value) override {
    values_[LowerCase(name)] = value;
    return true;
  }
  StringList SubkeyNames() const override { return subkeys_; }

 private:
  std::map<std::string, std::string>& values_;
  StringList subkeys_;
};

}  // namespace

std::unique_ptr<TRegistryKey> FakeRegistry::OpenKey(TRegistryRoot root, const std::string& path,
                                                   bool create) {
  if (create) return std::make_unique<FakeKey>(KeyValues(root, path), SubkeyNames(root, path));
  StringList subkeys = SubkeyNames(root, path);
  const auto key = keys_.find({root, KeyName(path)});
  if (key != keys_.end()) return std::make_unique<FakeKey>(key->second, std::move(subkeys));
  // A key with keys below it exists, as in the system's registry.
  if (subkeys.empty()) return nullptr;
  // Opening such an implied key makes it a real, empty key of the registry.
  return std::make_unique<FakeKey>(KeyValues(root, path), std::move(subkeys));
}

// The names below the key, as first set (the map keeps names lower-cased).
StringList FakeRegistry::SubkeyNames(TRegistryRoot root, const std::string& path) const {
  // The backslash ends the prefix, so a key named ab is not taken as lying below a.
  const std::string prefix = KeyName(path) + '\\';
  StringList names;
  for (const auto& [key, original] : original_names_) {
    if (key.first != root || !key.second.starts_with(prefix)) continue;
    // Only the first part below the path is kept: for path software and a key written
    // Software\Vendor\Tool this gives Vendor, listed once however many keys share it.
    const std::string below = original.substr(prefix.size());
    const std::string name = below.substr(0, below.find('\\'));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

bool FakeRegistry::DeleteKey(TRegistryRoot root, const std::string& path) {
  const std::string name = KeyName(path);
  const auto below = [&](const auto& key) {
    // Matches the key itself and every key below it; adding the backslash keeps a sibling such as
    // ab when a is deleted.
    return key.first.first == root &&
           (key.first.second == name || key.first.second.starts_with(name + '\\'));
  };
  std::erase_if(keys_, below);
  std::erase_if(original_names_, below);
  // Reports success even when no such key was there.
  return true;
}

void FakeRegistry::SetValue(TRegistryRoot root, const std::string& path, const std::string& name,
                            const std::string& value) {
  KeyValues(root, path)[LowerCase(name)] = value;
}

void FakeRegistry::AddKey(TRegistryRoot root, const std::string& path) { KeyValues(root, path); }

FakeRegistry::Values& FakeRegistry::KeyValues(TRegistryRoot root, const std::string& path) {
  // emplace keeps an existing entry, so the case of the first write stays when a later write
  // differs only in case.
  original_names_.emplace(std::pair{root, KeyName(path)},
                          path.starts_with('\\') ? path.substr(1) : path);
  // operator[] makes an empty value map for a new key.
  return keys_[{root, KeyName(path)}];
}

}  // namespace tovik
