// Reads a compiled Java class file into an object model: the constant pool,
// the class's own name, its superclass and interfaces, its fields and methods
// with their attributes, and the class attributes. The launcher asks it the
// class's own name in internal form (com/acme/App), its version and whether
// it has a runnable public static void main(String[]); the compile utility
// asks it for what the class's users are compiled against: the members'
// descriptors, signatures, thrown exceptions and constant values, the class's
// own attributes, and the classes the constant pool names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_cursor.h"
#include "platform/exception.h"
#include "platform/stream.h"
#include "platform/text.h"

namespace tovik {

// A class file that cannot be read as one.
class EFileFormatException : public Exception {
  using Exception::Exception;
};

class EBadMagicNumber : public EFileFormatException {
  using EFileFormatException::EFileFormatException;
};

// The class file ended before the reader was done with it.
class EPrematureEnd : public EFileFormatException {
  using EFileFormatException::EFileFormatException;
};

// Big-endian reads that raise EFileFormatException "premature end of file
// reached" when the stream delivers fewer bytes than asked.
std::uint8_t ReadU1(TStream& stream);
std::uint16_t ReadU2(TStream& stream);
std::uint32_t ReadU4(TStream& stream);

enum : std::uint8_t {
  kTagUtf8 = 1,
  kTagInteger = 3,
  kTagFloat = 4,
  kTagLong = 5,
  kTagDouble = 6,
  kTagClass = 7,
  kTagString = 8,
  kTagFieldref = 9,
  kTagMethodref = 10,
  kTagInterfaceMethodref = 11,
  kTagNameAndType = 12,
  // Added to the format by Java 7 and 9; every class that uses a lambda or
  // string concatenation has some of them.
  kTagMethodHandle = 15,
  kTagMethodType = 16,
  kTagDynamic = 17,
  kTagInvokeDynamic = 18,
  kTagModule = 19,
  kTagPackage = 20,
};

// One constant-pool entry. Data holds the Size payload bytes as stored in the
// file (a Utf8 entry's text without its length); std::string keeps a zero
// after them, so a Utf8 payload is also a zero-terminated text. The unusable
// slot after a Long or Double is an item with tag 0 and no payload.
struct TPoolItem {
  std::uint8_t Tag = 0;
  std::uint16_t Size = 0;
  std::string Data;
};

class TConstantPool {
 public:
  TConstantPool() = default;
  explicit TConstantPool(std::vector<TPoolItem> items) : items_(std::move(items)) {}

  // Index i (1-based) is list position i - 1; anything else raises
  // EListError.
  const TPoolItem& Item(std::size_t index) const;
  std::size_t Count() const { return items_.size(); }

  // The text of a Utf8 entry up to its first zero byte, as raw bytes.
  // Raises EFileFormatException "Not a valid UTF8 String entry".
  std::string Utf8(std::size_t index) const;
  // The Utf8 text named by the u2 at the start of the entry's payload.
  std::string ClassNameAt(std::size_t index) const;

  // The names of the Class entries in pool order; an array class by its
  // descriptor ([Lp/Element;).
  StringList ClassNames() const;
  // The Utf8 texts that are not the text of a String constant: the names,
  // descriptors and generic signatures the class uses, in pool order.
  StringList SymbolTexts() const;

 private:
  std::vector<TPoolItem> items_;
};

struct TAttribute {
  std::uint16_t NameIndex = 0;
  std::uint32_t Length = 0;
  std::vector<std::uint8_t> Data;
};

// What fields and methods share: flags, name and descriptor indexes, and the
// attributes in file order.
class TInfo {
 public:
  virtual ~TInfo() = default;
  // The Java modifiers of the access flags as words, each with one trailing
  // space ("public static final ").
  virtual std::string ModifiersText() const = 0;

