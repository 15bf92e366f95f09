#include "classread/classread.h"

#include <algorithm>
#include <set>
#include <span>
#include <string_view>

namespace tovik {

namespace {

constexpr char kPrematureEnd[] = "premature end of file reached";
constexpr char kBadPool[] = "Error reading constant pool";
constexpr char kMainDescriptor[] = "([Ljava/lang/String;)V";
constexpr std::uint16_t kPublic = 0x0001;
constexpr std::uint16_t kStatic = 0x0008;

// Item i of a 1-based list whose size is count, as list position i - 1.
std::size_t ListPosition(std::size_t index, std::size_t count) {
  if (index == 0 || index > count) {
    throw EListError::OutOfBounds(static_cast<std::int64_t>(index) - 1);
  }
  return index - 1;
}

using ClassFileReader = ByteCursor<EPrematureEnd>;

// A cursor over the next count bytes of the stream, or over as many as came.
template <std::size_t N>
ClassFileReader ReadBytes(Stream& stream, std::uint8_t (&bytes)[N]) {
  return ClassFileReader({bytes, stream.Read(bytes, N)}, kPrematureEnd);
}

// The bytes from the stream's position to its end: all that the reader may
// read, and no more than exists.
std::vector<std::uint8_t> RestOf(Stream& stream) {
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(std::max<std::int64_t>(stream.Size() - stream.Position(), 0)));
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  return bytes;
}

std::uint16_t PayloadSize(std::uint8_t tag, ClassFileReader& in) {
  switch (tag) {
    case kTagUtf8:
      return in.U16BE();
    case kTagClass:
    case kTagString:
    case kTagMethodType:
    case kTagModule:
    case kTagPackage:
      return 2;
    case kTagMethodHandle:
      return 3;
    case kTagInteger:
    case kTagFloat:
    case kTagFieldref:
    case kTagMethodref:
    case kTagInterfaceMethodref:
    case kTagNameAndType:
    case kTagDynamic:
    case kTagInvokeDynamic:
      return 4;
    case kTagLong:
    case kTagDouble:
      return 8;
    default:
      throw EFileFormatException(kBadPool);
  }
}

std::vector<TPoolItem> ReadConstantPool(ClassFileReader& in) {
  const std::uint16_t count = in.U16BE();
  std::vector<TPoolItem> items;
  // No entry is shorter than three bytes.
  items.reserve(std::min<std::size_t>(count, in.Remaining() / 3));
  while (items.size() + 1 < count) {
    TPoolItem item;
    item.Tag = in.U8();
    item.Size = PayloadSize(item.Tag, in);
    item.Data = in.Text(item.Size);
    items.push_back(std::move(item));
    // A Long or Double takes two indexes; the second one holds nothing.
    if (items.back().Tag == kTagLong || items.back().Tag == kTagDouble) items.emplace_back();
  }
  return items;
}

// Whether an attribute whose length runs past the data takes what remains.
// A member's does, as the launcher has always accepted a class file that
// ends inside its last method; a later field of a file cut elsewhere then
// finds it short. A class attribute, the last thing in the file, is there
// whole or the file is short.
enum class AttributeEnd { kMayBeCut, kWhole };

std::vector<TAttribute> ReadAttributes(ClassFileReader& in, AttributeEnd end) {
  const std::uint16_t count = in.U16BE();
  std::vector<TAttribute> attributes;
  // No attribute is shorter than six bytes.
  attributes.reserve(std::min<std::size_t>(count, in.Remaining() / 6));
  for (std::uint16_t i = 0; i < count; ++i) {
    TAttribute& attribute = attributes.emplace_back();
    attribute.NameIndex = in.U16BE();
    attribute.Length = in.U32BE();
    if (end == AttributeEnd::kMayBeCut) {
      attribute.Length =
          static_cast<std::uint32_t>(std::min<std::size_t>(attribute.Length, in.Remaining()));
    }
    const std::span<const std::uint8_t> data = in.Take(attribute.Length);
    attribute.Data.assign(data.begin(), data.end());
  }
  return attributes;
}

std::vector<TFieldInfo> ReadInfoList(ClassFileReader& in) {
  const std::uint16_t count = in.U16BE();
  std::vector<TFieldInfo> infos;
  // No entry is shorter than eight bytes.
  infos.reserve(std::min<std::size_t>(count, in.Remaining() / 8));
  for (std::uint16_t i = 0; i < count; ++i) {
    TFieldInfo& info = infos.emplace_back();
    info.AccessFlags = in.U16BE();
    info.NameIndex = in.U16BE();
    info.DescriptorIndex = in.U16BE();
    info.Attributes = ReadAttributes(in, AttributeEnd::kMayBeCut);
  }
  return infos;
}

// The pool index that a Class, String or other one-index entry holds: the
// u2 at the start of its payload. An entry too short for one is a fault of
// the pool.
std::uint16_t IndexIn(const TPoolItem& item) {
  const std::span payload(reinterpret_cast<const std::uint8_t*>(item.Data.data()),
                          item.Data.size());
  return ByteCursor<EFileFormatException>(payload, kBadPool).U16BE();
}

// A cursor over an attribute's data, which ends where the attribute does.
ClassFileReader DataOf(const TAttribute& attribute) {
  return ClassFileReader(attribute.Data, kPrematureEnd);
}

const TAttribute* FindAttribute(const TConstantPool& pool,
                                const std::vector<TAttribute>& attributes, std::string_view name) {
  for (const TAttribute& attribute : attributes) {
    if (pool.Utf8(attribute.NameIndex) == name) return &attribute;
  }
  return nullptr;
}

// The Utf8 text that an attribute of one u2 index names (SourceFile,
// Signature), or empty without the attribute.
std::string TextOf(const TConstantPool& pool, const TAttribute* attribute) {
  return attribute == nullptr ? std::string() : pool.Utf8(DataOf(*attribute).U16BE());
}

// The classes that an attribute of a u2 count and as many Class indexes
// names (Exceptions, PermittedSubclasses), or none without the attribute.
StringList ClassesOf(const TConstantPool& pool, const TAttribute* attribute) {
  if (attribute == nullptr) return {};
  ClassFileReader in = DataOf(*attribute);
  const std::uint16_t count = in.U16BE();
  StringList names;
  names.reserve(std::min<std::size_t>(count, in.Remaining() / 2));
  for (std::uint16_t i = 0; i < count; ++i) names.push_back(pool.ClassNameAt(in.U16BE()));
  return names;
}

}  // namespace

