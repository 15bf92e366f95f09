/*
 * Builds class-file bytes for tests from a ClassSpec. A Writer appends big-endian fields, and Pool
 * collects constant-pool entries, sharing Utf8 and Class entries by text. Attributes counts and
 * buffers attributes whose names it puts in the pool. BuildClass writes the body first so that
 * every index it needs enters the pool, then writes the magic, the version and the finished pool
 * ahead of the body.
 */
#include "testing/class_file_builder.h"

namespace tovik {

std::vector<std::uint8_t> MinimalClassFile(const std::string& this_class, bool with_main) {
  test_classes::ClassSpec spec;
  spec.Name = this_class;
  // 45 is the class file major version of Java 1.1; Super keeps its default, java/lang/Object.
  spec.MajorVersion = 45;
  if (with_main) {
    // Flags 0x0009 are public and static.
    spec.Methods = {test_classes::MakeMember("main", "([Ljava/lang/String;)V", 0x0009)};
  }
  return test_classes::BuildClass(spec);
}

}  // namespace tovik

namespace tovik::test_classes {

namespace {

// The tags of the entries the pool writes itself.
enum : std::uint8_t {
  // Values are the class file format's constant-pool tags; Long and Double are used only for the
  // two-index rule in Pool::Entry.
  kUtf8 = 1,
  kInteger = 3,
  kLong = 5,
  kDouble = 6,
  kClass = 7,
  kString = 8,
};

// Appends big-endian numbers and raw bytes.
class Writer {
 public:
  Writer& U2(std::uint32_t value) {
    // Only the low 16 bits are kept: U2(0x12345) writes 0x23 0x45.
    bytes_ += static_cast<char>(value >> 8);
    bytes_ += static_cast<char>(value);
    return *this;
  }
  // High half first: U4(0xCAFEBABE) writes CA FE BA BE.
  Writer& U4(std::uint32_t value) { return U2(value >> 16).U2(value); }
  Writer& Raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
  }
  // A u2 count of the items, then what each writes.
  template <typename Item, typename Write>
  Writer& List(const std::vector<Item>& items, Write write) {
    // A size above 65535 is cut to its low 16 bits by U2.
    U2(static_cast<std::uint32_t>(items.size()));
    for (const Item& item : items) write(*this, item);
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The attributes of a class or a member: counted, each named in the pool.
class Attributes {
 public:
  explicit Attributes(Pool& pool) : pool_(pool) {}

  void Add(const Attribute& attribute) {
    // The name enters the pool here. A declared length lets a test write a length field that
    // disagrees with the data.
    out_.U2(pool_.Utf8(attribute.Name))
        .U4(attribute.DeclaredLength.value_or(static_cast<std::uint32_t>(attribute.Data.size())))
        .Raw(attribute.Data);
    ++count_;
  }
  void Add(const std::string& name, const std::string& data) { Add(Attribute{name, data, {}}); }
  // An attribute that holds one pool index.
  void AddIndex(const std::string& name, std::uint16_t index) {
    Add(name, Pool::IndexBytes(index));
  }
  // An attribute that holds a count and as many Class indexes.
  void AddClasses(const std::string& name, const std::vector<std::string>& classes) {
    Writer data;
    data.List(classes,
              [&](Writer& out, const std::string& class_name) { out.U2(pool_.Class(class_name)); });
    Add(name, data.Bytes());
  }

  // The format puts the count before the attributes, so they wait in out_ until all are added.
  void WriteTo(Writer& out) const { out.U2(count_).Raw(out_.Bytes()); }

 private:
  Pool& pool_;
  Writer out_;
  std::uint16_t count_ = 0;
};

// A Class index, or 0 for no class.
std::uint16_t ClassOrNone(Pool& pool, const std::string& name) {
  // Index 0 is the format's mark for no class; a non-empty name gets the shared Class entry.
  return name.empty() ? 0 : pool.Class(name);
}

std::uint16_t Utf8OrNone(Pool& pool, const std::string& text) {
  return text.empty() ? 0 : pool.Utf8(text);
}

void WriteMember(Writer& out, Pool& pool, const Member& member) {
  out.U2(member.Flags).U2(pool.Utf8(member.Name)).U2(pool.Utf8(member.Descriptor));
  Attributes attributes(pool);
  if (!member.Signature.empty()) attributes.AddIndex("Signature", pool.Utf8(member.Signature));
  if (!member.Throws.empty()) attributes.AddClasses("Exceptions", member.Throws);
  if (member.Value) {
    // An Int wins over Text. A text constant gets a new String entry on every call, while its Utf8
    // entry is shared.
    attributes.AddIndex("ConstantValue", member.Value->Int ? pool.Integer(*member.Value->Int)
                                                           : pool.String(member.Value->Text));
  }
  if (!member.Code.empty()) attributes.Add("Code", member.Code);
  for (const Attribute& attribute : member.Attributes) attributes.Add(attribute);
  attributes.WriteTo(out);
}

void WriteClassAttributes(Writer& out, Pool& pool, const ClassSpec& spec) {
  Attributes attributes(pool);
  if (!spec.SourceFile.empty()) attributes.AddIndex("SourceFile", pool.Utf8(spec.SourceFile));
  if (!spec.Signature.empty()) attributes.AddIndex("Signature", pool.Utf8(spec.Signature));
  if (!spec.PermittedSubclasses.empty()) {
    attributes.AddClasses("PermittedSubclasses", spec.PermittedSubclasses);
  }
  if (!spec.InnerClasses.empty()) {
    Writer rows;
    rows.List(spec.InnerClasses, [&](Writer& row, const InnerClass& inner) {
      row.U2(pool.Class(inner.Name))
          .U2(ClassOrNone(pool, inner.Outer))
          .U2(Utf8OrNone(pool, inner.SimpleName))
          .U2(inner.Flags);
    });
    attributes.Add("InnerClasses", rows.Bytes());
  }
  for (const Attribute& attribute : spec.Attributes) attributes.Add(attribute);
  attributes.WriteTo(out);
}

}  // namespace

Constant IntConstant(std::int32_t value) {
  Constant constant;
  constant.Int = value;
  return constant;
}

Constant TextConstant(std::string text) {
  Constant constant;
  constant.Text = std::move(text);
  return constant;
}

Member MakeMember(std::string name, std::string descriptor, std::uint16_t flags) {
  Member member;
  member.Flags = flags;
  member.Name = std::move(name);
  member.Descriptor = std::move(descriptor);
  return member;
}

Member WithCode(Member member, std::string code) {
  member.Code = std::move(code);
  return member;
}

Member WithValue(Member member, Constant value) {
  member.Value = std::move(value);
  return member;
}

Member WithThrows(Member member, std::vector<std::string> names) {
  member.Throws = std::move(names);
  return member;
}

std::uint16_t Pool::Entry(std::uint8_t tag, std::string_view payload) {
  bytes_ += static_cast<char>(tag);
  bytes_ += payload;
  const std::uint16_t index = next_;
  // A Long or Double takes two indexes: after a Long at 5, the next entry gets 7.
  next_ += (tag == kLong || tag == kDouble) ? 2 : 1;
  return index;
}

std::uint16_t Pool::Utf8(std::string_view text) {
  // The std::less<> maps look up a string_view without building a string.
  const auto found = utf8_.find(text);
  if (found != utf8_.end()) return found->second;
  // The payload is the u2 byte length of the text, then its bytes.
  const std::string payload =
      Writer().U2(static_cast<std::uint32_t>(text.size())).Raw(text).Bytes();
  return utf8_[std::string(text)] = Entry(kUtf8, payload);
}

std::uint16_t Pool::Class(std::string_view name) {
  const auto found = classes_.find(name);
  if (found != classes_.end()) return found->second;
  // Utf8 runs before Entry, so on a fresh pool the name's Utf8 gets index 1 and its Class entry
  // index 2.
  const std::uint16_t entry = Entry(kClass, IndexBytes(Utf8(name)));
  return classes_[std::string(name)] = entry;
}

// Unlike Utf8 and Class, each call adds a new entry.
std::uint16_t Pool::String(std::string_view text) { return Entry(kString, IndexBytes(Utf8(text))); }

std::uint16_t Pool::Integer(std::int32_t value) {
  // The cast keeps the two's-complement bits: -1 is written FF FF FF FF.
  return Entry(kInteger, Writer().U4(static_cast<std::uint32_t>(value)).Bytes());
}

std::string Pool::IndexBytes(std::uint16_t index) { return Writer().U2(index).Bytes(); }

// Entries already in the given pool keep the lowest indexes; the pool is a copy, so the caller's
// is unchanged.
std::vector<std::uint8_t> BuildClass(const ClassSpec& spec, Pool pool) {
  Writer body;
  // With no index overrides on a fresh pool, Name's Utf8 and Class take 1 and 2 and Super's take 3
  // and 4.
  body.U2(spec.Flags)
      .U2(spec.ThisClassIndex ? *spec.ThisClassIndex : pool.Class(spec.Name))
      .U2(spec.SuperClassIndex ? *spec.SuperClassIndex : pool.Class(spec.Super))
      .List(spec.Interfaces,
            [&](Writer& out, const std::string& name) { out.U2(pool.Class(name)); });
  // The extra entries follow those of the header and interfaces, and come before those that
  // members add.
  for (const auto& name : spec.Classes) pool.Class(name);
  for (const auto& text : spec.Strings) pool.String(text);
  for (const auto& text : spec.Texts) pool.Utf8(text);
  const auto write_member = [&](Writer& out, const Member& member) {
    WriteMember(out, pool, member);
  };
  // Fields, then methods, then class attributes, each adding any pool entries it needs in that
  // order.
  body.List(spec.Fields, write_member).List(spec.Methods, write_member);
  WriteClassAttributes(body, pool, spec);

  Writer file;
  // The minor version is 0. Count is one more than the last index, e.g. 5 after four single-index
  // entries.
  file.U4(0xCAFEBABE).U2(0).U2(spec.MajorVersion).U2(pool.Count()).Raw(pool.Bytes());
  file.Raw(body.Bytes());
  return std::vector<std::uint8_t>(file.Bytes().begin(), file.Bytes().end());
}

}  // namespace tovik::test_classes
