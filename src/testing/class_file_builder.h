// Writes class files from a short description, for the tests of everything
// that reads them: the class-file reader's own, the compile utility's (the
// API, the references and the source file of a class) and the launcher's (a
// class and its main method), on every platform the tests run on. A test
// that needs a file the reader must refuse adds its own pool entries or puts
// raw indexes and attributes where the description allows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// A class named this_class (internal form, "com/acme/App") extending
// java.lang.Object, of the class file version of Java 1.1, with a public
// static void main(String[]) when with_main.
std::vector<std::uint8_t> MinimalClassFile(const std::string& this_class, bool with_main);

}  // namespace tovik

namespace tovik::test_classes {

// An attribute as given. A declared length, when there is one, is what its
// length field says in place of the data's size.
struct Attribute {
  std::string Name;
  std::string Data;
  std::optional<std::uint32_t> DeclaredLength = std::nullopt;
};

// A compile-time constant: an int, or a string.
struct Constant {
  std::optional<std::int32_t> Int;
  std::string Text;
};

struct Member {
  std::uint16_t Flags = 0x0001;  // public
  std::string Name;
  std::string Descriptor;
  std::string Signature;              // a Signature attribute when not empty
  std::vector<std::string> Throws;    // an Exceptions attribute when not empty
  std::optional<Constant> Value;      // a ConstantValue attribute (fields)
  std::string Code;                   // a Code attribute's bytes when not empty (methods)
  std::vector<Attribute> Attributes;  // after those above
};

Constant IntConstant(std::int32_t value);
Constant TextConstant(std::string text);

// A member with the flags, name and descriptor, and nothing else.
Member MakeMember(std::string name, std::string descriptor, std::uint16_t flags = 0x0001);
Member WithCode(Member member, std::string code);
Member WithValue(Member member, Constant value);
Member WithThrows(Member member, std::vector<std::string> names);

// A row of the InnerClasses attribute; an empty outer class or simple name
// is written as index 0, as for a local or an anonymous class.
struct InnerClass {
  std::string Name;
  std::string Outer;
  std::string SimpleName;
  std::uint16_t Flags = 0;
};

struct ClassSpec {
  std::string Name;
  std::string Super = "java/lang/Object";
  std::uint16_t Flags = 0x0021;     // public, super
  std::uint16_t MajorVersion = 61;  // Java 17
  std::vector<std::string> Interfaces;
  std::vector<Member> Fields;
  std::vector<Member> Methods;
  std::string SourceFile;                        // a SourceFile attribute when not empty
  std::string Signature;                         // a Signature attribute when not empty
  std::vector<std::string> PermittedSubclasses;  // the attribute when not empty
  std::vector<InnerClass> InnerClasses;          // the attribute when not empty
  std::vector<Attribute> Attributes;             // after those above
  // Pool entries that the code of a real class would hold: Class entries,
  // String constants, and Utf8 texts (descriptors of what it calls).
  std::vector<std::string> Classes;
  std::vector<std::string> Strings;
  std::vector<std::string> Texts;
  // Indexes written in place of those of the Name and Super Class entries.
  std::optional<std::uint16_t> ThisClassIndex;
  std::optional<std::uint16_t> SuperClassIndex;
};

// The constant pool of a class file being written. Each Utf8 text and each
// class is written once; every other call adds an entry.
class Pool {
 public:
  // An entry of any tag with its payload as stored; a Long or a Double
  // takes two indexes.
  std::uint16_t Entry(std::uint8_t tag, std::string_view payload);
  std::uint16_t Utf8(std::string_view text);
  std::uint16_t Class(std::string_view name);
  std::uint16_t String(std::string_view text);
  std::uint16_t Integer(std::int32_t value);

  // The constant_pool_count: one more than the last index.
  std::uint16_t Count() const { return next_; }
  const std::string& Bytes() const { return bytes_; }

  // An index as the two bytes of a payload.
  static std::string IndexBytes(std::uint16_t index);

 private:
  std::string bytes_;
  std::map<std::string, std::uint16_t, std::less<>> utf8_;
  std::map<std::string, std::uint16_t, std::less<>> classes_;
  std::uint16_t next_ = 1;
};

// The class file's bytes: the entries already in the pool first, then
// those the class needs.
std::vector<std::uint8_t> BuildClass(const ClassSpec& spec, Pool pool = {});

}  // namespace tovik::test_classes
