#include "launch/target.h"

#include <algorithm>

#include "launch/TovikGlobals.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "readjar/readjar.h"
#include "runtime/ClassPath.h"
#include "runtime/JUtils.h"

namespace tovik {

namespace {

std::unique_ptr<TClassFile> ReadClass(Stream& stream) {
  return std::make_unique<TClassFile>(stream);
}

// The class of an archive entry. Its first bytes are looked at before the
// whole entry is inflated, so that an entry that is no class file is
// refused at once, however large it says it is.
std::unique_ptr<TClassFile> ReadClassEntry(TZipFile& zip, std::size_t index,
                                           const std::string& archive_path) {
  static constexpr unsigned char kMagic[] = {0xCA, 0xFE, 0xBA, 0xBE};
  unsigned char magic[4] = {};
  const auto entry = zip.OpenEntry(index);
  std::size_t got = 0;
  for (std::size_t read = 1; got < sizeof magic && read > 0; got += read) {
    read = entry->Read(magic + got, sizeof magic - got);
  }
  if (got < sizeof magic || !std::equal(magic, magic + 4, kMagic)) {
    throw EBadMagicNumber(archive_path + ": entry " + std::string(zip.Name(index)) +
                          ": Bad magic number.");
  }
  return ReadClass(*zip.ExtractEntry(index));
}

std::unique_ptr<TClassFile> ManifestClass(TZipFile& zip, const std::string& archive_path,
                                          std::string& missing_main_class) {
  const std::string main_class = ReadManifestMainClass(zip);
  std::string entry = DotsToSlashes(main_class);
  if (entry.empty()) return nullptr;
  ForceExtension(entry, ".class");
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

std::unique_ptr<TClassFile> FindClassInArchive(const std::string& archive_path,
                                               std::string& missing_main_class) {
  TZipFile zip(archive_path);
  if (auto found = ManifestClass(zip, archive_path, missing_main_class)) return found;
  return ClassNamedLikeArchive(zip, archive_path);
}

TOpenedTarget OpenTarget(std::string target, TJavaHost& java) {
  TOpenedTarget opened;
  const std::string ext = ExtractFileExt(target);
  if (ext == ".zip" || ext == ".jar") {
    opened.class_file = FindClassInArchive(target, opened.missing_main_class);
    opened.found_in_archive = opened.class_file != nullptr;
    if (opened.found_in_archive) java.AddArchiveRoot(target);
    return opened;
  }
  ForceExtension(target, ".class");
  const std::string path = ExpandFileName(target);
  FileStream file(path);
  try {
    opened.class_file = ReadClass(file);
  } catch (const EFileFormatException& error) {
    throw EUnreadableClassFile(path, error.Message());
  } catch (const EReadError& error) {
    throw EUnreadableClassFile(path, error.Message());
  }
  return opened;
}

}  // namespace tovik
