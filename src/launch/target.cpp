#include "launch/target.h"

#include <algorithm>
#include <vector>

#include "jni/JUtils.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "readjar/manifest.h"
#include "readjar/readjar.h"

namespace tovik {

namespace {

std::unique_ptr<TClassFile> ReadClass(TStream& stream) {
  return std::make_unique<TClassFile>(stream);
}

// Reads the stream to its end, keeping nothing.
void ReadThrough(TStream& stream) {
  std::vector<std::uint8_t> chunk(64 * 1024);
  while (stream.Read(chunk.data(), chunk.size()) > 0) {
  }
}

// The class of an archive entry. Its first bytes are looked at before
// anything else, so that an entry that is no class file is refused at once;
// then the class is read as it is inflated, so that an entry that fails as
// a class early is refused early, however large it says it is. What follows
// the class is read through, unkept, for the checks of the entry's length
// and CRC-32. A class the reader refuses is named by the archive and the
// entry.
std::unique_ptr<TClassFile> ReadClassEntry(TZipFile& zip, std::size_t index,
                                           const std::string& archive_path) {
  static constexpr unsigned char kMagic[] = {0xCA, 0xFE, 0xBA, 0xBE};
  const std::string context = archive_path + ": entry " + std::string(zip.Name(index)) + ": ";
  unsigned char magic[4] = {};
  const auto start = zip.OpenEntry(index);
  std::size_t got = 0;
  for (std::size_t read = 1; got < sizeof magic && read > 0; got += read) {
    read = start->Read(magic + got, sizeof magic - got);
  }
  if (got < sizeof magic || !std::equal(magic, magic + 4, kMagic)) {
    throw EBadMagicNumber(context + "Bad magic number.");
  }
  const auto entry = zip.OpenClassSizedEntry(index);
  try {
    auto parsed = ReadClass(*entry);
    ReadThrough(*entry);
    return parsed;
  } catch (const EFileFormatException& error) {
    throw EFileFormatException(context + error.Message());
  }
}

std::unique_ptr<TClassFile> ManifestClass(TZipFile& zip, const std::string& archive_path,
                                          std::string& missing_main_class) {
  const std::string main_class = ReadManifestMainClass(zip);
  std::string entry = DotsToSlashes(main_class);
  if (entry.empty()) return nullptr;
  entry = WithExtension(entry, ".class");
  const std::ptrdiff_t index = zip.IndexOf(entry);
  if (index < 0) {
    missing_main_class = main_class;
    return nullptr;
  }
  return ReadClassEntry(zip, static_cast<std::size_t>(index), archive_path);
}

std::unique_ptr<TClassFile> ClassNamedLikeArchive(TZipFile& zip, const std::string& archive_path) {
  const std::string name = ExtractFileName(archive_path);
  const std::string wanted = LowerCase(name.substr(0, name.size() - 4));
  for (std::size_t index = 0; index < zip.Count(); ++index) {
    const std::string_view entry = zip.Name(index);
    if (!entry.ends_with(".class")) continue;
    const std::string path = ToBackslashes(entry.substr(0, entry.size() - 6));
    if (LowerCase(ExtractFileName(path)) == wanted) {
      return ReadClassEntry(zip, index, archive_path);
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TClassFile> FindClassInArchive(TZipFile& zip, const std::string& archive_path,
                                               std::string& missing_main_class) {
  if (auto found = ManifestClass(zip, archive_path, missing_main_class)) return found;
  return ClassNamedLikeArchive(zip, archive_path);
}

TTargetKind TargetKindOf(std::string_view target) {
  const std::string ext = ExtractFileExt(target);
  if (ext == ".jar" || ext == ".zip") return TTargetKind::kArchive;
  const std::string lower = LowerCase(ext);
  if (lower == ".jar" || lower == ".zip") return TTargetKind::kArchiveName;
  if (lower == ".java") return TTargetKind::kSource;
  return TTargetKind::kClass;
}

TOpenedTarget OpenTarget(const std::string& file, TTargetKind kind) {
  TOpenedTarget opened;
  if (kind == TTargetKind::kArchive) {
    TZipFile zip(file);
    opened.class_file = FindClassInArchive(zip, file, opened.missing_main_class);
    opened.launcher_headers = HasLauncherHeaders(zip);
    return opened;
  }
  const std::string path = ExpandFileName(file);
  TFileStream stream(path);
  try {
    opened.class_file = ReadClass(stream);
  } catch (const EFileFormatException& error) {
    throw EUnreadableClassFile(path, error.Message());
  } catch (const EReadError& error) {
    throw EUnreadableClassFile(path, error.Message());
  }
  return opened;
}

}  // namespace tovik
