// Loading shared libraries at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovik {

using ModuleHandle = void*;

// Loads a library by full path or by name; null on failure.
ModuleHandle LoadModule(const std::string& path);
// The address of an exported symbol, or null.
void* ResolveSymbol(ModuleHandle module, const char* name);
void UnloadModule(ModuleHandle module);

// A library built for another machine than this program's: a Windows DLL
// whose PE machine type differs (a 32-bit jvm.dll seen from a 64-bit
// program), named as the user knows it ("32-bit"). Empty for a library this
// program can load, and for a file that is no PE image at all, whose faults
// the loader reports.
std::string OtherMachineOfLibrary(const std::string& path);

// The file name of a library as this platform spells it: "jvm" gives
// "jvm.dll" on Windows and "libjvm.so" on POSIX.
std::string LibraryFileName(const std::string& base_name);

// The full path of the file found along the platform's library search order
// (the program's directory, the current directory, then the system's
// library path), or empty when it is nowhere.
std::string SearchPathFor(const std::string& file_name);

// The machine type in the PE header of a Windows image, read through its
// MS-DOS stub's pointer; none when the bytes are no PE image.
std::optional<std::uint16_t> PEMachineType(const std::string& image_start);

}  // namespace tovik
