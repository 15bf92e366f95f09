#include "classread/classread.h"

#include <algorithm>
#include <span>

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

TAttribute ReadAttribute(ClassFileReader& in) {
  TAttribute attribute;
  attribute.NameIndex = in.U16BE();
  attribute.Length = in.U32BE();
  // A length that runs past the data takes what remains; a later field then
  // finds the file short.
  attribute.Length =
      static_cast<std::uint32_t>(std::min<std::size_t>(attribute.Length, in.Remaining()));
  const std::span<const std::uint8_t> data = in.Take(attribute.Length);
  attribute.Data.assign(data.begin(), data.end());
  return attribute;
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
    const std::uint16_t attribute_count = in.U16BE();
    for (std::uint16_t i = 0; i < attribute_count; ++i)
      info.Attributes.push_back(ReadAttribute(in));
  }
  return infos;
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
  const TPoolItem& item = Item(index);
  // The Class tag is not insisted on, but the name index must be there.
  if (item.Size < 2) throw EFileFormatException(kBadPool);
  const auto high = static_cast<std::uint8_t>(item.Data[0]);
  const auto low = static_cast<std::uint8_t>(item.Data[1]);
  return Utf8(high << 8 | low);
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
// was read leaves the stream just after its last method.
TClassFile::TClassFile(Stream& stream) {
  const std::int64_t start = stream.Position();
  const std::vector<std::uint8_t> bytes = RestOf(stream);
  ClassFileReader in(bytes, kPrematureEnd);
  Parse(in);
  stream.SetPosition(start + static_cast<std::int64_t>(in.Offset()));
}

void TClassFile::Parse(ClassFileReader& in) {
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

}  // namespace tovik
