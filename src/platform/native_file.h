// The few C-library file calls whose form differs between the platforms, and
// what the two file-system implementations share. Used only inside the
// platform layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace tovik::native {

// What OpenForReading gives: the file, or why there is none.
struct TReadableFile {
  std::FILE* file = nullptr;
  bool not_regular = false;  // the path names a FIFO, socket or device
  int error = 0;             // otherwise the errno of the failure (EISDIR for a directory)
};

// Opens a regular file (UTF-8 name) for binary reading. The open never waits
// (that of a FIFO would wait for a writer), and anything else than a regular
// file is closed again before a byte of it is read.
TReadableFile OpenForReading(const std::string& path);
// fseek with 64-bit offsets; returns the new position, or -1.
std::int64_t SeekFile(std::FILE* file, std::int64_t offset, int whence);

// The name of a new file beside path that is to be renamed over it: path, a
// random number and ".tmp".
inline std::string TemporaryNameBeside(const std::string& path) {
  return path + "." + std::to_string(std::random_device()()) + ".tmp";
}

}  // namespace tovik::native
