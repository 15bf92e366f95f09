// Arbitrary bytes as a class file. The reader's own exceptions are the
// expected outcome for most inputs; anything else that escapes, a crash or a
// sanitizer report is a finding.
#include <cstddef>
#include <cstdint>

#include "classread/classread.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tovik;
  MemoryStream stream(std::vector<std::uint8_t>(data, data + size));
  try {
    const TClassFile file(stream);
    file.HasMain();
    for (std::size_t i = 1; i <= file.Methods().Count(); ++i) {
      file.MethodName(i);
      file.MethodDescriptor(i);
      file.Methods().Item(i).ModifiersText();
    }
  } catch (const EFileFormatException&) {
  } catch (const EListError&) {
  }
  return 0;
}
