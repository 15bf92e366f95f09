// Class files written from a short description, for the tests of what the
// compile utility reads of them (their API, their references, their source
// file), on every platform the tests run on.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovik::test_classes {

// A compile-time constant: an int, or a string.
struct Constant {
  // When Int is set, the constant is written as an integer and Text is ignored (see Members).
  std::optional<std::int32_t> Int;
  std::string Text;
};

struct Member {
  // Every member is public unless its flags are given.
  std::uint16_t Flags = 0x0001;  // public
  std::string Name;
  std::string Descriptor;
  std::string Signature;            // a Signature attribute when not empty
  std::vector<std::string> Throws;  // an Exceptions attribute when not empty
  std::optional<Constant> Value;    // a ConstantValue attribute (fields)
  // The text is written verbatim as the whole attribute data.
  std::string Code;                 // a Code attribute's bytes when not empty (methods)
};

inline Constant IntConstant(std::int32_t value) {
  Constant constant;
  constant.Int = value;
  return constant;
}
inline Constant TextConstant(std::string text) {
  Constant constant;
  constant.Text = std::move(text);
  return constant;
}

// A member with the flags, name and descriptor, and nothing else.
inline Member MakeMember(std::string name, std::string descriptor, std::uint16_t flags = 0x0001) {
  Member member;
  member.Flags = flags;
  member.Name = std::move(name);
  member.Descriptor = std::move(descriptor);
  return member;
}
inline Member WithCode(Member member, std::string code) {
  member.Code = std::move(code);
  return member;
}
inline Member WithValue(Member member, Constant value) {
  member.Value = std::move(value);
  return member;
}
inline Member WithThrows(Member member, std::vector<std::string> names) {
  member.Throws = std::move(names);
  return member;
}

struct ClassSpec {
  std::string Name;
  // The superclass entry is always written, and this default supplies java/lang/Object to the
  // tests' reference lists.
  std::string Super = "java/lang/Object";
  std::uint16_t Flags = 0x0021;  // public, super
  std::vector<std::string> Interfaces;
  std::vector<Member> Fields;
  std::vector<Member> Methods;
  std::string SourceFile;  // a SourceFile attribute when not empty
  std::string Signature;   // a Signature attribute when not empty
  // Pool entries that the code of a real class would hold: Class entries,
  // String constants, and Utf8 texts (descriptors of what it calls).
  std::vector<std::string> Classes;
  std::vector<std::string> Strings;
  std::vector<std::string> Texts;
};

