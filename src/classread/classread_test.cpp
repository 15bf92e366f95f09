/*
 * Tests the class-file reader TClassFile against bytes built from a ClassSpec and Pool by the test
 * builder, and in one test against a class compiled by javac. Parse wraps the bytes in a
 * TMemoryStream and reads them up to an extent. The default extent is kThroughMethods, so class
 * attributes are read only when a test passes kWhole. Failing cases are checked by the text of the
 * exception raised, through ThrownMessage and MessageOf. A custom stream, ZerosAfter, stands in
 * for inputs too large to hold and records how large a read the reader asks for.
 */
#include "classread/classread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "testing/class_file_builder.h"

namespace tovik {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test_classes::Attribute;
using test_classes::BuildClass;
using test_classes::ClassSpec;
using test_classes::IntConstant;
using test_classes::MakeMember;
using test_classes::Member;
using test_classes::Pool;
using test_classes::TextConstant;
using test_classes::WithThrows;
using test_classes::WithValue;

// Descriptor of a method taking String[] and returning void, the form that HasMain and
// DeclaresAnyMain look for.
constexpr char kMain[] = "([Ljava/lang/String;)V";

// The bytes are copied one by one, so zero bytes inside a std::string built with an explicit
// length survive.
Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A class com/acme/App extends java/lang/Object with the given methods.
ClassSpec App(std::vector<Member> methods = {}) {
  // The builder's defaults fill the rest of the spec; the first test shows them as major version
  // 61, access flags 0x0021 and superclass java/lang/Object.
  ClassSpec spec;
  spec.Name = "com/acme/App";
  spec.Methods = std::move(methods);
  return spec;
}

// The bytes of a file that has no class attributes, cut right after its
// methods, before the attributes' count.
Bytes CutAfterTheMethods(Bytes bytes) {
  // The last two bytes are the big-endian class attributes count; their OR is zero only for a
  // count of 0. EXPECT only records the failure, so the cut still happens.
  EXPECT_EQ(bytes[bytes.size() - 2] | bytes[bytes.size() - 1], 0) << "has class attributes";
  // Dropping the count leaves a file that ends exactly after the methods table: complete for a
  // kThroughMethods read, short for a kWhole read.
  bytes.resize(bytes.size() - 2);
  return bytes;
}

// The stream lives only for this call; the constructor does the whole read from it.
TClassFile Parse(const Bytes& bytes, TClassFileExtent extent = TClassFileExtent::kThroughMethods) {
  TMemoryStream stream(bytes);
  return TClassFile(stream, extent);
}

// The message of the E that the call raises.
template <typename E>
std::string ThrownMessage(const std::function<void()>& call) {
  // Only E is caught, so any other exception type escapes and fails the test. A call that returns
  // normally yields a sentinel that matches no expected message.
  try {
    call();
  } catch (const E& error) {
    return error.Message();
  }
  return "(no exception)";
}

// Parses the bytes only for the exception they raise; the parsed file is discarded.
template <typename E>
std::string MessageOf(const Bytes& bytes,
                      TClassFileExtent extent = TClassFileExtent::kThroughMethods) {
  return ThrownMessage<E>([&] { Parse(bytes, extent); });
}

// The field flags 0x001A are private 0x0002, static 0x0008 and final 0x0010, hence "private static
// final ". Members are numbered from 1, so Item(1) is the only field and MethodName(2) is the
// second method.
TEST(ClassReadTest, ReadsNamesVersionsAndMembers) {
  ClassSpec spec = App({MakeMember("main", kMain, 0x0009), MakeMember("run", "()V")});
  spec.Interfaces = {"java/lang/Runnable", "java/io/Closeable"};
  spec.Fields = {MakeMember("count", "I", 0x001A)};
  const TClassFile file = Parse(BuildClass(spec));

  EXPECT_EQ(file.MajorVersion(), 61);
  EXPECT_EQ(file.AccessFlags(), 0x0021);
  EXPECT_EQ(file.ThisClassName(), "com/acme/App");
  EXPECT_EQ(file.SuperClassName(), "java/lang/Object");
  EXPECT_EQ(file.Interfaces(), (StringList{"java/lang/Runnable", "java/io/Closeable"}));
  ASSERT_EQ(file.Fields().Count(), 1u);
  EXPECT_EQ(file.ConstantPool().Utf8(file.Fields().Item(1).NameIndex), "count");
  EXPECT_EQ(file.Fields().Item(1).ModifiersText(), "private static final ");
  ASSERT_EQ(file.Methods().Count(), 2u);
  EXPECT_EQ(file.MethodName(2), "run");
  EXPECT_EQ(file.MethodDescriptor(2), "()V");
  // Index 3 with two methods is past the list and raises EListError, not a format error.
  EXPECT_THROW(file.MethodName(3), EListError);
}

// Sizes 0 to 3 hold less than the magic number, yet they too must report a short file rather than
// a bad magic.
TEST(ClassReadTest, ShortStreamsAreCutOffNotBadMagic) {
  const Bytes whole = BuildClass(App());
  for (std::size_t size : {0, 1, 2, 3, 7, 9, 20, 40}) {
    // Takes the first size bytes of a complete class.
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(MessageOf<EFileFormatException>(cut), "premature end of file reached")
        << size << " bytes";
  }
}

TEST(ClassReadTest, ZipGivenAsClassFileHasBadMagic) {
  // The 40 zero bytes make the input long enough that the only fault left is the zip signature in
  // the magic slot.
  const Bytes zip = BytesOf("PK\x03\x04" + std::string(40, '\0'));
  EXPECT_EQ(MessageOf<EBadMagicNumber>(zip), "Bad magic number.");
}

TEST(ClassReadTest, UnknownPoolTagsAreRefused) {
  // Each tag is tried in its own one-entry pool whose payload is 4 zero bytes.
  for (std::uint8_t tag : {0, 2, 13, 14, 21, 255}) {
    Pool pool;
    pool.Entry(tag, std::string(4, '\0'));
    EXPECT_EQ(MessageOf<EFileFormatException>(BuildClass(App(), std::move(pool))),
              "Error reading constant pool")
        << "tag " << int{tag};
  }
}

TEST(ClassReadTest, ReadsThePoolEntriesOfLaterJavaVersions) {
  Pool pool;
  // Pairs of tag and payload size. All payloads are 0x7F bytes, so any index they hold names
  // nothing; the read still succeeds, so these indexes are not checked while the pool is read.
  const std::pair<std::uint8_t, std::size_t> entries[] = {
      {kTagMethodHandle, 3},  {kTagMethodType, 2}, {kTagDynamic, 4},
      {kTagInvokeDynamic, 4}, {kTagModule, 2},     {kTagPackage, 2}};
  for (const auto& [tag, size] : entries) pool.Entry(tag, std::string(size, '\x7F'));
  const TClassFile file = Parse(BuildClass(App(), std::move(pool)));
  EXPECT_EQ(file.ThisClassName(), "com/acme/App");
  // The first entry, the 3-byte MethodHandle, records its payload size.
  EXPECT_EQ(file.ConstantPool().Item(1).Size, 3);
}

TEST(ClassReadTest, LongAndDoubleTakeTwoIndexes) {
  Pool pool;
  // The Long takes long_index and long_index + 1, and the Double takes the next two.
  const std::uint16_t long_index = pool.Entry(kTagLong, std::string(8, '\x01'));
  pool.Entry(kTagDouble, std::string(8, '\x02'));
  // Getting 6 here shows that the two 8-byte entries took four indexes ahead of the class's own
  // entries.
  EXPECT_EQ(pool.Class("com/acme/App"), 6);
  const TClassFile file = Parse(BuildClass(App(), std::move(pool)));

  EXPECT_EQ(file.ThisClassName(), "com/acme/App");
  EXPECT_EQ(file.SuperClassName(), "java/lang/Object");
  const TConstantPool& constants = file.ConstantPool();
  EXPECT_EQ(constants.Item(long_index).Tag, kTagLong);
  EXPECT_EQ(constants.Item(long_index).Data, std::string(8, '\x01'));
  // The second index of a Long reads back as an entry with tag 0.
  EXPECT_EQ(constants.Item(long_index + 1).Tag, 0);
  EXPECT_EQ(constants.Item(long_index + 2).Tag, kTagDouble);
}

// this_class must name a Class entry whose name index names a Utf8 entry. A target that is not a
// Class entry fails while the pool is read; a Class entry whose name lands on an Integer or on the
// empty slot after a Double fails with the UTF8 message.
TEST(ClassReadTest, ClassIndexMustLandOnAnEntryWithANameIndex) {
  struct Case {
    const char* what;
    std::uint16_t (*target)(Pool&);
    const char* message;
  };
  const Case cases[] = {
      {"slot after a Long",
       [](Pool& p) -> std::uint16_t { return p.Entry(kTagLong, "12345678") + 1; },
       "Error reading constant pool"},
      {"one-byte Utf8", [](Pool& p) { return p.Utf8("x"); }, "Error reading constant pool"},
      {"name index on an Integer",
       [](Pool& p) {
         const auto integer = p.Entry(kTagInteger, std::string(4, '\1'));
         return p.Entry(kTagClass, Pool::IndexBytes(integer));
       },
       "Not a valid UTF8 String entry"},
      {"name index on the slot after a Double",
       [](Pool& p) {
         const auto empty = p.Entry(kTagDouble, "12345678") + 1;
         return p.Entry(kTagClass, Pool::IndexBytes(static_cast<std::uint16_t>(empty)));
       },
       "Not a valid UTF8 String entry"},
  };
  for (const Case& c : cases) {
    Pool pool;
    ClassSpec spec = App();
    // Each case gets a fresh pool, since target adds entries to it and returns the index to aim
    // at.
    spec.ThisClassIndex = c.target(pool);
    EXPECT_EQ(MessageOf<EFileFormatException>(BuildClass(spec, std::move(pool))), c.message)
        << c.what;
  }
}

// A pool index that names no entry of the kind it should is a fault of the
// file, named with the index and the byte it stands at.
TEST(ClassReadTest, PoolIndexOutsideThePoolIsAFormatErrorAtItsByte) {
  // Index 0 names no entry, and 200 lies past the small pool of App().
  ClassSpec no_this = App();
  no_this.ThisClassIndex = 0;
  ClassSpec past = App();
  past.SuperClassIndex = 200;
  const std::pair<ClassSpec, int> cases[] = {{no_this, 0}, {past, 200}};
  for (const auto& [spec, index] : cases) {
    const Bytes bytes = BuildClass(spec);
    const std::string text = MessageOf<EFileFormatException>(bytes);
    const std::string prefix = "bad constant pool index " + std::to_string(index) + " at byte ";
    ASSERT_TRUE(text.starts_with(prefix)) << text;
    // stoul stops at the first non-digit, so any text after the offset is ignored.
    const std::size_t at = std::stoul(text.substr(prefix.size()));
    ASSERT_LT(at + 1, bytes.size());
    // << binds tighter than |, so this is the big-endian value; for index 200 the bytes are 0x00
    // and 0xC8.
    EXPECT_EQ(bytes[at] << 8 | bytes[at + 1], index) << text;
  }
}

// java/lang/Object and module-info have no superclass: index 0.
TEST(ClassReadTest, AClassWithoutASuperclassReadsWithAnEmptyOne) {
  // A spec without methods; only the superclass index 0 matters here.
  ClassSpec object;
  object.Name = "java/lang/Object";
  object.SuperClassIndex = 0;
  EXPECT_EQ(Parse(BuildClass(object)).SuperClassName(), "");
}

// A method whose name or descriptor index names no text fails the read,
// not a later question about main.
TEST(ClassReadTest, AMemberIndexThatNamesNoTextIsAFormatError) {
  Bytes bytes = BuildClass(App({MakeMember("main", kMain, 0x0009)}));
  // The last method's name index: after its flags, 2 + 2 + 2 + 2 bytes
  // (attributes count 0) before the end, then the class attributes count.
  const std::size_t name_at = bytes.size() - 2 - 8 + 2;
  // 0xFFFF is 65535, past any pool built here, and the message must quote the offset where these
  // two bytes start.
  bytes[name_at] = 0xFF;
  bytes[name_at + 1] = 0xFF;
  EXPECT_EQ(MessageOf<EFileFormatException>(bytes),
            "bad constant pool index 65535 at byte " + std::to_string(name_at));
}

// 0x0009 is public plus static, and 0x0039 adds final 0x0010 and synchronized 0x0020. The search
// stops at the first method with the name main and descriptor kMain and judges its flags: a ()V
// main before it is passed over, but a static-only main before a public static one gives false.
TEST(ClassReadTest, HasMainNeedsPublicStaticAndTheStringArrayDescriptor) {
  struct Case {
    const char* what;
    std::vector<Member> methods;
    bool has_main;
  };
  const Case cases[] = {
      {"public static", {MakeMember("main", kMain, 0x0009)}, true},
      {"also final and synchronized", {MakeMember("main", kMain, 0x0039)}, true},
      {"no methods", {}, false},
      {"static only", {MakeMember("main", kMain, 0x0008)}, false},
      {"public only", {MakeMember("main", kMain, 0x0001)}, false},
      {"other descriptor", {MakeMember("main", "([Ljava/lang/String;)I", 0x0009)}, false},
      {"other name case", {MakeMember("Main", kMain, 0x0009)}, false},
      {"other descriptor first",
       {MakeMember("main", "()V", 0x0009), MakeMember("main", kMain, 0x0009)},
       true},
      {"first match decides",
       {MakeMember("main", kMain, 0x0008), MakeMember("main", kMain, 0x0009)},
       false},
  };
  for (const Case& c : cases) {
    const TClassFile file = Parse(BuildClass(App(c.methods)));
    EXPECT_EQ(file.HasMain(), c.has_main) << c.what;
    // Asking twice checks that the answer does not change once it has been given.
    EXPECT_EQ(file.HasMain(), c.has_main) << c.what << ", asked again";
  }
}

// Any method named main with descriptor kMain or ()V counts here, whatever its flags; (I)V and
// other names do not.
TEST(ClassReadTest, DeclaresAnyMainTakesJava25sMainsOfAnyModifiers) {
  const std::pair<std::vector<Member>, bool> cases[] = {
      {{MakeMember("main", kMain, 0x0000)}, true}, {{MakeMember("main", "()V", 0x0001)}, true},
      {{MakeMember("main", "()V", 0x0008)}, true}, {{MakeMember("main", "(I)V", 0x0009)}, false},
      {{MakeMember("run", "()V", 0x0009)}, false}, {{}, false},
  };
  for (const auto& [methods, declares] : cases) {
    // Failure messages show the first method's descriptor, or nothing for the empty case.
    EXPECT_EQ(Parse(BuildClass(App(methods))).DeclaresAnyMain(), declares)
        << (methods.empty() ? "" : methods[0].Descriptor);
  }
}

// Only the attributes the tools decode keep their data; the others are read
// through, their full length noted, their data never held.
TEST(ClassReadTest, AttributesTheToolsDoNotDecodeAreSkippedWithTheirLength) {
  // The builder writes the Signature attribute first, then the listed ones. 70000 bytes is more
  // than 64 KiB, so the skip must handle lengths beyond 16 bits.
  Member main = MakeMember("main", kMain, 0x0009);
  main.Signature = "()V";
  main.Attributes = {{"Big", std::string(70000, 'c')}, {"Small", "abc"}};
  const TClassFile file = Parse(BuildClass(App({main})));
  const TFieldInfo& read = file.Methods().Item(1);
  ASSERT_EQ(read.Attributes.size(), 3u);
  EXPECT_EQ(file.ConstantPool().Utf8(read.Attributes[0].NameIndex), "Signature");
  // The kept Signature data is its 2-byte pool index.
  EXPECT_EQ(read.Attributes[0].Data.size(), 2u);
  EXPECT_EQ(file.Signature(read), "()V");
  EXPECT_EQ(read.Attributes[1].Length, 70000u);
  EXPECT_TRUE(read.Attributes[1].Data.empty());
  EXPECT_EQ(file.ConstantPool().Utf8(read.Attributes[2].NameIndex), "Small");
  EXPECT_EQ(read.Attributes[2].Length, 3u);
  EXPECT_TRUE(read.Attributes[2].Data.empty());
}

// A stream of zeros of any size, held nowhere; it notes the largest read
// asked of it.
class ZerosAfter : public TStream {
 public:
  // head is served first; zeros follow until size bytes in all have been read.
  ZerosAfter(Bytes head, std::int64_t size) : head_(std::move(head)), size_(size) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    // Records the largest count asked for, so a test can bound the reader's chunk size.
    largest_read = std::max(largest_read, count);
    // n is the request clipped to the bytes left before size_.
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, size_ - position_));
    auto* out = static_cast<std::uint8_t*>(buffer);
    // The part of this read still inside head, kept between 0 and n; for example, a 100-byte head
    // at position 90 with n = 64 gives 10 head bytes and 54 zeros.
    const auto from_head = static_cast<std::size_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(head_.size()) - position_, 0, static_cast<std::int64_t>(n)));
    if (from_head > 0) std::copy_n(head_.begin() + position_, from_head, out);
    std::fill(out + from_head, out + n, 0);
    position_ += static_cast<std::int64_t>(n);
    return n;
  }
  std::size_t Write(const void*, std::size_t) override { return 0; }
  // Moves the position with no bounds check and returns the new position, as Read expects.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    if (origin == TSeekOrigin::kBeginning) position_ = offset;
    if (origin == TSeekOrigin::kCurrent) position_ += offset;
    if (origin == TSeekOrigin::kEnd) position_ = size_ + offset;
    return position_;
  }
  std::size_t largest_read = 0;

 private:
  Bytes head_;
  std::int64_t size_;
  std::int64_t position_ = 0;
};

