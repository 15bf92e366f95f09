#include "classread/classread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tovik {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char kMain[] = "([Ljava/lang/String;)V";

// Appends big-endian numbers and raw bytes.
struct ByteWriter {
  ByteWriter& U1(std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  ByteWriter& U2(std::uint32_t value) { return U1(value >> 8).U1(value); }
  ByteWriter& U4(std::uint32_t value) { return U2(value >> 16).U2(value); }
  ByteWriter& Raw(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }

  Bytes bytes;
};

struct Attribute {
  std::uint16_t name_index;
  std::uint32_t declared_length;
  std::string data;
};

struct Method {
  std::uint16_t flags;
  std::string name;
  std::string descriptor;
  std::vector<Attribute> attributes;
};

// Builds the bytes of a class file. Pool entries are added in file order and
// their indexes returned; names of methods are added to the pool on Build.
class ClassFileBuilder {
 public:
  std::uint16_t Entry(std::uint8_t tag, std::string_view payload) {
    pool_.U1(tag).Raw(payload);
    const std::uint16_t index = next_index_;
    next_index_ += (tag == kTagLong || tag == kTagDouble) ? 2 : 1;
    return index;
  }
  std::uint16_t Utf8(std::string_view text) {
    return Entry(kTagUtf8, BigEndian(static_cast<std::uint16_t>(text.size())) + std::string(text));
  }
  std::uint16_t Class(std::string_view name) {
    const std::uint16_t name_index = Utf8(name);
    return Entry(kTagClass, BigEndian(name_index));
  }

  std::uint16_t this_class = 0;
  std::uint16_t super_class = 0;
  std::vector<std::uint16_t> interfaces;
  std::vector<Method> fields;
  std::vector<Method> methods;
  std::string trailer;  // class attributes and anything after them

  Bytes Build() {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> field_names, method_names;
    for (const Method& field : fields) {
      field_names.emplace_back(Utf8(field.name), Utf8(field.descriptor));
    }
    for (const Method& method : methods) {
      method_names.emplace_back(Utf8(method.name), Utf8(method.descriptor));
    }
    ByteWriter out;
    out.U4(0xCAFEBABE).U2(0).U2(61).U2(next_index_);
    out.bytes.insert(out.bytes.end(), pool_.bytes.begin(), pool_.bytes.end());
    out.U2(0x0021).U2(this_class).U2(super_class).U2(static_cast<std::uint32_t>(interfaces.size()));
    for (std::uint16_t index : interfaces) out.U2(index);
    WriteInfos(out, fields, field_names);
    WriteInfos(out, methods, method_names);
    return out.Raw(trailer).bytes;
  }

  static std::string BigEndian(std::uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
  }

 private:
  static void WriteInfos(ByteWriter& out, const std::vector<Method>& infos,
                         const std::vector<std::pair<std::uint16_t, std::uint16_t>>& names) {
    out.U2(static_cast<std::uint32_t>(infos.size()));
    for (std::size_t i = 0; i < infos.size(); ++i) {
      out.U2(infos[i].flags).U2(names[i].first).U2(names[i].second);
      out.U2(static_cast<std::uint32_t>(infos[i].attributes.size()));
      for (const Attribute& attribute : infos[i].attributes) {
        out.U2(attribute.name_index).U4(attribute.declared_length).Raw(attribute.data);
      }
    }
  }

  ByteWriter pool_;
  std::uint16_t next_index_ = 1;
};

// A class com/acme/App extends java/lang/Object with the given methods.
ClassFileBuilder AppClass(std::vector<Method> methods = {}) {
  ClassFileBuilder builder;
  builder.this_class = builder.Class("com/acme/App");
  builder.super_class = builder.Class("java/lang/Object");
  builder.methods = std::move(methods);
  return builder;
}

TClassFile Parse(const Bytes& bytes) {
  MemoryStream stream(bytes);
  return TClassFile(stream);
}

template <typename E>
std::string MessageOf(const Bytes& bytes) {
  try {
    Parse(bytes);
  } catch (const E& error) {
    return error.Message();
  }
  return "(no exception)";
}

TEST(ClassReadTest, ReadsNamesVersionsAndMembers) {
  ClassFileBuilder builder = AppClass({{0x0009, "main", kMain, {}}, {0x0001, "run", "()V", {}}});
  builder.interfaces = {builder.Class("java/lang/Runnable"), builder.Class("java/io/Closeable")};
  builder.fields = {{0x001A, "count", "I", {}}};
  const TClassFile file = Parse(builder.Build());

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
  EXPECT_THROW(file.MethodName(3), EListError);
}

TEST(ClassReadTest, ShortStreamsAreCutOffNotBadMagic) {
  const Bytes whole = AppClass().Build();
  for (std::size_t size : {0, 1, 2, 3, 7, 9, 20, 40}) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(MessageOf<EFileFormatException>(cut), "premature end of file reached")
        << size << " bytes";
  }
}

TEST(ClassReadTest, ZipGivenAsClassFileHasBadMagic) {
  const Bytes zip = ByteWriter().Raw("PK\x03\x04").Raw(std::string(40, '\0')).bytes;
  EXPECT_EQ(MessageOf<EBadMagicNumber>(zip), "Bad magic number.");
}

