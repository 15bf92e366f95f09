/*
 * Checks ReadClassApi, SimpleClassName and MentionsIdentifier against class files built in memory
 * by BuildClass from ClassSpec descriptions. The main table starts each case from the same Widget
 * class, applies one change and checks whether the Api and Constants texts differ from those of
 * the unchanged class. Each row therefore pins down both the edits that must force users to
 * recompile and the edits that must leave the texts alone. The other tests cover names and the
 * SourceFile fallback, the reference list, truncated bytes, and whole-identifier matching.
 */
#include "compile/class_api.h"

#include <gtest/gtest.h>

#include <functional>

#include "classread/classread.h"
#include "testing/class_file_builder.h"

namespace tovik {
namespace {

using test_classes::BuildClass;
using test_classes::ClassSpec;
using test_classes::Constant;
using test_classes::IntConstant;
using test_classes::MakeMember;
using test_classes::Member;
using test_classes::TextConstant;
using test_classes::WithCode;
using test_classes::WithThrows;
using test_classes::WithValue;

// Builds and reads in one step, so each case works from a fresh class file.
TClassApi Read(const ClassSpec& spec) { return ReadClassApi(BuildClass(spec)); }

// A class as javac writes one: a constructor, a method with a body, a
// private helper, a constant and a field.
ClassSpec Widget() {
  // A constant, an ordinary field, and three methods whose Code bytes differ. This lets a body
  // change be tested apart from any change to the signature.
  ClassSpec spec;
  spec.Name = "p/Widget";
  spec.SourceFile = "Widget.java";
  spec.Fields = {WithValue(MakeMember("LIMIT", "I", 0x0019), IntConstant(3)),
                 MakeMember("count", "I", 0x0004)};
  spec.Methods = {WithCode(MakeMember("<init>", "()V"), "a"),
                  WithCode(MakeMember("size", "()I"), "b"),
                  WithCode(MakeMember("helper", "()V", 0x0002), "c")};
  return spec;
}

// what labels a failing case; the two bools say whether Api and Constants are expected to differ
// from Widget's.
struct ApiCase {
  const char* what;
  std::function<void(ClassSpec&)> change;
  bool api_changes;
  bool constants_change;
};

TEST(ReadClassApiTest, TheApiIsWhatAUserIsCompiledAgainst) {
  const TClassApi before = Read(Widget());
  const ApiCase cases[] = {
      {"another method body", [](ClassSpec& c) { c.Methods[1].Code = "other"; }, false, false},
      {"the members in another order",
       [](ClassSpec& c) {
         // Swapping reorders the member lines in the file; the sorting in AddMembers must make
         // this invisible.
         std::swap(c.Methods[0], c.Methods[2]);
         std::swap(c.Fields[0], c.Fields[1]);
       },
       false, false},
      {"a private method more",
       [](ClassSpec& c) { c.Methods.push_back(MakeMember("x", "()V", 0x0002)); }, false, false},
      {"a synthetic method more",
       [](ClassSpec& c) { c.Methods.push_back(MakeMember("lambda$0", "()V", 0x1008)); }, false,
       false},
      {"a static initializer",
       [](ClassSpec& c) { c.Methods.push_back(MakeMember("<clinit>", "()V", 0x0008)); }, false,
       false},
      {"synchronized", [](ClassSpec& c) { c.Methods[1].Flags |= 0x0020; }, false, false},
      {"the method renamed", [](ClassSpec& c) { c.Methods[1].Name = "length"; }, true, false},
      {"the method's result", [](ClassSpec& c) { c.Methods[1].Descriptor = "()J"; }, true, false},
      {"a method more", [](ClassSpec& c) { c.Methods.push_back(MakeMember("more", "()V")); }, true,
       false},
      {"a package method more",
       [](ClassSpec& c) { c.Methods.push_back(MakeMember("more", "()V", 0)); }, true, false},
      {"the method made static", [](ClassSpec& c) { c.Methods[1].Flags |= 0x0008; }, true, false},
      {"the method made private", [](ClassSpec& c) { c.Methods[1].Flags = 0x0002; }, true, false},
      {"varargs", [](ClassSpec& c) { c.Methods[1].Flags |= 0x0080; }, true, false},
      {"a checked exception", [](ClassSpec& c) { c.Methods[1].Throws = {"java/io/IOException"}; },
       true, false},
      {"a generic signature",
       [](ClassSpec& c) { c.Methods[1].Signature = "<T:Ljava/lang/Object;>()I"; }, true, false},
      {"the field's type", [](ClassSpec& c) { c.Fields[1].Descriptor = "J"; }, true, false},
      {"another superclass", [](ClassSpec& c) { c.Super = "p/Base"; }, true, false},
      {"an interface more", [](ClassSpec& c) { c.Interfaces = {"java/lang/Runnable"}; }, true,
       false},
      {"made final", [](ClassSpec& c) { c.Flags |= 0x0010; }, true, false},
      {"the class's signature",
       [](ClassSpec& c) { c.Signature = "<T:Ljava/lang/Object;>Ljava/lang/Object;"; }, true, false},
      {"a permitted subclass", [](ClassSpec& c) { c.PermittedSubclasses = {"p/Gadget"}; }, true,
       false},
      {"its flags as a nested class",
       [](ClassSpec& c) {
         // An InnerClasses entry naming the class itself adds an N line with its masked flags.
         c.InnerClasses = {{"p/Widget", "p/Outer", "Widget", 0x0009}};
       },
       true, false},
      {"a nested class of its own",
       [](ClassSpec& c) {
         // This entry names a different class, so no N line appears.
         c.InnerClasses = {{"p/Widget$Part", "p/Widget", "Part", 0x0009}};
       },
       false, false},
      {"the constant's value", [](ClassSpec& c) { c.Fields[0].Value = IntConstant(4); }, false,
       true},
      {"the constant a string",
       [](ClassSpec& c) {
         // Both texts change: the field's descriptor is part of its API line, and a string value
         // carries a different tag in Constants.
         c.Fields[0].Descriptor = "Ljava/lang/String;";
         c.Fields[0].Value = TextConstant("3");
       },
       true, true},
  };
  for (const ApiCase& c : cases) {
    // Each case mutates its own copy, so changes never leak into the following rows.
    ClassSpec spec = Widget();
    c.change(spec);
    const TClassApi after = Read(spec);
    EXPECT_EQ(after.Api != before.Api, c.api_changes) << c.what << "\n" << after.Api;
    EXPECT_EQ(after.Constants != before.Constants, c.constants_change) << c.what;
  }
}

TEST(ReadClassApiTest, NamesSupertypesAndSourceFile) {
  ClassSpec spec = Widget();
  spec.Super = "p/Base";
  spec.Interfaces = {"p/Shape", "java/lang/Runnable"};
  const TClassApi api = Read(spec);
  EXPECT_EQ(api.Name, "p/Widget");
  EXPECT_EQ(api.SuperName, "p/Base");
  EXPECT_EQ(api.Interfaces, (StringList{"p/Shape", "java/lang/Runnable"}));
  EXPECT_EQ(api.SourceFile, "Widget.java");

  // javac -g:none writes no SourceFile: the outermost class names the file.
  spec.Name = "p/q/Outer$Inner$1";
  spec.SourceFile.clear();
  EXPECT_EQ(Read(spec).SourceFile, "Outer.java");
  spec.Name = "Top";
  EXPECT_EQ(Read(spec).SourceFile, "Top.java");
}

TEST(ReadClassApiTest, ReferencesAreTheClassesOfThePoolDescriptorsAndSignatures) {
  ClassSpec spec;
  spec.Name = "p/User";
  // "[Lp/Element;" must yield its element class, and "[[I" must yield nothing.
  spec.Classes = {"p/Called", "[Lp/Element;", "[[I"};
  // Texts held as String constants are left out of the expected list, even though they look like
  // class names.
  spec.Strings = {"Lp/NotAClass;", "p/NeitherAClass"};
  spec.Texts = {"(Lp/Parameter;I)Lp/Result;",
                "Ljava/util/List<Lp/Listed;>;",
                "Lp/Outer<TT;>.Inner;",
                "<T:Lp/Bound;>(TT;)V",
                "Lookup",
                "no L types here"};
  spec.Fields = {MakeMember("f", "[Lp/FieldType;")};
  spec.Methods = {WithThrows(MakeMember("m", "()V"), {"p/Thrown"})};
  // java/lang/Object comes from the default superclass, and p/Outer$Inner from the generic inner
  // form. p/User itself is left out.
  EXPECT_EQ(Read(spec).References,
            (StringList{"java/lang/Object", "java/util/List", "p/Bound", "p/Called", "p/Element",
                        "p/FieldType", "p/Listed", "p/Outer", "p/Outer$Inner", "p/Parameter",
                        "p/Result", "p/Thrown"}));
}

TEST(ReadClassApiTest, BytesThatAreNoClassFileFail) {
  std::vector<std::uint8_t> bytes = BuildClass(Widget());
  // Only 3 bytes: too short even for the magic number.
  EXPECT_THROW(ReadClassApi(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 3)),
               EFileFormatException);
  // The file is well formed up to its last byte, so the reader must check attribute lengths to the
  // end.
  bytes.resize(bytes.size() - 1);  // the last attribute cut short
  EXPECT_THROW(ReadClassApi(bytes), EFileFormatException);
}

TEST(SimpleClassNameTest, IsTheLastPartOfTheName) {
  EXPECT_EQ(SimpleClassName("p/q/Outer$Inner"), "Inner");
  EXPECT_EQ(SimpleClassName("p/C"), "C");
  EXPECT_EQ(SimpleClassName("Top"), "Top");
}

TEST(MentionsIdentifierTest, FindsTheNameAsAWholeIdentifier) {
  struct Case {
    const char* text;
    bool mentions;
  };
  for (const Case& c :
       {Case{"x = Consts.LIMIT;", true}, Case{"Consts", true},
        Case{"import static p.Consts.*;", true}, Case{"MyConsts.LIMIT", false},
        Case{"Consts2.LIMIT", false}, Case{"$Consts", false}, Case{"Consts_old", false},
        Case{"new MyConsts(); Consts.X", true}, Case{"", false}}) {
    EXPECT_EQ(MentionsIdentifier(c.text, "Consts"), c.mentions) << c.text;
  }
}

}  // namespace
}  // namespace tovik