// A class whose last method states an attribute of nearly 2 GiB is read
// through in small pieces, whatever it states; a length past the stream's
// end takes what is there for a member, and fails at once for the class.
TEST(ClassReadTest, AHugeAttributeIsReadThroughInBoundedPieces) {
  // 0x7FFF0000 is just under 2^31 bytes.
  constexpr std::uint32_t kHuge = 0x7FFF0000;
  Member main = MakeMember("main", kMain, 0x0009);
  // The third element is the attribute's stated length; its data is empty, and the stream supplies
  // the bytes instead.
  main.Attributes = {{"Code", "", kHuge}};
  const Bytes head = CutAfterTheMethods(BuildClass(App({main})));
  // The stream holds exactly head plus the stated length, so the attribute is complete but never
  // stored.
  ZerosAfter stream(head, static_cast<std::int64_t>(head.size()) + kHuge);
  const TClassFile file(stream);
  EXPECT_TRUE(file.HasMain());
  EXPECT_EQ(file.Methods().Item(1).Attributes[0].Length, kHuge);
  // Ending exactly at the stream's end shows the reader skipped the whole stated length.
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(head.size()) + kHuge);
  EXPECT_LE(stream.largest_read, 64u * 1024);

  ClassSpec spec = App();
  spec.Attributes = {{"Extra", "", kHuge}};
  const Bytes whole = BuildClass(spec);
  // This stream ends with the built bytes, so the class attribute's stated length runs past its
  // end.
  ZerosAfter short_stream(whole, static_cast<std::int64_t>(whole.size()));
  EXPECT_THROW(TClassFile(short_stream, TClassFileExtent::kWhole), EPrematureEnd);
  // Even when the read fails, the reader never asks for more than 64 KiB at once.
  EXPECT_LE(short_stream.largest_read, 64u * 1024);
}

