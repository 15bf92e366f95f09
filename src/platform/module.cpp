#include "platform/module.h"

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
constexpr std::size_t kHeaderBytes = 4096;

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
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
  if (image_start.size() < 0x40 || image_start.compare(0, 2, "MZ") != 0) return std::nullopt;
  const std::size_t signature = LittleEndian(image_start, 0x3c, 4);
  if (signature > image_start.size() || image_start.size() - signature < 6 ||
      image_start.compare(signature, 4, std::string("PE\0\0", 4)) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(LittleEndian(image_start, signature + 4, 2));
}

std::string OtherMachineOfLibrary(const std::string& path) {
  std::string start(kHeaderBytes, '\0');
  try {
    FileStream file(path);
    start.resize(file.Read(start.data(), start.size()));
  } catch (const Exception&) {
    return {};
  }
  const auto machine = PEMachineType(start);
  if (!machine || *machine == kThisMachine || kThisMachine == 0) return {};
  return MachineName(*machine);
}

}  // namespace tovik
