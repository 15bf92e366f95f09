#include "platform/registry.h"

namespace tovik {

namespace {
Registry* registry_in_force = nullptr;
}  // namespace

Registry& CurrentRegistry() {
  return registry_in_force != nullptr ? *registry_in_force : SystemRegistry();
}

void SetRegistryForTesting(Registry* registry) { registry_in_force = registry; }

}  // namespace tovik
