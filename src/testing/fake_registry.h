// An in-memory registry for tests. Key paths and value names ignore case, as
// the system's do; a leading backslash on a path is ignored.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/registry.h"

namespace tovik {

class FakeRegistry : public TRegistry {
 public:
  bool Exists() const override { return true; }
  std::unique_ptr<TRegistryKey> OpenKey(TRegistryRoot root, const std::string& path,
                                       bool create) override;
  bool DeleteKey(TRegistryRoot root, const std::string& path) override;

  // Makes the key if needed and sets the value in it.
  void SetValue(TRegistryRoot root, const std::string& path, const std::string& name,
                const std::string& value);
  // Makes the key if needed, with no values.
  void AddKey(TRegistryRoot root, const std::string& path);

 private:
  using Values = std::map<std::string, std::string>;   // by lower-cased name
  using KeyId = std::pair<TRegistryRoot, std::string>;  // the root and the lower-cased path
  Values& KeyValues(TRegistryRoot root, const std::string& path);
  StringList SubkeyNames(TRegistryRoot root, const std::string& path) const;

  std::map<KeyId, Values> keys_;
  std::map<KeyId, std::string> original_names_;  // each key's path as first written
};

}  // namespace tovik
