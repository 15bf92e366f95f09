#include "platform/module.h"

#include <span>
#include <string_view>

#include "platform/byte_cursor.h"
#include "platform/exception.h"
#include "platform/stream.h"

namespace tovik {

namespace {

constexpr std::uint16_t kMachineI386 = 0x014c;
constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kMachineArm64 = 0xaa64;

#if defined(__x86_64__) || defined(_M_X64)
constexpr std::uint16_t kThisMachine = kMachineAmd64;
#elif defined(__i386__) || defined(_M_IX86)
constexpr std::uint16_t kThisMachine = kMachineI386;
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr std::uint16_t kThisMachine = kMachineArm64;
#else
constexpr std::uint16_t kThisMachine = 0;
#endif

// The MS-DOS stub's pointer to the PE signature is at 0x3c; the PE header
// that follows it is small, so a few KiB hold it for any linker's layout.
constexpr std::size_t kSignaturePointer = 0x3c;
constexpr std::size_t kHeaderBytes = 4096;

// Bytes that end before the PE header does; it never leaves this file.
class ENoImage : public Exception {
  using Exception::Exception;
};
using ImageReader = TByteCursor<ENoImage>;

// A cursor at the offset of the bytes.
ImageReader At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  ImageReader reader(bytes, "no PE image");
  reader.Skip(offset);
  return reader;
}

std::string MachineName(std::uint16_t machine) {
  switch (machine) {
    case kMachineI386:
      return "32-bit";
    case kMachineAmd64:
      return "64-bit";
    case kMachineArm64:
      return "ARM64";
    default:
      return "machine type " + std::to_string(machine);
  }
}

}  // namespace

std::optional<std::uint16_t> PEMachineType(const std::string& image_start) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(image_start.data()),
                        image_start.size());
  try {
    if (At(bytes, 0).Text(2) != "MZ") return std::nullopt;
    ImageReader header = At(bytes, At(bytes, kSignaturePointer).U32LE());
    if (header.Text(4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    return header.U16LE();
  } catch (const ENoImage&) {
    return std::nullopt;
  }
}

std::string OtherMachineOfLibrary(const std::string& path) {
  std::string start(kHeaderBytes, '\0');
  try {
    TFileStream file(path);
    start.resize(file.Read(start.data(), start.size()));
  } catch (const Exception&) {
    return {};
  }
  const auto machine = PEMachineType(start);
  if (!machine || *machine == kThisMachine || kThisMachine == 0) return {};
  return MachineName(*machine);
}

}  // namespace tovik