TEST(ClassReadTest, TruncationInsideTheLastAttributeKeepsWhatRemains) {
  Member main = MakeMember("main", kMain, 0x0009);
  // The attribute states 100000 bytes but carries 9, so after the cut the file ends within its
  // stated span.
  main.Attributes = {{"Code", "only this", 100000}};
  const Bytes cut = CutAfterTheMethods(BuildClass(App({main})));
  const TClassFile file = Parse(cut);
  const TAttribute& attribute = file.Methods().Item(1).Attributes[0];
  // Length records the 9 bytes actually present, not the 100000 stated.
  EXPECT_EQ(attribute.Length, 9u);
  EXPECT_TRUE(file.HasMain());
  // Read whole, the file has no class attributes after it.
  EXPECT_EQ(MessageOf<EFileFormatException>(cut, TClassFileExtent::kWhole),
            "premature end of file reached");

  // Cut short anywhere else, a later field finds no bytes.
  Member earlier = MakeMember("a", "()V");
  // Here the stated length swallows the following method, so the reader finds no bytes for what
  // comes after.
  earlier.Attributes = {{"Code", "x", 100000}};
  EXPECT_EQ(MessageOf<EFileFormatException>(
                BuildClass(App({earlier, MakeMember("main", kMain, 0x0009)}))),
            "premature end of file reached");
}