TEST(ClassReadTest, UnknownPoolTagsAreRefused) {
  for (std::uint8_t tag : {0, 2, 13, 14, 21, 255}) {
    ClassFileBuilder builder = AppClass();
    builder.Entry(tag, std::string(4, '\0'));
    EXPECT_EQ(MessageOf<EFileFormatException>(builder.Build()), "Error reading constant pool")
        << "tag " << int{tag};
  }
}

TEST(ClassReadTest, ReadsThePoolEntriesOfLaterJavaVersions) {
  ClassFileBuilder builder;
  const std::pair<std::uint8_t, std::size_t> entries[] = {
      {kTagMethodHandle, 3},  {kTagMethodType, 2}, {kTagDynamic, 4},
      {kTagInvokeDynamic, 4}, {kTagModule, 2},     {kTagPackage, 2}};
  for (const auto& [tag, size] : entries) builder.Entry(tag, std::string(size, '\x7F'));
  builder.this_class = builder.Class("com/acme/App");
  builder.super_class = builder.Class("java/lang/Object");
  const TClassFile file = Parse(builder.Build());
  EXPECT_EQ(file.ThisClassName(), "com/acme/App");
  EXPECT_EQ(file.ConstantPool().Item(1).Size, 3);
}

TEST(ClassReadTest, LongAndDoubleTakeTwoIndexes) {
  ClassFileBuilder builder;
  const std::uint16_t long_index = builder.Entry(kTagLong, std::string(8, '\x01'));
  builder.Entry(kTagDouble, std::string(8, '\x02'));
  builder.this_class = builder.Class("com/acme/App");
  builder.super_class = builder.Class("java/lang/Object");
  const TClassFile file = Parse(builder.Build());

  EXPECT_EQ(builder.this_class, 6);
  EXPECT_EQ(file.ThisClassName(), "com/acme/App");
  EXPECT_EQ(file.SuperClassName(), "java/lang/Object");
  const TConstantPool& pool = file.ConstantPool();
  EXPECT_EQ(pool.Item(long_index).Tag, kTagLong);
  EXPECT_EQ(pool.Item(long_index).Data, std::string(8, '\x01'));
  EXPECT_EQ(pool.Item(long_index + 1).Tag, 0);
  EXPECT_EQ(pool.Item(long_index + 2).Tag, kTagDouble);
}

TEST(ClassReadTest, ClassIndexMustLandOnAnEntryWithANameIndex) {
  struct Case {
    const char* what;
    std::uint16_t (*target)(ClassFileBuilder&);
    const char* message;
  };
  const Case cases[] = {
      {"slot after a Long",
       [](ClassFileBuilder& b) -> std::uint16_t { return b.Entry(kTagLong, "12345678") + 1; },
       "Error reading constant pool"},
      {"one-byte Utf8", [](ClassFileBuilder& b) { return b.Utf8("x"); },
       "Error reading constant pool"},
      {"name index on an Integer",
       [](ClassFileBuilder& b) {
         const auto integer = b.Entry(kTagInteger, std::string(4, '\1'));
         return b.Entry(kTagClass, ClassFileBuilder::BigEndian(integer));
       },
       "Not a valid UTF8 String entry"},
      {"name index on the slot after a Double",
       [](ClassFileBuilder& b) {
         const auto empty = b.Entry(kTagDouble, "12345678") + 1;
         return b.Entry(kTagClass, ClassFileBuilder::BigEndian(static_cast<std::uint16_t>(empty)));
       },
       "Not a valid UTF8 String entry"},
  };
  for (const Case& c : cases) {
    ClassFileBuilder builder = AppClass();
    builder.this_class = c.target(builder);
    EXPECT_EQ(MessageOf<EFileFormatException>(builder.Build()), c.message) << c.what;
  }
}

TEST(ClassReadTest, PoolIndexOutsideThePoolIsAListError) {
  // java/lang/Object's own class file has super_class 0.
  ClassFileBuilder object;
  object.this_class = object.Class("java/lang/Object");
  EXPECT_EQ(MessageOf<EListError>(object.Build()), "List index out of bounds (-1)");

  ClassFileBuilder past = AppClass();
  past.super_class = 200;
  EXPECT_THROW(Parse(past.Build()), EListError);
}

TEST(ClassReadTest, HasMainNeedsPublicStaticAndTheStringArrayDescriptor) {
  struct Case {
    const char* what;
    std::vector<Method> methods;
    bool has_main;
  };
  const Case cases[] = {
      {"public static", {{0x0009, "main", kMain, {}}}, true},
      {"also final and synchronized", {{0x0039, "main", kMain, {}}}, true},
      {"no methods", {}, false},
      {"static only", {{0x0008, "main", kMain, {}}}, false},
      {"public only", {{0x0001, "main", kMain, {}}}, false},
      {"other descriptor", {{0x0009, "main", "([Ljava/lang/String;)I", {}}}, false},
      {"other name case", {{0x0009, "Main", kMain, {}}}, false},
      {"other descriptor first", {{0x0009, "main", "()V", {}}, {0x0009, "main", kMain, {}}}, true},
      {"first match decides", {{0x0008, "main", kMain, {}}, {0x0009, "main", kMain, {}}}, false},
  };
  for (const Case& c : cases) {
    const TClassFile file = Parse(AppClass(c.methods).Build());
    EXPECT_EQ(file.HasMain(), c.has_main) << c.what;
    EXPECT_EQ(file.HasMain(), c.has_main) << c.what << ", asked again";
  }
}

