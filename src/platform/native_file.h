// The few C-library file calls whose form differs between the platforms.
// Used only inside the platform layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tovik::native {

// Opens a regular file (UTF-8 name) for binary reading; null on failure.
std::FILE* OpenForReading(const std::string& path);
// fseek with 64-bit offsets; returns the new position, or -1.
std::int64_t SeekFile(std::FILE* file, std::int64_t offset, int whence);

}  // namespace tovik::native
