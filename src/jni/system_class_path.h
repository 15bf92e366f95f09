// The system class loader's search, extended once the VM runs.
#pragma once

#include <string>

#include "platform/text.h"

namespace tovik {

// Adds the entries to the search of the system class loader, after those it
// was started with, as the jars an agent appends are added, and sets
// java.class.path to class_path. Raises EJvmException when the system class
// loader is not the runtime's own, which takes no entries once started.
void AppendToSystemClassPath(const StringList& entries, const std::string& class_path);

}  // namespace tovik