TEST(ClassReadTest, AClassAttributeIsThereWholeOrTheFileIsShort) {
  ClassSpec spec = App();
  // States 4 bytes but carries 3.
  spec.Attributes = {{"Extra", "abc", 4}};
  EXPECT_EQ(MessageOf<EFileFormatException>(BuildClass(spec), TClassFileExtent::kWhole),
            "premature end of file reached");
  // Read only through the methods, the short class attribute is never reached.
  EXPECT_EQ(Parse(BuildClass(spec)).ThisClassName(), "com/acme/App");

  // A count of class attributes that the file has no bytes for.
  Bytes many = BuildClass(App());
  // Sets the class attributes count to 65535.
  many[many.size() - 2] = 0xFF;
  many[many.size() - 1] = 0xFF;
  EXPECT_EQ(MessageOf<EFileFormatException>(many, TClassFileExtent::kWhole),
            "premature end of file reached");
}

// The class sits after 4 junk bytes and before trailing text; the reader must start at the
// stream's position and consume nothing past its extent.
TEST(ClassReadTest, ReadsFromThePositionAndStopsAtTheEndOfTheExtent) {
  ClassSpec spec = App({MakeMember("main", kMain, 0x0009)});
  spec.SourceFile = "App.java";
  const Bytes class_bytes = BuildClass(spec);
  Bytes bytes = BytesOf("junk");
  bytes.insert(bytes.end(), class_bytes.begin(), class_bytes.end());
  const std::int64_t class_end = static_cast<std::int64_t>(bytes.size());
  const Bytes after = BytesOf("anything at all");
  bytes.insert(bytes.end(), after.begin(), after.end());

  struct Case {
    TClassFileExtent extent;
    std::int64_t end;
    const char* source_file;
  };
  // The class attributes are their count and the SourceFile attribute's
  // eight bytes.
  for (const Case& c : {Case{TClassFileExtent::kThroughMethods, class_end - 10, ""},
                        Case{TClassFileExtent::kWhole, class_end, "App.java"}}) {
    TMemoryStream stream(bytes);
    // Starting at 4 skips "junk", so the magic is the first thing read.
    stream.SetPosition(4);
    const TClassFile file(stream, c.extent);
    EXPECT_EQ(file.ThisClassName(), "com/acme/App");
    // kThroughMethods stops before the 2-byte count and the 8-byte SourceFile attribute (name
    // index 2, length 4, data 2), which is why the end is class_end - 10; kWhole stops at
    // class_end, before the trailing text.
    EXPECT_EQ(stream.Position(), c.end);
    EXPECT_EQ(file.SourceFile(), c.source_file);
  }
}

