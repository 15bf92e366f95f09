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

using ClassFileReader = TByteCursor<EPrematureEnd>;

// A cursor over the next count bytes of the stream, or over as many as came.
template <std::size_t N>
ClassFileReader ReadBytes(TStream& stream, std::uint8_t (&bytes)[N]) {
  return ClassFileReader({bytes, stream.Read(bytes, N)}, kPrematureEnd);
}

// Reads a class file from a stream as it goes, without reading ahead, so
// that what the reader skips is never held: memory stays bounded whatever
// lengths the file states. A length larger than what the stream has left
// is refused before anything is read or allocated.
class TClassInput {
 public:
  explicit TClassInput(TStream& stream)
      : stream_(stream), left_(std::max<std::int64_t>(stream.Size() - stream.Position(), 0)) {}

  std::uint64_t Offset() const { return offset_; }
  std::uint64_t Remaining() const { return left_; }

  std::uint8_t U8() { return Cursor<1>().U8(); }
  std::uint16_t U16BE() { return Cursor<2>().U16BE(); }
  std::uint32_t U32BE() { return Cursor<4>().U32BE(); }

  std::string Text(std::size_t count) {
    std::string text(Available(count), '\0');
    Fill(text.data(), count);
    return text;
  }
  std::vector<std::uint8_t> Bytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(Available(count));
    Fill(bytes.data(), count);
    return bytes;
  }
  // Reads count bytes through, keeping none.
  void Skip(std::uint64_t count) {
    Available(count);
    std::uint8_t scratch[64 * 1024];
    while (count > 0) {
      const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof scratch));
      Fill(scratch, piece);
      count -= piece;
    }
  }

 private:
  template <std::size_t N>
  ClassFileReader Cursor() {
    Available(N);
    Fill(bytes_, N);
    return ClassFileReader({bytes_, N}, kPrematureEnd);
  }
  std::uint64_t Available(std::uint64_t count) const {
    if (count > left_) throw EPrematureEnd(kPrematureEnd);
    return count;
  }
  void Fill(void* buffer, std::size_t count) {
    if (stream_.Read(buffer, count) != count) throw EPrematureEnd(kPrematureEnd);
    left_ -= count;
    offset_ += count;
  }

  TStream& stream_;
  std::uint64_t left_;
  std::uint64_t offset_ = 0;
  std::uint8_t bytes_[4] = {};
};

// The pool index that a Class, String or other one-index entry holds: the
// u2 at the start of its payload. An entry too short for one is a fault of
// the pool.
std::uint16_t IndexIn(const TPoolItem& item) {
  const std::span payload(reinterpret_cast<const std::uint8_t*>(item.Data.data()),
                          item.Data.size());
  return TByteCursor<EFileFormatException>(payload, kBadPool).U16BE();
}

// A pool index that names no entry, as a fault of the file at the byte where
// the index stands.
[[noreturn]] void BadPoolIndex(std::uint16_t index, std::uint64_t offset) {
  throw EFileFormatException("bad constant pool index " + std::to_string(index) + " at byte " +
                             std::to_string(offset));
}

// Raises BadPoolIndex unless the index names an entry of the pool.
void CheckPoolIndex(const TConstantPool& pool, std::uint16_t index, std::uint64_t offset) {
  if (index == 0 || index > pool.Count()) BadPoolIndex(index, offset);
}

std::uint16_t PayloadSize(std::uint8_t tag, TClassInput& in) {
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

std::vector<TPoolItem> ReadConstantPool(TClassInput& in) {
  const std::uint16_t count = in.U16BE();
  std::vector<TPoolItem> items;
  // No entry is shorter than three bytes.
  items.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, in.Remaining() / 3)));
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

// The attributes whose data the tools decode; the data of every other one
// (Code above all) is skipped. None of these needs more than a count and
// 65,535 rows of eight bytes, so no more of one is kept.
bool IsDecoded(std::string_view name) {
  return name == "SourceFile" || name == "Signature" || name == "PermittedSubclasses" ||
         name == "InnerClasses" || name == "Exceptions" || name == "ConstantValue";
}
constexpr std::uint32_t kLargestDecodedData = 2 + 8 * 65535;

