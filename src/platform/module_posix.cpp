/*
 * Loads, resolves and unloads shared libraries through dlopen, and finds a library file by trying
 * a fixed order of directories.
 */
#include <dlfcn.h>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/module.h"
#include "platform/path.h"

namespace tovik {

// RTLD_NOW resolves every symbol while loading, so a missing one makes this call fail instead of a
// later one.
ModuleHandle LoadModule(const std::string& path) { return ::dlopen(path.c_str(), RTLD_NOW); }

void* ResolveSymbol(ModuleHandle module, const char* name) { return ::dlsym(module, name); }

void UnloadModule(ModuleHandle module) { ::dlclose(module); }

std::string LibraryFileName(const std::string& base_name) { return "lib" + base_name + ".so"; }

std::string SearchPathFor(const std::string& file_name) {
  // The program's directory comes first, then the current one, then each non-empty LD_LIBRARY_PATH
  // entry, then the system directories; the first existing candidate wins.
  StringList dirs = {ExtractFileDir(ProgramPath()), GetCurrentDir()};
  for (const auto& dir : Split(GetEnv("LD_LIBRARY_PATH"), ':')) {
    if (!dir.empty()) dirs.push_back(dir);
  }
  for (const char* dir : {"/lib", "/usr/lib", "/lib64", "/usr/lib64", "/usr/local/lib"}) {
    dirs.emplace_back(dir);
  }
  for (const auto& dir : dirs) {
    const std::string candidate = JoinPath(dir, {file_name});
    if (FileExists(candidate)) return ExpandFileName(candidate);
  }
  return {};
}

}  // namespace tovik