// Utf8 returns the stored bytes undecoded, so the two-byte é stays as-is, and text is cut at the
// first zero byte.
TEST(ClassReadTest, Utf8ComesBackAsRawBytesUpToTheFirstZero) {
  Pool pool;
  const std::uint16_t accented = pool.Utf8("caf\xC3\xA9");
  const std::uint16_t with_zero = pool.Utf8(std::string("ab\0cd", 5));
  const TClassFile file = Parse(BuildClass(App(), std::move(pool)));
  EXPECT_EQ(file.ConstantPool().Utf8(accented), "caf\xC3\xA9");
  EXPECT_EQ(file.ConstantPool().Utf8(with_zero), "ab");
  // Size still records all 5 stored bytes, even though Utf8 returns only 2.
  EXPECT_EQ(file.ConstantPool().Item(with_zero).Size, 5);
}

TEST(ClassReadTest, CountsLargerThanTheFileFailAsShort) {
  // A methods_count of 65535 with no methods after it.
  Bytes many_methods = CutAfterTheMethods(BuildClass(App()));
  // Sets the methods count to 65535.
  many_methods[many_methods.size() - 2] = 0xFF;
  many_methods[many_methods.size() - 1] = 0xFF;
  // Each case states a count or length that the bytes that follow cannot back, and each must fail
  // as a short file.
  const Bytes cases[] = {
      // A constant pool count of 65535 in a 20-byte file.
      BytesOf(std::string("\xCA\xFE\xBA\xBE\0\0\0\x3D\xFF\xFF\1\0\7"
                          "abcdefg",
                          20)),
      // A Utf8 entry of 65535 bytes with three present.
      BytesOf(std::string("\xCA\xFE\xBA\xBE\0\0\0\x3D\0\2\1\xFF\xFF"
                          "abc",
                          16)),
      many_methods,
  };
  // All three must give the same short-file message.
  for (const Bytes& bytes : cases) {
    EXPECT_EQ(MessageOf<EFileFormatException>(bytes), "premature end of file reached");
  }
}