std::vector<TAttribute> ReadAttributes(TClassInput& in, const TConstantPool& pool,
                                       AttributeEnd end) {
  const std::uint16_t count = in.U16BE();
  std::vector<TAttribute> attributes;
  // No attribute is shorter than six bytes.
  attributes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, in.Remaining() / 6)));
  for (std::uint16_t i = 0; i < count; ++i) {
    TAttribute& attribute = attributes.emplace_back();
    const std::uint64_t name_at = in.Offset();
    attribute.NameIndex = in.U16BE();
    attribute.Length = in.U32BE();
    if (end == AttributeEnd::kMayBeCut) {
      attribute.Length =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(attribute.Length, in.Remaining()));
    }
    CheckPoolIndex(pool, attribute.NameIndex, name_at);
    const TPoolItem& name = pool.Item(attribute.NameIndex);
    std::uint32_t kept = 0;
    if (name.Tag == kTagUtf8 && IsDecoded(name.Data.c_str())) {
      kept = std::min(attribute.Length, kLargestDecodedData);
    }
    attribute.Data = in.Bytes(kept);
    in.Skip(attribute.Length - kept);
  }
  return attributes;
}

// A member's name or descriptor: a Utf8 entry of the pool.
std::uint16_t ReadTextIndex(TClassInput& in, const TConstantPool& pool) {
  const std::uint64_t at = in.Offset();
  const std::uint16_t index = in.U16BE();
  CheckPoolIndex(pool, index, at);
  if (pool.Item(index).Tag != kTagUtf8) BadPoolIndex(index, at);
  return index;
}

std::vector<TFieldInfo> ReadInfoList(TClassInput& in, const TConstantPool& pool) {
  const std::uint16_t count = in.U16BE();
  std::vector<TFieldInfo> infos;
  // No entry is shorter than eight bytes.
  infos.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, in.Remaining() / 8)));
  for (std::uint16_t i = 0; i < count; ++i) {
    TFieldInfo& info = infos.emplace_back();
    info.AccessFlags = in.U16BE();
    info.NameIndex = ReadTextIndex(in, pool);
    info.DescriptorIndex = ReadTextIndex(in, pool);
    info.Attributes = ReadAttributes(in, pool, AttributeEnd::kMayBeCut);
  }
  return infos;
}

// The name of the Class entry whose index stands at the input's position;
// the superclass index may be 0, for java/lang/Object and module-info, which
// have none.
std::string ReadClassName(TClassInput& in, const TConstantPool& pool, bool may_be_none = false) {
  const std::uint64_t at = in.Offset();
  const std::uint16_t index = in.U16BE();
  if (index == 0 && may_be_none) return {};
  CheckPoolIndex(pool, index, at);
  const std::uint16_t name = IndexIn(pool.Item(index));
  CheckPoolIndex(pool, name, at);
  return pool.Utf8(name);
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

std::uint8_t ReadU1(TStream& stream) {
  std::uint8_t bytes[1];
  return ReadBytes(stream, bytes).U8();
}
std::uint16_t ReadU2(TStream& stream) {
  std::uint8_t bytes[2];
  return ReadBytes(stream, bytes).U16BE();
}
std::uint32_t ReadU4(TStream& stream) {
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

// The stream is read as the parse goes, and left just after the last byte
// the class took.
TClassFile::TClassFile(TStream& stream, TClassFileExtent extent) {
  TClassInput in(stream);
  if (in.U32BE() != 0xCAFEBABE) throw EBadMagicNumber("Bad magic number.");
  minor_version_ = in.U16BE();
  major_version_ = in.U16BE();
  pool_ = TConstantPool(ReadConstantPool(in));
  access_flags_ = in.U16BE();
  this_class_name_ = ReadClassName(in, pool_);
  super_class_name_ = ReadClassName(in, pool_, true);
  const std::uint16_t interface_count = in.U16BE();
  for (std::uint16_t i = 0; i < interface_count; ++i) {
    interfaces_.push_back(ReadClassName(in, pool_));
  }
  fields_ = TFieldList(ReadInfoList(in, pool_));
  methods_ = TFieldList(ReadInfoList(in, pool_));
  if (extent == TClassFileExtent::kWhole) {
    attributes_ = ReadAttributes(in, pool_, AttributeEnd::kWhole);
  }
}

bool TClassFile::HasMain() const {
  if (!has_main_) has_main_ = FindMain();
  return *has_main_;
}

bool TClassFile::DeclaresAnyMain() const {
  for (std::size_t i = 1; i <= methods_.Count(); ++i) {
    if (MethodName(i) != "main") continue;
    const std::string descriptor = MethodDescriptor(i);
    if (descriptor == kMainDescriptor || descriptor == "()V") return true;
  }
  return false;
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