TEST(ClassReadTest, AttributesKeepTheirFullLength) {
  const std::string code(70000, 'c');
  const TClassFile file =
      Parse(AppClass({{0x0009, "main", kMain, {{1, 70000, code}, {2, 3, "abc"}}}}).Build());
  const TFieldInfo& main = file.Methods().Item(1);
  ASSERT_EQ(main.Attributes.size(), 2u);
  EXPECT_EQ(main.Attributes[0].Length, 70000u);
  EXPECT_EQ(main.Attributes[0].Data.size(), 70000u);
  EXPECT_EQ(main.Attributes[1].NameIndex, 2);
  EXPECT_EQ(main.Attributes[1].Data, (Bytes{'a', 'b', 'c'}));
}

TEST(ClassReadTest, TruncationInsideTheLastAttributeKeepsWhatRemains) {
  const TClassFile file =
      Parse(AppClass({{0x0009, "main", kMain, {{1, 100000, "only this"}}}}).Build());
  const TAttribute& attribute = file.Methods().Item(1).Attributes[0];
  EXPECT_EQ(attribute.Length, 9u);
  EXPECT_EQ(std::string(attribute.Data.begin(), attribute.Data.end()), "only this");
  EXPECT_TRUE(file.HasMain());

  // Cut short anywhere else, a later field finds no bytes.
  ClassFileBuilder earlier =
      AppClass({{0x0001, "a", "()V", {{1, 100000, "x"}}}, {0x0009, "main", kMain, {}}});
  EXPECT_EQ(MessageOf<EFileFormatException>(earlier.Build()), "premature end of file reached");
}

TEST(ClassReadTest, ReadsFromThePositionAndStopsAfterTheMethods) {
  ClassFileBuilder builder = AppClass({{0x0009, "main", kMain, {}}});
  builder.trailer = std::string("\0\1\0\7\0\0\0\2", 8) + "anything at all";
  const Bytes class_bytes = builder.Build();
  Bytes bytes{'j', 'u', 'n', 'k'};
  bytes.insert(bytes.end(), class_bytes.begin(), class_bytes.end());

  MemoryStream stream(bytes);
  stream.SetPosition(4);
  const TClassFile file(stream);
  EXPECT_EQ(file.ThisClassName(), "com/acme/App");
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(bytes.size() - builder.trailer.size()));
}

TEST(ClassReadTest, Utf8ComesBackAsRawBytesUpToTheFirstZero) {
  ClassFileBuilder builder = AppClass();
  const std::uint16_t accented = builder.Utf8("caf\xC3\xA9");
  const std::uint16_t with_zero = builder.Utf8(std::string("ab\0cd", 5));
  const TClassFile file = Parse(builder.Build());
  EXPECT_EQ(file.ConstantPool().Utf8(accented), "caf\xC3\xA9");
  EXPECT_EQ(file.ConstantPool().Utf8(with_zero), "ab");
  EXPECT_EQ(file.ConstantPool().Item(with_zero).Size, 5);
}

TEST(ClassReadTest, CountsLargerThanTheFileFailAsShort) {
  // A methods_count of 65535 with no methods after it.
  Bytes many_methods = AppClass().Build();
  many_methods[many_methods.size() - 2] = 0xFF;
  many_methods[many_methods.size() - 1] = 0xFF;
  const Bytes cases[] = {
      // A constant pool count of 65535 in a 20-byte file.
      ByteWriter().U4(0xCAFEBABE).U2(0).U2(61).U2(65535).U1(kTagUtf8).U2(7).Raw("abcdefg").bytes,
      // A Utf8 entry of 65535 bytes with three present.
      ByteWriter().U4(0xCAFEBABE).U2(0).U2(61).U2(2).U1(kTagUtf8).U2(65535).Raw("abc").bytes,
      many_methods,
  };
  for (const Bytes& bytes : cases) {
    EXPECT_EQ(MessageOf<EFileFormatException>(bytes), "premature end of file reached");
  }
}

TEST(ClassReadTest, ModifiersTextNamesTheFlags) {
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
  if (std::system("javac -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no javac";
  const auto dir = std::filesystem::temp_directory_path() / "tovik_classread_test";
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
  ASSERT_EQ(std::system(command.c_str()), 0);

  FileStream stream((dir / "com" / "acme" / "App.class").string());
  const TClassFile file(stream);
  EXPECT_EQ(file.ThisClassName(), "com/acme/App");
  EXPECT_EQ(file.SuperClassName(), "java/lang/Object");
  EXPECT_EQ(file.Interfaces(), StringList{"java/lang/Runnable"});
  EXPECT_TRUE(file.HasMain());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tovik
