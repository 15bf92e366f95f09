/*
 * Tests PEMachineType on hand-built image headers, and OtherMachineOfLibrary on a temporary file;
 * the latter runs only on x86 builds, where this program's machine type is known.
 */
#include "platform/module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tovik {
namespace {

// A POSIX shared library begins so.
const std::string kElfStart = "\177ELF";

// The first bytes of a PE image: the MS-DOS stub's "MZ", at 0x3c the offset
// of "PE\0\0", then the machine type.
std::string Image(std::uint16_t machine, std::uint32_t pe_offset = 0x80) {
  // The bytes run 24 past the PE offset, which leaves room for the signature and the machine type
  // after it.
  std::string bytes(pe_offset + 24, '\0');
  bytes.replace(0, 2, "MZ");
  // The offset is stored lowest byte first: 0x80 gives the bytes 80 00 00 00 at 0x3c.
  for (int i = 0; i < 4; ++i) bytes[0x3c + i] = static_cast<char>(pe_offset >> (8 * i));
  bytes.replace(pe_offset, 4, std::string("PE\0\0", 4));
  bytes[pe_offset + 4] = static_cast<char>(machine & 0xff);
  bytes[pe_offset + 5] = static_cast<char>(machine >> 8);
  return bytes;
}

TEST(PEMachineTypeTest, ReadsTheMachineOfAnImageAndNothingElse) {
  EXPECT_EQ(PEMachineType(Image(0x014c)), 0x014c);
  EXPECT_EQ(PEMachineType(Image(0x8664, 0x40)), 0x8664);
  std::string not_pe = Image(0x8664);
  not_pe[0x80] = 'X';
  std::string pointing_past_the_end = Image(0x8664);
  // Byte 0x3f is the offset's top byte, so 0x7f turns it into 0x7f000080, far past the end; the
  // read must give none rather than fail.
  pointing_past_the_end[0x3f] = 0x7f;
  for (const std::string& bytes :
       {std::string(), kElfStart, not_pe, Image(0x8664).substr(0, 0x60), pointing_past_the_end}) {
    EXPECT_FALSE(PEMachineType(bytes)) << bytes.size();
  }
}

#if defined(__x86_64__) || defined(__i386__)
#ifdef __x86_64__
constexpr std::uint16_t kOwnMachine = 0x8664, kOtherMachine = 0x014c;
constexpr char kOtherName[] = "32-bit";
#else
constexpr std::uint16_t kOwnMachine = 0x014c, kOtherMachine = 0x8664;
constexpr char kOtherName[] = "64-bit";
#endif

TEST(OtherMachineOfLibraryTest, NamesTheOtherArchitectureOnly) {
  const auto path = std::filesystem::temp_directory_path() / "tovik_module_test.dll";
  const std::pair<std::string, std::string> cases[] = {{Image(kOtherMachine), kOtherName},
                                                       {Image(kOwnMachine), ""},
                                                       {kElfStart + ", no PE image", ""}};
  for (const auto& [bytes, other] : cases) {
    // The same file is rewritten for each case; an ELF start is no PE image and so gives empty.
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(OtherMachineOfLibrary(path.string()), other);
  }
  std::filesystem::remove(path);
  // A missing file gives empty as well, because the failed read is caught.
  EXPECT_EQ(OtherMachineOfLibrary(path.string()), "");
}
#endif

}  // namespace
}  // namespace tovik