// Covers every attribute the reader decodes, at class and member level, plus one it does not know.
TEST(ClassReadTest, DecodesTheAttributesOfTheClassAndOfItsMembers) {
  ClassSpec spec = App({WithThrows(MakeMember("run", "()V"), {"java/io/IOException", "p/Fault"})});
  spec.Methods[0].Signature = "<T:Ljava/lang/Object;>()V";
  spec.Fields = {
      WithValue(MakeMember("LIMIT", "I", 0x0019), IntConstant(-2)),
      WithValue(MakeMember("NAME", "Ljava/lang/String;", 0x0019), TextConstant("caf\xC3\xA9")),
      MakeMember("plain", "J")};
  // Together with the Signature, PermittedSubclasses, InnerClasses and the Unknown attribute, this
  // makes the five class attributes expected below.
  spec.SourceFile = "App.java";
  spec.Signature = "Ljava/lang/Object;Ljava/lang/Comparable<Lcom/acme/App;>;";
  spec.PermittedSubclasses = {"com/acme/B", "com/acme/A"};
  spec.InnerClasses = {{"com/acme/App$Part", "com/acme/App", "Part", 0x0008},
                       {"com/acme/App", "com/acme/Outer", "App", 0x0009},
                       {"com/acme/App$1", "", "", 0x0010}};
  spec.Attributes = {{"Unknown", "anything"}};
  const TClassFile file = Parse(BuildClass(spec), TClassFileExtent::kWhole);

  // Unknown attributes count as well.
  EXPECT_EQ(file.Attributes().size(), 5u);
  EXPECT_EQ(file.SourceFile(), "App.java");
  EXPECT_EQ(file.ClassSignature(), spec.Signature);
  // Order is kept as written, not sorted.
  EXPECT_EQ(file.PermittedSubclasses(), (StringList{"com/acme/B", "com/acme/A"}));
  const std::vector<TInnerClass> inner = file.InnerClasses();
  ASSERT_EQ(inner.size(), 3u);
  EXPECT_EQ(inner[0].Name, "com/acme/App$Part");
  EXPECT_EQ(inner[0].AccessFlags, 0x0008);
  EXPECT_EQ(inner[1].Name, "com/acme/App");
  EXPECT_EQ(inner[1].AccessFlags, 0x0009);
  // A row with no outer class and no simple name still reads, keeping its own name and flags.
  EXPECT_EQ(inner[2].Name, "com/acme/App$1");
  EXPECT_EQ(inner[2].AccessFlags, 0x0010);

  const TFieldInfo& run = file.Methods().Item(1);
  EXPECT_EQ(file.Signature(run), "<T:Ljava/lang/Object;>()V");
  EXPECT_EQ(file.Exceptions(run), (StringList{"java/io/IOException", "p/Fault"}));
  const auto limit = file.ConstantValue(file.Fields().Item(1));
  ASSERT_TRUE(limit);
  EXPECT_EQ(limit->Tag, kTagInteger);
  // IntConstant(-2) is stored big-endian in two's complement: FF FF FF FE.
  EXPECT_EQ(limit->Value, "\xFF\xFF\xFF\xFE");
  const auto name = file.ConstantValue(file.Fields().Item(2));
  ASSERT_TRUE(name);
  EXPECT_EQ(name->Tag, kTagString);
  // A String constant comes back as the text of its Utf8 entry, not as a pool index.
  EXPECT_EQ(name->Value, "caf\xC3\xA9");
  const TFieldInfo& plain = file.Fields().Item(3);
  // A field with no attributes yields no constant, an empty signature and no exceptions.
  EXPECT_FALSE(file.ConstantValue(plain));
  EXPECT_EQ(file.Signature(plain), "");
  EXPECT_TRUE(file.Exceptions(plain).empty());

  // Read through the methods, the same bytes have no class attributes.
  const TClassFile head = Parse(BuildClass(spec));
  EXPECT_TRUE(head.Attributes().empty());
  EXPECT_EQ(head.SourceFile(), "");
  EXPECT_TRUE(head.InnerClasses().empty());
}

