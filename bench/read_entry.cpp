// read_entry ARCHIVE ENTRY: writes the entry's bytes to standard output, as
// `unzip -p ARCHIVE ENTRY` does, with the archive reader.
#include <cstdio>

#include "readjar/readjar.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: read_entry ARCHIVE ENTRY\n");
    return 2;
  }
  try {
    tovik::TZipFile zip(argv[1]);
    const auto entry = zip.ExtractByName(argv[2]);
    if (!entry) {
      std::fprintf(stderr, "%s: no entry %s\n", argv[1], argv[2]);
      return 1;
    }
    std::fwrite(entry->Bytes().data(), 1, entry->Bytes().size(), stdout);
  } catch (const tovik::Exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
