#include "launch/class_lookup.h"

#include "jni/JUtils.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "readjar/readjar.h"

namespace tovik {

namespace {

// A class file begins with its magic number, then its minor and major
// versions.
constexpr std::size_t kHeaderSize = 8;

// The class file's major version; none when the stream holds no class file.
// Raises EReadError when it ends within the header.
std::optional<int> ReadMajorVersion(TStream& stream) {
  unsigned char header[kHeaderSize] = {};
  stream.ReadBuffer(header, kHeaderSize);
  if (header[0] != 0xCA || header[1] != 0xFE || header[2] != 0xBA || header[3] != 0xBE) {
    return std::nullopt;
  }
  return header[6] << 8 | header[7];
}

// The class's file in a directory entry.
std::string ClassFileIn(const std::string& dir, const std::string& class_name) {
  return IncludeTrailingDelimiter(dir) + ToBackslashes(class_name) + ".class";
}

std::optional<TFoundClass> FindInEntry(const std::string& entry, const std::string& class_name) {
  std::optional<int> version;
  std::string location = entry;
  if (DirectoryExists(entry)) {
    location = ClassFileIn(entry, class_name);
    if (!FileExists(location)) return std::nullopt;
    TFileStream stream(location);
    version = ReadMajorVersion(stream);
  } else if (FileExists(entry)) {
    TZipFile zip(entry);
    const std::ptrdiff_t index = zip.IndexOf(DotsToSlashes(class_name) + ".class");
    if (index < 0) return std::nullopt;
    version = ReadMajorVersion(*zip.OpenEntry(static_cast<std::size_t>(index)));
  }
  if (!version) return std::nullopt;
  return TFoundClass{.location = location, .major_version = *version};
}

}  // namespace

std::optional<TFoundClass> FindClassOnPath(const std::string& class_name,
                                           const StringList& entries) {
  for (const std::string& entry : entries) {
    try {
      if (auto found = FindInEntry(entry, class_name)) return found;
    } catch (const Exception&) {
      // A damaged archive or an unreadable file holds nothing the VM loads.
    }
  }
  return std::nullopt;
}

}  // namespace tovik
