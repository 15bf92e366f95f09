#include "classread/classread.h"

#include <algorithm>

namespace tovik {

namespace {

constexpr char kPrematureEnd[] = "premature end of file reached";
constexpr char kBadPool[] = "Error reading constant pool";
constexpr char kMainDescriptor[] = "([Ljava/lang/String;)V";
constexpr std::uint16_t kPublic = 0x0001;
constexpr std::uint16_t kStatic = 0x0008;

template <std::size_t N>
std::uint32_t ReadBigEndian(Stream& stream) {
  std::uint8_t bytes[N];
  if (stream.Read(bytes, N) != N) throw EFileFormatException(kPrematureEnd);
  std::uint32_t value = 0;
  for (std::uint8_t byte : bytes) value = value << 8 | byte;
  return value;
}

// Item i of a 1-based list whose size is count, as list position i - 1.
std::size_t ListPosition(std::size_t index, std::size_t count) {
  if (index == 0 || index > count) {
    throw EListError::OutOfBounds(static_cast<std::int64_t>(index) - 1);
  }
  return index - 1;
}

// Reads the class file's fields knowing how many bytes are left, so that a
// count or length taken from the file never makes it allocate or read for
// bytes that are not there.
class ClassFileReader {
 public:
  explicit ClassFileReader(Stream& stream)
      : stream_(stream), remaining_(std::max<std::int64_t>(stream.Size() - stream.Position(), 0)) {}

  std::uint8_t U1() {
    Take(1);
    return ReadU1(stream_);
  }
  std::uint16_t U2() {
    Take(2);
    return ReadU2(stream_);
  }
  std::uint32_t U4() {
    Take(4);
    return ReadU4(stream_);
  }

  template <typename Bytes>
  Bytes Block(std::size_t count) {
    Take(count);
    Bytes block(count, 0);
    if (stream_.Read(block.data(), count) != count) throw EFileFormatException(kPrematureEnd);
    return block;
  }

  std::int64_t Remaining() const { return remaining_; }

 private:
  void Take(std::size_t count) {
    if (static_cast<std::int64_t>(count) > remaining_) throw EFileFormatException(kPrematureEnd);
    remaining_ -= static_cast<std::int64_t>(count);
  }

  Stream& stream_;
  std::int64_t remaining_;
};

std::uint16_t PayloadSize(std::uint8_t tag, ClassFileReader& in) {
  switch (tag) {
    case kTagUtf8:
      return in.U2();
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
  const std::uint16_t count = in.U2();
  std::vector<TPoolItem> items;
  // No entry is shorter than three bytes.
  items.reserve(std::min<std::size_t>(count, static_cast<std::size_t>(in.Remaining() / 3)));
  while (items.size() + 1 < count) {
    TPoolItem item;
    item.Tag = in.U1();
    item.Size = PayloadSize(item.Tag, in);
    item.Data = in.Block<std::string>(item.Size);
    items.push_back(std::move(item));
    // A Long or Double takes two indexes; the second one holds nothing.
    if (items.back().Tag == kTagLong || items.back().Tag == kTagDouble) items.emplace_back();
  }
  return items;
}

TAttribute ReadAttribute(ClassFileReader& in) {
  TAttribute attribute;
  attribute.NameIndex = in.U2();
  attribute.Length = in.U4();
  // A length that runs past the data takes what remains; a later field then
  // finds the file short.
  attribute.Length =
      static_cast<std::uint32_t>(std::min<std::int64_t>(attribute.Length, in.Remaining()));
  attribute.Data = in.Block<std::vector<std::uint8_t>>(attribute.Length);
  return attribute;
}

std::vector<TFieldInfo> ReadInfoList(ClassFileReader& in) {
  const std::uint16_t count = in.U2();
  std::vector<TFieldInfo> infos;
  // No entry is shorter than eight bytes.
  infos.reserve(std::min<std::size_t>(count, static_cast<std::size_t>(in.Remaining() / 8)));
  for (std::uint16_t i = 0; i < count; ++i) {
    TFieldInfo& info = infos.emplace_back();
    info.AccessFlags = in.U2();
    info.NameIndex = in.U2();
    info.DescriptorIndex = in.U2();
    const std::uint16_t attribute_count = in.U2();
    for (std::uint16_t i = 0; i < attribute_count; ++i)
      info.Attributes.push_back(ReadAttribute(in));
  }
  return infos;
}

}  // namespace

std::uint8_t ReadU1(Stream& stream) { return static_cast<std::uint8_t>(ReadBigEndian<1>(stream)); }
std::uint16_t ReadU2(Stream& stream) {
  return static_cast<std::uint16_t>(ReadBigEndian<2>(stream));
}
std::uint32_t ReadU4(Stream& stream) { return ReadBigEndian<4>(stream); }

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

TClassFile::TClassFile(Stream& stream) {
  ClassFileReader in(stream);
  if (in.U4() != 0xCAFEBABE) throw EBadMagicNumber("Bad magic number.");
  minor_version_ = in.U2();
  major_version_ = in.U2();
  pool_ = TConstantPool(ReadConstantPool(in));
  access_flags_ = in.U2();
  const std::uint16_t this_class = in.U2();
  const std::uint16_t super_class = in.U2();
  const std::uint16_t interface_count = in.U2();
  this_class_name_ = pool_.ClassNameAt(this_class);
  super_class_name_ = pool_.ClassNameAt(super_class);
  for (std::uint16_t i = 0; i < interface_count; ++i) {
    interfaces_.push_back(pool_.ClassNameAt(in.U2()));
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
