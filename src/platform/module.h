// Loading shared libraries at run time.
#pragma once

#include <string>

namespace tovik {

using ModuleHandle = void*;

// Loads a library by full path or by name; null on failure.
ModuleHandle LoadModule(const std::string& path);
// The address of an exported symbol, or null.
void* ResolveSymbol(ModuleHandle module, const char* name);
void UnloadModule(ModuleHandle module);

// The file name of a library as this platform spells it: "jvm" gives
// "jvm.dll" on Windows and "libjvm.so" on POSIX.
std::string LibraryFileName(const std::string& base_name);

// The full path of the file found along the platform's library search order
// (the program's directory, the current directory, then the system's
// library path), or empty when it is nowhere.
std::string SearchPathFor(const std::string& file_name);

}  // namespace tovik
