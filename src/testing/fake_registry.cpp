#include "testing/fake_registry.h"

#include "platform/text.h"

namespace tovik {

namespace {

std::string KeyName(const std::string& path) {
  return LowerCase(path.starts_with('\\') ? path.substr(1) : path);
}

class FakeKey : public RegistryKey {
 public:
  explicit FakeKey(std::map<std::string, std::string>& values) : values_(values) {}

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

 private:
  std::map<std::string, std::string>& values_;
};

}  // namespace

std::unique_ptr<RegistryKey> FakeRegistry::OpenKey(RegistryRoot root, const std::string& path,
                                                   bool create) {
  if (create) return std::make_unique<FakeKey>(KeyValues(root, path));
  const auto key = keys_.find({root, KeyName(path)});
  if (key == keys_.end()) return nullptr;
  return std::make_unique<FakeKey>(key->second);
}

void FakeRegistry::SetValue(RegistryRoot root, const std::string& path, const std::string& name,
                            const std::string& value) {
  KeyValues(root, path)[LowerCase(name)] = value;
}

void FakeRegistry::AddKey(RegistryRoot root, const std::string& path) { KeyValues(root, path); }

FakeRegistry::Values& FakeRegistry::KeyValues(RegistryRoot root, const std::string& path) {
  return keys_[{root, KeyName(path)}];
}

}  // namespace tovik
