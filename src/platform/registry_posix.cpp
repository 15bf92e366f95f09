#include "platform/registry.h"

namespace tovik {

namespace {

class NoRegistry : public Registry {
 public:
  bool Exists() const override { return false; }
  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot, const std::string&, bool) override {
    return nullptr;
  }
  bool DeleteKey(RegistryRoot, const std::string&) override { return true; }
};

}  // namespace

Registry& SystemRegistry() {
  static NoRegistry registry;
  return registry;
}

}  // namespace tovik
