/*
 * A registry with no keys, for POSIX: every key fails to open, and deleting reports success
 * because no key can be there.
 */
#include "platform/registry.h"

namespace tovik {

namespace {

class TNoRegistry : public TRegistry {
 public:
  bool Exists() const override { return false; }
  std::unique_ptr<TRegistryKey> OpenKey(TRegistryRoot, const std::string&, bool) override {
    return nullptr;
  }
  bool DeleteKey(TRegistryRoot, const std::string&) override { return true; }
};

}  // namespace

TRegistry& SystemRegistry() {
  static TNoRegistry registry;
  return registry;
}

}  // namespace tovik