// Collects constant pool entries in order, with indices starting at 1. Utf8 and Class entries are
// shared by text through the maps, while each String or Integer call adds a new entry. Count
// returns the next free index, which is the pool count a class file states: 3 entries give 4.
class Pool {
 public:
  // Tag 1, then a u2 byte length and the bytes exactly as given, with no re-encoding of the text.
  std::uint16_t Utf8(const std::string& text) {
    const auto found = utf8_.find(text);
    if (found != utf8_.end()) return found->second;
    bytes_.push_back(1);
    U2(bytes_, static_cast<std::uint16_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return utf8_[text] = next_++;
  }
  std::uint16_t Class(const std::string& name) {
    // The name's Utf8 entry is made or found first, so its index precedes the Class entry that
    // points to it.
    const std::uint16_t text = Utf8(name);
    const auto found = classes_.find(name);
    if (found != classes_.end()) return found->second;
    bytes_.push_back(7);
    U2(bytes_, text);
    return classes_[name] = next_++;
  }
  // Its Utf8 entry is shared, but the String entry itself is never reused.
  std::uint16_t String(const std::string& text) {
    const std::uint16_t utf8 = Utf8(text);
    bytes_.push_back(8);
    U2(bytes_, utf8);
    return next_++;
  }
  std::uint16_t Integer(std::int32_t value) {
    bytes_.push_back(3);
    // Tag 3, then the value's two's-complement bits as a u4.
    U4(bytes_, static_cast<std::uint32_t>(value));
    return next_++;
  }

  std::uint16_t Count() const { return next_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  // Big-endian: 0x1234 gives 0x12 then 0x34.
  static void U2(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
  }
  // The high half is written first, so 0xCAFEBABE gives CA FE BA BE.
  static void U4(std::vector<std::uint8_t>& out, std::uint32_t value) {
    U2(out, static_cast<std::uint16_t>(value >> 16));
    U2(out, static_cast<std::uint16_t>(value));
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::map<std::string, std::uint16_t> utf8_;
  std::map<std::string, std::uint16_t> classes_;
  std::uint16_t next_ = 1;
};

// The attribute's name goes into the pool, and then its u4 length and data are written.
inline void Attribute(std::vector<std::uint8_t>& out, Pool& pool, const std::string& name,
                      const std::vector<std::uint8_t>& data) {
  Pool::U2(out, pool.Utf8(name));
  Pool::U4(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// The two-byte data of an attribute that holds one pool index.
inline std::vector<std::uint8_t> Index(std::uint16_t index) {
  std::vector<std::uint8_t> data;
  Pool::U2(data, index);
  return data;
}

inline void Members(std::vector<std::uint8_t>& out, Pool& pool,
                    const std::vector<Member>& members) {
  Pool::U2(out, static_cast<std::uint16_t>(members.size()));
  for (const Member& member : members) {
    Pool::U2(out, member.Flags);
    Pool::U2(out, pool.Utf8(member.Name));
    Pool::U2(out, pool.Utf8(member.Descriptor));
    // Attributes are gathered apart because their count comes before them in the file but is known
    // only after they are built.
    std::vector<std::uint8_t> attributes;
    std::uint16_t count = 0;
    if (!member.Signature.empty()) {
      Attribute(attributes, pool, "Signature", Index(pool.Utf8(member.Signature)));
      ++count;
    }
    if (!member.Throws.empty()) {
      std::vector<std::uint8_t> data;
      Pool::U2(data, static_cast<std::uint16_t>(member.Throws.size()));
      for (const auto& name : member.Throws) Pool::U2(data, pool.Class(name));
      Attribute(attributes, pool, "Exceptions", data);
      ++count;
    }
    if (member.Value) {
      // An Int constant is written as an Integer entry; otherwise the Text goes into a String
      // entry.
      const std::uint16_t value =
          member.Value->Int ? pool.Integer(*member.Value->Int) : pool.String(member.Value->Text);
      Attribute(attributes, pool, "ConstantValue", Index(value));
      ++count;
    }
    if (!member.Code.empty()) {
      Attribute(attributes, pool, "Code",
                std::vector<std::uint8_t>(member.Code.begin(), member.Code.end()));
      ++count;
    }
    Pool::U2(out, count);
    out.insert(out.end(), attributes.begin(), attributes.end());
  }
}

// The class file's bytes.
inline std::vector<std::uint8_t> BuildClass(const ClassSpec& spec) {
  // The body is built before the pool is written because building it adds pool entries. The file
  // places the pool ahead of the body, so the two are joined only at the end.
  Pool pool;
  std::vector<std::uint8_t> body;
  Pool::U2(body, spec.Flags);
  Pool::U2(body, pool.Class(spec.Name));
  Pool::U2(body, pool.Class(spec.Super));
  Pool::U2(body, static_cast<std::uint16_t>(spec.Interfaces.size()));
  for (const auto& name : spec.Interfaces) Pool::U2(body, pool.Class(name));
  // Extra entries come after those of the class and its supertypes, and before the members'
  // entries.
  for (const auto& name : spec.Classes) pool.Class(name);
  for (const auto& text : spec.Strings) pool.String(text);
  for (const auto& text : spec.Texts) pool.Utf8(text);
  Members(body, pool, spec.Fields);
  Members(body, pool, spec.Methods);
  std::vector<std::uint8_t> attributes;
  std::uint16_t count = 0;
  if (!spec.SourceFile.empty()) {
    Attribute(attributes, pool, "SourceFile", Index(pool.Utf8(spec.SourceFile)));
    ++count;
  }
  if (!spec.Signature.empty()) {
    Attribute(attributes, pool, "Signature", Index(pool.Utf8(spec.Signature)));
    ++count;
  }
  Pool::U2(body, count);
  body.insert(body.end(), attributes.begin(), attributes.end());

  std::vector<std::uint8_t> file;
  Pool::U4(file, 0xCAFEBABE);
  Pool::U2(file, 0);
  Pool::U2(file, 61);  // Java 17
  // Count is read only now that every entry, including the attribute names, has been added.
  Pool::U2(file, pool.Count());
  file.insert(file.end(), pool.Bytes().begin(), pool.Bytes().end());
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace tovik::test_classes