std::uint8_t ReadU1(Stream& stream) {
  std::uint8_t bytes[1];
  return ReadBytes(stream, bytes).U8();
}
std::uint16_t ReadU2(Stream& stream) {
  std::uint8_t bytes[2];
  return ReadBytes(stream, bytes).U16BE();
}
std::uint32_t ReadU4(Stream& stream) {
  std::uint8_t bytes[4];
  return ReadBytes(stream, bytes).U32BE();
}

const TPoolItem& TConstantPool::Item(std::size_t index) const {
  return items_[ListPosition(index, items_.size())];
}

std::string TConstantPool::Utf8(std::size_t index) const {
  const TPoolItem& item = Item(index);
  if (item.Tag != kTagUtf8) throw EFileFormatException("Not a valid UTF8 String entry");
  return std::string(item.Data.c_str());
}

std::string TConstantPool::ClassNameAt(std::size_t index) const {
  // The Class tag is not insisted on, but the name index must be there.
  return Utf8(IndexIn(Item(index)));
}

StringList TConstantPool::ClassNames() const {
  StringList names;
  for (std::size_t i = 1; i <= Count(); ++i) {
    if (Item(i).Tag == kTagClass) names.push_back(ClassNameAt(i));
  }
  return names;
}

StringList TConstantPool::SymbolTexts() const {
  std::set<std::size_t> string_texts;
  for (const TPoolItem& item : items_) {
    if (item.Tag == kTagString) string_texts.insert(IndexIn(item));
  }
  StringList texts;
  for (std::size_t i = 1; i <= Count(); ++i) {
    if (Item(i).Tag == kTagUtf8 && !string_texts.contains(i)) texts.push_back(Utf8(i));
  }
  return texts;
}

std::string TFieldInfo::ModifiersText() const {
  std::string text;
  // At most one access word: the last of public, protected, private wins.
  if (AccessFlags & 0x0001) text = "public ";
  if (AccessFlags & 0x0004) text = "protected ";
  if (AccessFlags & 0x0002) text = "private ";
  if (AccessFlags & 0x0008) text += "static ";
  if (AccessFlags & 0x0010) text += "final ";
  if (AccessFlags & 0x0040) text += "volatile ";
  if (AccessFlags & 0x0080) text += "transient ";
  return text;
}

