#include "setup/explorer_commands.h"

#include <algorithm>

#include "platform/dialog.h"
#include "platform/text.h"
#include "setup/setup_texts.h"

namespace tovik {

namespace {

// What Explorer replaces with the clicked file or folder, in quotes.
constexpr char kQuotedPlaceholder[] = "\"%1\"";

// Set in ".class" when setup made the association, so that setup -u takes
// away only an association it made.
constexpr char kCreatedByTovik[] = "TovikSetupCreated";
constexpr char kCompileFolderKey[] = "Folder\\shell\\compile_java";
constexpr TRegistryRoot kClassesRoot = TRegistryRoot::kClassesRoot;

std::string LaunchCommand(const std::string& windows_directory, const std::string& option) {
  const std::string options = option.empty() ? "" : option + " ";
  return windows_directory + "\\tovikw.exe " + options + kQuotedPlaceholder;
}

// The file type ".class" files belong to, made "java_class_file" when they
// belong to none; empty when ".class" can neither be opened nor created.
std::string ClaimClassFileType() {
  auto registry = NewClassesRootRegistry();
  if (!registry->OpenKey(".class")) return {};
  std::string file_type = registry->ReadDefault();
  if (file_type.empty()) {
    file_type = kDefaultFileTypeName;
    registry->WriteValue(kCreatedByTovik, "1");
  }
  registry->WriteDefault(file_type);
  return file_type;
}

// Each step below is false when a key could not be had or written; the
// steps after it still run.

bool DescribeFileType(const std::string& file_type) {
  auto registry = NewClassesRootRegistry();
  if (!registry->OpenKey(file_type)) return false;
  return !registry->ReadDefault().empty() || registry->WriteDefault(kFileTypeDescription);
}

// Writes value as the default of the key at path.
bool WriteKeyDefault(const std::string& path, const std::string& value) {
  auto registry = NewClassesRootRegistry();
  return registry->OpenKey(path) && registry->WriteDefault(value);
}

bool RegisterCompileFolderCommand() {
  auto registry = NewClassesRootRegistry();
  if (!registry->OpenKey(kCompileFolderKey)) return false;
  const bool named = registry->WriteDefault(kCompileFolderName);
  return registry->OpenKey("\\Folder\\shell\\compile_java\\command") &&
         registry->WriteDefault(std::string("tovikc.exe -p -v ") + kQuotedPlaceholder) && named;
}

// Takes setup's commands out of a file type that was there before setup:
// the launch commands, the open command while it is still setup's, and the
// default command while it names one of setup's.
bool RemoveOurCommands(TRegistry& registry, const std::string& file_type,
                       const std::string& windows_directory) {
  bool removed = true;
  StringList ours;
  for (const auto& verb : InstalledVerbs({true, true, true})) {
    ours.push_back(SpacesToUnderscores(verb.DisplayName));
    removed = registry.DeleteKey(kClassesRoot, file_type + "\\shell\\" + ours.back()) && removed;
  }
  const std::string open = file_type + "\\shell\\open";
  if (const auto command = registry.OpenKey(kClassesRoot, open + "\\command", false);
      command && command->ReadString("") == LaunchCommand(windows_directory, "")) {
    removed = registry.DeleteKey(kClassesRoot, open) && removed;
  }
  if (const auto shell = registry.OpenKey(kClassesRoot, file_type + "\\shell", false);
      shell && std::find(ours.begin(), ours.end(), shell->ReadString("")) != ours.end()) {
    removed = shell->WriteString("", "") && removed;
  }
  return removed;
}

}  // namespace

bool TClassesRootRegistry::OpenKey(const std::string& path) {
  const std::string full_path =
      path.starts_with('\\') || path_.empty() ? path : path_ + "\\" + path;
  key_.reset();
  key_ = registry_.OpenKey(TRegistryRoot::kClassesRoot, full_path, true);
  path_ = key_ ? full_path : std::string();
  return key_ != nullptr;
}

std::string TClassesRootRegistry::ReadDefault() const { return key_->ReadString(""); }

bool TClassesRootRegistry::WriteDefault(const std::string& value) {
  return key_->WriteString("", value);
}

bool TClassesRootRegistry::ValueExists(const std::string& name) const {
  return key_->ValueExists(name);
}

void TClassesRootRegistry::WriteValue(const std::string& name, const std::string& value) {
  key_->WriteString(name, value);
}

std::unique_ptr<TClassesRootRegistry> NewClassesRootRegistry() {
  return std::make_unique<TClassesRootRegistry>(CurrentRegistry());
}

bool RegisterVerb(TClassesRootRegistry& registry, const std::string& file_type,
                  const std::string& command, const std::string& display_name) {
  if (!registry.OpenKey(file_type + "\\shell\\" + SpacesToUnderscores(display_name))) {
    return false;
  }
  const bool named = registry.WriteDefault(display_name);
  return registry.OpenKey("command") && registry.WriteDefault(command) && named;
}

bool RegisterExplorerCommands(const std::string& windows_directory,
                              const TInstalledRuntimes& runtimes) {
  const std::string file_type = ClaimClassFileType();
  if (file_type.empty()) {
    ShowMessageBox(kSetupErrorCaption, kClassKeyFailure);
    return false;
  }
  bool registered = DescribeFileType(file_type);
  const auto verbs = InstalledVerbs(runtimes);
  for (const auto& verb : verbs) {
    registered =
        RegisterVerb(*NewClassesRootRegistry(), file_type,
                     LaunchCommand(windows_directory, verb.LauncherOption), verb.DisplayName) &&
        registered;
  }
  registered = WriteKeyDefault(file_type + "\\shell",
                               verbs.empty() ? std::string()
                                             : SpacesToUnderscores(verbs.front().DisplayName)) &&
               registered;
  registered =
      WriteKeyDefault(file_type + "\\shell\\open\\command", LaunchCommand(windows_directory, "")) &&
      registered;
  registered = RegisterCompileFolderCommand() && registered;
  if (!registered) ShowMessageBox(kSetupErrorCaption, kRegisterFailure);
  return registered;
}

bool UnregisterExplorerCommands(const std::string& windows_directory) {
  TRegistry& registry = CurrentRegistry();
  bool removed = registry.DeleteKey(kClassesRoot, kCompileFolderKey);
  std::string file_type;
  bool created = false;
  if (const auto class_key = registry.OpenKey(kClassesRoot, ".class", false)) {
    file_type = class_key->ReadString("");
    created = class_key->ValueExists(kCreatedByTovik);
  }
  // The file type setup made goes whole, and ".class" with it while it still
  // names that type; a program that has taken ".class" over since keeps it.
  if (created) {
    removed = registry.DeleteKey(kClassesRoot, kDefaultFileTypeName) && removed;
    if (file_type == kDefaultFileTypeName) {
      return registry.DeleteKey(kClassesRoot, ".class") && removed;
    }
  }
  if (file_type.empty()) return removed;
  return RemoveOurCommands(registry, file_type, windows_directory) && removed;
}

}  // namespace tovik
