/*
 * Keeps the registry a test installed; CurrentRegistry falls back to the system's while none is
 * set.
 */
#include "platform/registry.h"

namespace tovik {

namespace {
TRegistry* registry_in_force = nullptr;
}  // namespace

TRegistry& CurrentRegistry() {
  return registry_in_force != nullptr ? *registry_in_force : SystemRegistry();
}

void SetRegistryForTesting(TRegistry* registry) { registry_in_force = registry; }

}  // namespace tovik