  std::uint16_t AccessFlags = 0;
  std::uint16_t NameIndex = 0;
  std::uint16_t DescriptorIndex = 0;
  std::vector<TAttribute> Attributes;
};

// Fields and methods are both read as TFieldInfo.
class TFieldInfo : public TInfo {
 public:
  std::string ModifiersText() const override;
};

class TFieldList {
 public:
  TFieldList() = default;
  explicit TFieldList(std::vector<TFieldInfo> items) : items_(std::move(items)) {}

  // Item i (1-based) is list position i - 1; anything else raises EListError.
  const TFieldInfo& Item(std::size_t index) const;
  std::size_t Count() const { return items_.size(); }

 private:
  std::vector<TFieldInfo> items_;
};

// A field's compile-time constant: the tag of its pool entry and the value as
// stored, the payload bytes of a number or the text of a String.
struct TConstantValue {
  std::uint8_t Tag = 0;
  std::string Value;
};

// A row of the InnerClasses attribute: a nested class and its flags as one.
struct TInnerClass {
  std::string Name;
  std::uint16_t AccessFlags = 0;
};

// How much of a class file is read.
enum class TClassFileExtent {
  // Up to the end of the methods, all the launcher asks about; the class
  // attributes after them are not looked at.
  kThroughMethods,
  // The whole file, the class attributes too.
  kWhole,
};

class TClassFile {
 public:
  // Reads from the stream's position to the end of the extent, and leaves
  // the stream there. The stream needs a size and is never moved backwards;
  // the caller keeps it. Raises EFileFormatException, EBadMagicNumber or
  // EListError (a Class index of 0 or past the pool).
  explicit TClassFile(TStream& stream, TClassFileExtent extent = TClassFileExtent::kThroughMethods);

  const TConstantPool& ConstantPool() const { return pool_; }
  std::uint16_t MinorVersion() const { return minor_version_; }
  std::uint16_t MajorVersion() const { return major_version_; }
  std::uint16_t AccessFlags() const { return access_flags_; }
  // Internal form exactly as stored: java/lang/String.
  const std::string& ThisClassName() const { return this_class_name_; }
  const std::string& SuperClassName() const { return super_class_name_; }
  const StringList& Interfaces() const { return interfaces_; }
  const TFieldList& Fields() const { return fields_; }
  const TFieldList& Methods() const { return methods_; }
  // The class attributes in file order; none unless the whole file was read.
  const std::vector<TAttribute>& Attributes() const { return attributes_; }

  // Whether the first method main([Ljava/lang/String;)V is public and static.
  bool HasMain() const;
  // Whether the class declares any method main() or main(String[]), which
  // the launchers of Java 25 may call whatever its modifiers.
  bool DeclaresAnyMain() const;
  // Name and descriptor of method i (1-based).
  std::string MethodName(std::size_t index) const;
  std::string MethodDescriptor(std::size_t index) const;

  // The attributes the tools use, decoded; empty when the class or member
  // has none. Each raises EFileFormatException for an attribute whose data
  // is shorter than its kind needs or whose name is no Utf8 text, and
  // EListError or EFileFormatException for an index that does not name an
  // entry of the kind it should.
  std::string SourceFile() const;
  std::string ClassSignature() const;
  StringList PermittedSubclasses() const;
  // The rows that name a nested class, in file order.
  std::vector<TInnerClass> InnerClasses() const;
  std::string Signature(const TFieldInfo& member) const;
  // The classes a method's Exceptions attribute names, in file order.
  StringList Exceptions(const TFieldInfo& method) const;
  std::optional<TConstantValue> ConstantValue(const TFieldInfo& field) const;

 private:
  bool FindMain() const;

  TConstantPool pool_;
  std::uint16_t minor_version_ = 0;
  std::uint16_t major_version_ = 0;
  std::uint16_t access_flags_ = 0;
  std::string this_class_name_;
  std::string super_class_name_;
  StringList interfaces_;
  TFieldList fields_;
  TFieldList methods_;
  std::vector<TAttribute> attributes_;
  mutable std::optional<bool> has_main_;
};

}  // namespace tovik
