// Arbitrary bytes as a class file, read as the launcher reads one and whole
// as the compile utility does, with every part either asks for. The reader's
// own exceptions are the expected outcome for most inputs; anything else
// that escapes, a crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>

#include "classread/classread.h"

namespace {

using namespace tovik;

void ReadLikeTheLauncher(const std::uint8_t* data, std::size_t size) {
  TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
  const TClassFile file(stream);
  file.HasMain();
  for (std::size_t i = 1; i <= file.Methods().Count(); ++i) {
    file.MethodName(i);
    file.MethodDescriptor(i);
    file.Methods().Item(i).ModifiersText();
  }
}

// Each part on its own, so that a fault in one does not hide the others.
template <typename Read>
void Try(Read read) {
  try {
    read();
  } catch (const EFileFormatException&) {
  } catch (const EListError&) {
  }
}

void ReadWhole(const std::uint8_t* data, std::size_t size) {
  TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
  const TClassFile file(stream, TClassFileExtent::kWhole);
  Try([&] { file.SourceFile(); });
  Try([&] { file.ClassSignature(); });
  Try([&] { file.PermittedSubclasses(); });
  Try([&] { file.InnerClasses(); });
  Try([&] { file.ConstantPool().ClassNames(); });
  Try([&] { file.ConstantPool().SymbolTexts(); });
  for (const TFieldList* members : {&file.Fields(), &file.Methods()}) {
    for (std::size_t i = 1; i <= members->Count(); ++i) {
      const TFieldInfo& member = members->Item(i);
      Try([&] { file.Signature(member); });
      Try([&] { file.Exceptions(member); });
      Try([&] { file.ConstantValue(member); });
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Try([&] { ReadLikeTheLauncher(data, size); });
  Try([&] { ReadWhole(data, size); });
  return 0;
}
