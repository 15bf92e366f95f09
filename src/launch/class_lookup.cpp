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

std::optional<int> ReadMajorVersion(TStream& stream) {
  unsigned char header[kHeaderSize] = {};
  std::size_t got = 0;
  for (std::size_t read = 1; got < kHeaderSize && read > 0; got += read) {
    read = stream.Read(header + got, kHeaderSize - got);
  }
  if (got < kHeaderSize || header[0] != 0xCA || header[1] != 0xFE || header[2] != 0xBA ||
      header[3] != 0xBE) {
    return std::nullopt;
  }
  return header[6] << 8 | header[7];
}

// The class's file in a directory entry.
std::string ClassFileIn(const std::string& dir, const std::string& class_name) {
  return IncludeTrailingDelimiter(dir) + ToBackslashes(class_name) + ".class";
}

std::optional<int> VersionInEntry(const std::string& entry, const std::string& class_name) {
  if (DirectoryExists(entry)) {
    const std::string path = ClassFileIn(entry, class_name);
    if (!FileExists(path)) return std::nullopt;
    TFileStream stream(path);
    return ReadMajorVersion(stream);
  }
  if (!FileExists(entry)) return std::nullopt;
  TZipFile zip(entry);
  const std::ptrdiff_t index = zip.IndexOf(DotsToSlashes(class_name) + ".class");
  if (index < 0) return std::nullopt;
  return ReadMajorVersion(*zip.OpenEntry(static_cast<std::size_t>(index)));
}

}  // namespace

std::optional<TFoundClass> FindClassOnPath(const std::string& class_name,
                                           const StringList& entries) {
  for (const std::string& entry : entries) {
    try {
      if (const auto version = VersionInEntry(entry, class_name)) {
        const std::string location =
            DirectoryExists(entry) ? ClassFileIn(entry, class_name) : entry;
        return TFoundClass{.location = location, .major_version = *version};
      }
    } catch (const Exception&) {
      // A damaged archive or an unreadable file holds nothing the VM loads.
    }
  }
  return std::nullopt;
}

}  // namespace tovik