TEST(ClassReadTest, AttributesThatDoNotHoldWhatTheirNameSaysFailWhenAskedFor) {
  // Entry 2 of every file of App() is its own Class entry.
  const std::string own_class = Pool::IndexBytes(2);
  // Each case pairs a malformed attribute with the accessor that decodes it and the message that
  // accessor must raise.
  struct Case {
    const char* what;
    Attribute attribute;
    void (*read)(const TClassFile&);
    const char* message;
  };
  const Case cases[] = {
      {"SourceFile of one byte",
       {"SourceFile", "\1"},
       [](const TClassFile& f) { f.SourceFile(); },
       "premature end of file reached"},
      {"Signature without an index",
       {"Signature", ""},
       [](const TClassFile& f) { f.ClassSignature(); },
       "premature end of file reached"},
      {"SourceFile naming a Class entry",
       {"SourceFile", own_class},
       [](const TClassFile& f) { f.SourceFile(); },
       "Not a valid UTF8 String entry"},
      {"PermittedSubclasses short of its count",
       {"PermittedSubclasses", Pool::IndexBytes(2) + own_class},
       [](const TClassFile& f) { f.PermittedSubclasses(); },
       "premature end of file reached"},
      {"PermittedSubclasses past the pool",
       {"PermittedSubclasses", Pool::IndexBytes(1) + Pool::IndexBytes(999)},
       [](const TClassFile& f) { f.PermittedSubclasses(); },
       "List index out of bounds (998)"},
      {"InnerClasses row cut short",
       {"InnerClasses", Pool::IndexBytes(1) + own_class + std::string(4, '\0')},
       [](const TClassFile& f) { f.InnerClasses(); },
       "premature end of file reached"},
      {"InnerClasses count past its rows",
       {"InnerClasses", Pool::IndexBytes(65535)},
       [](const TClassFile& f) { f.InnerClasses(); },
       "premature end of file reached"},
      {"Exceptions short of its count",
       {"Exceptions", Pool::IndexBytes(1)},
       [](const TClassFile& f) { f.Exceptions(f.Methods().Item(1)); },
       "premature end of file reached"},
      {"Signature of a member without an index",
       {"Signature", ""},
       [](const TClassFile& f) { f.Signature(f.Methods().Item(1)); },
       "premature end of file reached"},
      {"ConstantValue of one byte",
       {"ConstantValue", "\1"},
       [](const TClassFile& f) { f.ConstantValue(f.Fields().Item(1)); },
       "premature end of file reached"},
      {"ConstantValue past the pool",
       {"ConstantValue", Pool::IndexBytes(999)},
       [](const TClassFile& f) { f.ConstantValue(f.Fields().Item(1)); },
       "List index out of bounds (998)"},
  };
  // The whole read at kWhole succeeds for every case, so malformed attribute data is only found
  // when its accessor runs.
  for (const Case& c : cases) {
    // The attribute on the class, on a field and on a method alike.
    ClassSpec spec = App({MakeMember("m", "()V")});
    spec.Fields = {MakeMember("f", "I")};
    // The chained assignment gives the class, the field and the method the same one-attribute
    // list.
    spec.Attributes = spec.Fields[0].Attributes = spec.Methods[0].Attributes = {c.attribute};
    const TClassFile file = Parse(BuildClass(spec), TClassFileExtent::kWhole);
    // Catching Exception lets format errors and list-index errors be compared the same way; pool
    // index 999 is reported as 998.
    EXPECT_EQ(ThrownMessage<Exception>([&] { c.read(file); }), c.message) << c.what;
  }
}

