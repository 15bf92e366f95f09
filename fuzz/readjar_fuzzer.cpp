// Arbitrary bytes as an archive file: open it, list it, extract every entry,
// read every entry as a stream and read the manifest. The readers' own exceptions are expected;
// anything else that escapes, a crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "readjar/manifest.h"
#include "readjar/readjar.h"
#include "readjar/zclasses.h"

namespace {

// One file per fuzzing process, so that parallel jobs do not share it;
// removed when the process ends.
struct ArchiveFile {
  ArchiveFile()
      : path((std::filesystem::temp_directory_path() /
              ("tovik_readjar_fuzz_" + std::to_string(std::random_device()()) + ".jar"))
                 .string()) {}
  ~ArchiveFile() { std::filesystem::remove(path); }

  void Write(const std::uint8_t* data, std::size_t size) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  const std::string path;
};

const ArchiveFile archive;

template <typename Action>
void Expecting(Action action) {
  try {
    action();
  } catch (const tovik::EZipException&) {
  } catch (const tovik::EZlibError&) {
  } catch (const tovik::EReadError&) {
  } catch (const tovik::EManifestException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tovik;
  archive.Write(data, size);
  Expecting([] {
    TZipFile zip(archive.path);
    for (std::size_t i = 0; i < zip.Count(); ++i) {
      Expecting([&] { zip.ExtractEntry(i); });
      Expecting([&] {
        const std::unique_ptr<TStream> entry = zip.OpenEntry(i);
        char chunk[4096];
        while (entry->Read(chunk, sizeof chunk) != 0) {
        }
      });
    }
    Expecting([&] { ReadManifestMainClass(zip); });
  });
  return 0;
}
