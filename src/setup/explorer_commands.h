// The Explorer commands setup registers under HKEY_CLASSES_ROOT: the ".class"
// file type, one launch command per installed kind of runtime, the default
// and open commands, and the folder command that recompiles Java sources.
#pragma once

#include <memory>
#include <string>

#include "platform/registry.h"
#include "setup/launch_verbs.h"

namespace tovik {

// A registry object rooted at HKEY_CLASSES_ROOT with one open key at a time:
// a path is relative to the open key, or to the root when it begins with
// '\'. Destroying it closes its key.
class TClassesRootRegistry {
 public:
  explicit TClassesRootRegistry(TRegistry& registry) : registry_(registry) {}

  // Opens the key, creating it when missing; false when it can be neither.
  bool OpenKey(const std::string& path);
  // The open key's default value; empty when it has none.
  std::string ReadDefault() const;
  // False when the value could not be written.
  bool WriteDefault(const std::string& value);
  bool ValueExists(const std::string& name) const;
  void WriteValue(const std::string& name, const std::string& value);

 private:
  TRegistry& registry_;
  std::string path_;
  std::unique_ptr<TRegistryKey> key_;
};

// A new registry object on the registry in force.
std::unique_ptr<TClassesRootRegistry> NewClassesRootRegistry();

// Writes one command below file_type\shell; true when both keys were written.
bool RegisterVerb(TClassesRootRegistry& registry, const std::string& file_type,
                  const std::string& command, const std::string& display_name);

// Registers every command, with tovikw in windows_directory. False, having
// written nothing and said so, when ".class" can neither be opened nor
// created: the commands would otherwise land directly below the root. False
// too, having written all it could and said so, when another key could not
// be had or written.
bool RegisterExplorerCommands(const std::string& windows_directory,
                              const TInstalledRuntimes& runtimes);

// Takes back what RegisterExplorerCommands wrote: the launch commands, the
// open command when it is still the one setup wrote, the default command
// when it names one of ours, and the folder command. The file type goes too
// when setup made it, and ".class" with it unless another program has
// associated it since; an association that was there before setup stays.
// False when a key could not be deleted.
bool UnregisterExplorerCommands(const std::string& windows_directory);

}  // namespace tovik