// ClassNames lists Class entries in pool order, array descriptors included. SymbolTexts leaves out
// the String constant's text, even though it looks like a type descriptor.
TEST(ClassReadTest, ThePoolListsItsClassesAndTheTextsThatAreNoStringConstants) {
  ClassSpec spec = App();
  spec.Classes = {"[Lp/Element;"};
  spec.Strings = {"Lp/NotASymbol;"};
  spec.Texts = {"(Lp/Parameter;)V"};
  const TClassFile file = Parse(BuildClass(spec));
  EXPECT_EQ(file.ConstantPool().ClassNames(),
            (StringList{"com/acme/App", "java/lang/Object", "[Lp/Element;"}));
  EXPECT_EQ(file.ConstantPool().SymbolTexts(),
            (StringList{"com/acme/App", "java/lang/Object", "[Lp/Element;", "(Lp/Parameter;)V"}));
}

TEST(ClassReadTest, ModifiersTextNamesTheFlags) {
  // 0x0003 sets public and private but gives only "private "; 0x00C4 is protected 0x0004, volatile
  // 0x0040 and transient 0x0080; the bits in 0x0420 give no words.
  const std::pair<std::uint16_t, const char*> cases[] = {
      {0x0000, ""},         {0x0001, "public "},    {0x0019, "public static final "},
      {0x0003, "private "}, {0x0005, "protected "}, {0x00C4, "protected volatile transient "},
      {0x0420, ""},
  };
  for (const auto& [flags, text] : cases) {
    TFieldInfo info;
    info.AccessFlags = flags;
    EXPECT_EQ(info.ModifiersText(), text) << std::hex << flags;
  }
}

// A class compiled by the JDK, when one is on the PATH.
TEST(ClassReadTest, ReadsAClassCompiledByJavac) {
  // The probe uses POSIX shell redirection; any nonzero status skips the test.
  if (std::system("javac -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no javac";
  const auto dir = std::filesystem::temp_directory_path() / "tovik_classread_test";
  // create_directories does not fail if the directory is already there from an earlier run.
  std::filesystem::create_directories(dir / "com" / "acme");
  std::ofstream(dir / "com" / "acme" / "App.java")
      << "package com.acme;\n"
         "public class App implements Runnable {\n"
         "  static final long BIG = 1L << 40; static final double PI = 3.14;\n"
         "  public void run() {}\n"
         "  public static void main(String[] args) {\n"
         "    Runnable hello = () -> System.out.println(\"Hello \" + args.length + BIG + PI);\n"
         "    hello.run();\n"
         "  }\n"
         "}\n";
  const std::string command =
      "javac -d '" + dir.string() + "' '" + (dir / "com" / "acme" / "App.java").string() + "'";
  // Paths are single-quoted for the shell.
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::string path = (dir / "com" / "acme" / "App.class").string();
  TFileStream stream(path);
  // The default extent, through the methods only.
  const TClassFile file(stream);
  EXPECT_EQ(file.ThisClassName(), "com/acme/App");
  EXPECT_EQ(file.SuperClassName(), "java/lang/Object");
  EXPECT_EQ(file.Interfaces(), StringList{"java/lang/Runnable"});
  EXPECT_TRUE(file.HasMain());

  TFileStream again(path);
  const TClassFile whole(again, TClassFileExtent::kWhole);
  // A kWhole read consumes the file to its end.
  EXPECT_EQ(again.Position(), again.Size());
  EXPECT_EQ(whole.SourceFile(), "App.java");
  // The lambda's bootstrap needs MethodHandles.Lookup, a nested class.
  const std::vector<TInnerClass> inner = whole.InnerClasses();
  ASSERT_FALSE(inner.empty());
  EXPECT_EQ(inner[0].Name, "java/lang/invoke/MethodHandles$Lookup");
  // BIG is declared first, so it is Fields().Item(1).
  const auto big = whole.ConstantValue(whole.Fields().Item(1));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->Tag, kTagLong);
  // 1L << 40 is 0x0000010000000000, whose big-endian bytes are 00 00 01 00 00 00 00 00.
  EXPECT_EQ(big->Value, std::string("\0\0\1\0\0\0\0\0", 8));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tovik