const TFieldInfo& TFieldList::Item(std::size_t index) const {
  return items_[ListPosition(index, items_.size())];
}

// The rest of the stream is read at once and parsed in memory; a class that
// was read leaves the stream just after the last byte it took.
TClassFile::TClassFile(Stream& stream, TClassFileExtent extent) {
  const std::int64_t start = stream.Position();
  const std::vector<std::uint8_t> bytes = RestOf(stream);
  ClassFileReader in(bytes, kPrematureEnd);
  Parse(in, extent);
  stream.SetPosition(start + static_cast<std::int64_t>(in.Offset()));
}

void TClassFile::Parse(ClassFileReader& in, TClassFileExtent extent) {
  if (in.U32BE() != 0xCAFEBABE) throw EBadMagicNumber("Bad magic number.");
  minor_version_ = in.U16BE();
  major_version_ = in.U16BE();
  pool_ = TConstantPool(ReadConstantPool(in));
  access_flags_ = in.U16BE();
  const std::uint16_t this_class = in.U16BE();
  const std::uint16_t super_class = in.U16BE();
  const std::uint16_t interface_count = in.U16BE();
  this_class_name_ = pool_.ClassNameAt(this_class);
  super_class_name_ = pool_.ClassNameAt(super_class);
  for (std::uint16_t i = 0; i < interface_count; ++i) {
    interfaces_.push_back(pool_.ClassNameAt(in.U16BE()));
  }
  fields_ = TFieldList(ReadInfoList(in));
  methods_ = TFieldList(ReadInfoList(in));
  if (extent == TClassFileExtent::kWhole) attributes_ = ReadAttributes(in, AttributeEnd::kWhole);
}

bool TClassFile::HasMain() const {
  if (!has_main_) has_main_ = FindMain();
  return *has_main_;
}

bool TClassFile::FindMain() const {
  for (std::size_t i = 1; i <= methods_.Count(); ++i) {
    if (MethodName(i) == "main" && MethodDescriptor(i) == kMainDescriptor) {
      return (methods_.Item(i).AccessFlags & (kPublic | kStatic)) == (kPublic | kStatic);
    }
  }
  return false;
}

std::string TClassFile::MethodName(std::size_t index) const {
  return pool_.Utf8(methods_.Item(index).NameIndex);
}

std::string TClassFile::MethodDescriptor(std::size_t index) const {
  return pool_.Utf8(methods_.Item(index).DescriptorIndex);
}

std::string TClassFile::SourceFile() const {
  return TextOf(pool_, FindAttribute(pool_, attributes_, "SourceFile"));
}

std::string TClassFile::ClassSignature() const {
  return TextOf(pool_, FindAttribute(pool_, attributes_, "Signature"));
}

StringList TClassFile::PermittedSubclasses() const {
  return ClassesOf(pool_, FindAttribute(pool_, attributes_, "PermittedSubclasses"));
}

std::vector<TInnerClass> TClassFile::InnerClasses() const {
  const TAttribute* attribute = FindAttribute(pool_, attributes_, "InnerClasses");
  if (attribute == nullptr) return {};
  ClassFileReader in = DataOf(*attribute);
  const std::uint16_t count = in.U16BE();
  std::vector<TInnerClass> rows;
  // A row is eight bytes.
  rows.reserve(std::min<std::size_t>(count, in.Remaining() / 8));
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint16_t inner = in.U16BE();
    in.Skip(4);  // the outer class and the simple name
    const std::uint16_t flags = in.U16BE();
    if (inner != 0) rows.push_back({pool_.ClassNameAt(inner), flags});
  }
  return rows;
}

std::string TClassFile::Signature(const TFieldInfo& member) const {
  return TextOf(pool_, FindAttribute(pool_, member.Attributes, "Signature"));
}

StringList TClassFile::Exceptions(const TFieldInfo& method) const {
  return ClassesOf(pool_, FindAttribute(pool_, method.Attributes, "Exceptions"));
}

std::optional<TConstantValue> TClassFile::ConstantValue(const TFieldInfo& field) const {
  const TAttribute* attribute = FindAttribute(pool_, field.Attributes, "ConstantValue");
  if (attribute == nullptr) return std::nullopt;
  const TPoolItem& item = pool_.Item(DataOf(*attribute).U16BE());
  if (item.Tag == kTagString) return TConstantValue{item.Tag, pool_.Utf8(IndexIn(item))};
  return TConstantValue{item.Tag, item.Data};
}

}  // namespace tovik
