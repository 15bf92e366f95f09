#include "testing/class_file_builder.h"

namespace tovik {

namespace {

class BigEndianWriter {
 public:
  void U1(std::uint32_t value) { bytes_.push_back(static_cast<std::uint8_t>(value)); }
  void U2(std::uint32_t value) {
    U1(value >> 8);
    U1(value);
  }
  void U4(std::uint32_t value) {
    U2(value >> 16);
    U2(value);
  }
  void Utf8(const std::string& text) {
    U1(1);  // CONSTANT_Utf8
    U2(static_cast<std::uint32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }
  void ClassEntry(std::uint32_t name_index) {
    U1(7);  // CONSTANT_Class
    U2(name_index);
  }
  std::vector<std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::vector<std::uint8_t> MinimalClassFile(const std::string& this_class, bool with_main) {
  constexpr std::uint32_t kPublicStatic = 0x0009;
  constexpr std::uint32_t kPublicSuper = 0x0021;
  BigEndianWriter out;
  out.U4(0xCAFEBABE);
  out.U2(0);   // minor version
  out.U2(45);  // major version: Java 1.1
  out.U2(7);   // constant pool count: entries 1 to 6
  out.Utf8(this_class);
  out.ClassEntry(1);
  out.Utf8("java/lang/Object");
  out.ClassEntry(3);
  out.Utf8("main");
  out.Utf8("([Ljava/lang/String;)V");
  out.U2(kPublicSuper);
  out.U2(2);  // this class
  out.U2(4);  // super class
  out.U2(0);  // interfaces
  out.U2(0);  // fields
  out.U2(with_main ? 1 : 0);
  if (with_main) {
    out.U2(kPublicStatic);
    out.U2(5);
    out.U2(6);
    out.U2(0);  // attributes
  }
  out.U2(0);  // class attributes
  return out.Bytes();
}

}  // namespace tovik
