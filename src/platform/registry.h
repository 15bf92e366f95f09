// The system registry: keys under a root, holding named string values. The
// interface is virtual so that tests can stand in an in-memory registry.
#pragma once

#include <memory>
#include <string>

#include "platform/text.h"

namespace tovik {

enum class TRegistryRoot { kLocalMachine, kCurrentUser, kClassesRoot };

// An open key; destroying it closes it.
class TRegistryKey {
 public:
  virtual ~TRegistryKey() = default;
  virtual bool ValueExists(const std::string& name) const = 0;
  // The value as text; empty when it is absent or not a string.
  virtual std::string ReadString(const std::string& name) const = 0;
  // False when the value could not be written.
  virtual bool WriteString(const std::string& name, const std::string& value) = 0;
  // The names of the keys right below this one, in no particular order.
  virtual StringList SubkeyNames() const = 0;
};

class TRegistry {
 public:
  virtual ~TRegistry() = default;
  // False where the system keeps no registry (POSIX): there every key fails
  // to open, and callers look for their configuration elsewhere.
  virtual bool Exists() const = 0;
  // Opens root\path, path written with backslashes (one leading backslash is
  // allowed). With create, a missing key is made. Null when the key cannot
  // be opened.
  virtual std::unique_ptr<TRegistryKey> OpenKey(TRegistryRoot root, const std::string& path,
                                                bool create) = 0;
  // Deletes root\path with its subkeys and values. True when the key is
  // gone afterwards (also when it never existed).
  virtual bool DeleteKey(TRegistryRoot root, const std::string& path) = 0;
};

// The system's registry: Win32's, or on POSIX one that has no keys.
TRegistry& SystemRegistry();

// The registry in force (the system's unless a test replaced it).
TRegistry& CurrentRegistry();
// Replaces the registry in force; null restores the system's.
void SetRegistryForTesting(TRegistry* registry);

}  // namespace tovik
