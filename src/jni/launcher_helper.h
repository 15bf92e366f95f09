// What java -jar asks of the VM from a jar's manifest before main runs,
// done by the runtime's own launcher helper class, which java itself calls.
#pragma once

#include <string>

namespace tovik {

// Has the helper take the jar as java -jar takes it: the manifest's
// Add-Opens, Add-Exports and Enable-Native-Access applied, its
// Launcher-Agent-Class started, its Main-Class loaded and checked. Creates
// the VM when there is none. False when the helper refused the jar; it has
// said why on standard error. Raises EJvmException when the runtime has no
// such helper.
bool TakeJarAsJavaDoes(const std::string& jar_path);

}  // namespace tovik
