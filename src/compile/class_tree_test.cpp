/*
 * Exercises TClassTree against real files in a scratch directory. The fixture writes sources,
 * adding each full path to the list that the tree's source lister returns, and writes class files
 * built from a ClassSpec, each with a modification time one second later than the last. A test
 * takes a Snapshot of a source's class files and rewrites some of them. It then calls Compare,
 * Dependents or DeleteUnrewritten and checks the changed class names, the dependent sources in
 * sorted order, or which class files are left on disk.
 */
#include "compile/class_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/path.h"
#include "support/scratch_dir.h"
#include "testing/class_file_builder.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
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

class ClassTreeTest : public testing::Test {
 protected:
  // make_preferred turns the forward slashes of "p/A.java" into the platform's delimiters, so the
  // expected paths match the full paths the tree reports.
  std::string Full(const std::string& relative) const {
    return (dir_ / fs::path(relative).make_preferred()).string();
  }
  // Writes the source and adds it to the tree.
  std::string Source(const std::string& relative, const std::string& text = "") {
    const std::string path = Full(relative);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
    // tree_ is all the class tree can know as sources: a file written without Source is never a
    // source of the tree, even if a class file names it.
    tree_.push_back(path);
    return path;
  }
  // Writes the class file, each time with a later modification time, as a
  // compiler does.
  void Class(const std::string& relative, const ClassSpec& spec) {
    const fs::path path = Full(relative);
    fs::create_directories(path.parent_path());
    const auto bytes = BuildClass(spec);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Each write gets a later time than any before it, so a rewrite made within the same second as
    // the snapshot still differs from what the snapshot saw.
    time_ += std::chrono::seconds(1);
    fs::last_write_time(path, time_);
  }
  static ClassSpec Spec(const std::string& name, const std::string& source,
                        std::vector<std::string> uses = {}) {
    ClassSpec spec;
    spec.Name = name;
    spec.SourceFile = source;
    spec.Classes = std::move(uses);
    // The single method "run" gives every class a small API that tests change by renaming it,
    // adding a method or changing only its code.
    spec.Methods = {MakeMember("run", "()V")};
    return spec;
  }
  static StringList Names(const TSortedFileList& list) {
    return StringList(list.begin(), list.end());
  }
  TSortedFileList Only(const std::string& source) const { return {source}; }
  TClassTree Tree(const std::string& output_directory = "") {
    // The lambda reads tree_ when the tree asks for its sources, not when the tree is made, so
    // sources written after Tree() still count.
    return TClassTree([this] { return tree_; }, output_directory);
  }

  test_support::ScratchDir scratch_{"tovik_class_tree"};
  const fs::path& dir_ = scratch_.Path();
  StringList tree_;
  // Starting an hour back keeps every time the fixture sets in the past, however many class files
  // a test writes.
  fs::file_time_type time_ = fs::file_time_type::clock::now() - std::chrono::hours(1);
};

// Broken.class cannot be read and B.class names B.java, so A's class files are the three that name
// A.java, Helper among them even though its file name is not A.
TEST_F(ClassTreeTest, ASourcesClassFilesAreThoseNamingItAsTheirSource) {
  const std::string a = Source("p/A.java");
  Source("p/B.java");
  Class("p/A.class", Spec("p/A", "A.java"));
  Class("p/A$Inner.class", Spec("p/A$Inner", "A.java"));
  Class("p/Helper.class", Spec("p/Helper", "A.java"));  // a second top-level class
  Class("p/B.class", Spec("p/B", "B.java"));
  std::ofstream(Full("p/Broken.class")) << "not a class";

  TClassTree classes = Tree();
  // The snapshot holds an entry only for the sources it was given, keyed by the full path a.
  const TClassSnapshot snapshot = classes.Snapshot(Only(a));
  ASSERT_EQ(snapshot.size(), 1u);
  StringList names;
  for (const auto& file : snapshot.at(a)) names.push_back(file.Api->Name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (StringList{"p/A", "p/A$Inner", "p/Helper"}));
}

TEST_F(ClassTreeTest, OnlyAChangedApiIsAChange) {
  const std::string a = Source("p/A.java");
  Class("p/A.class", Spec("p/A", "A.java"));
  TClassTree classes = Tree();

  TClassSnapshot before = classes.Snapshot(Only(a));
  ClassSpec body = Spec("p/A", "A.java");
  // Only the method's code differs, so the digest is unchanged and Compare reports nothing
  // although the file was rewritten.
  body.Methods[0].Code = "another body";
  Class("p/A.class", body);
  EXPECT_TRUE(classes.Compare(before).Empty());

  // A fresh snapshot makes the next Compare measure against the body-only version, so only the
  // added method counts.
  before = classes.Snapshot(Only(a));
  ClassSpec more = body;
  more.Methods.push_back(MakeMember("more", "()V"));
  Class("p/A.class", more);
  const TApiChanges changes = classes.Compare(before);
  EXPECT_EQ(changes.Changed, (std::set<std::string>{"p/A"}));
  EXPECT_TRUE(changes.Constants.empty());
}

TEST_F(ClassTreeTest, AClassFileTheCompileDidNotRewriteIsGoneFromTheSource) {
  const std::string a = Source("p/A.java");
  Class("p/A.class", Spec("p/A", "A.java"));
  Class("p/A$Old.class", Spec("p/A$Old", "A.java"));
  TClassTree classes = Tree();

  // Nothing rewritten: the compiler wrote nothing (-proc:only), nothing is
  // taken away.
  TClassSnapshot before = classes.Snapshot(Only(a));
  EXPECT_TRUE(classes.Compare(before).Empty());
  EXPECT_TRUE(fs::exists(Full("p/A$Old.class")));

  // Rewriting A.class alone makes A$Old a class that A.java no longer declares: Compare deletes
  // its file and reports it. A itself is not reported because its spec is unchanged.
  Class("p/A.class", Spec("p/A", "A.java"));
  const TApiChanges changes = classes.Compare(before);
  EXPECT_EQ(changes.Changed, (std::set<std::string>{"p/A$Old"}));
  EXPECT_FALSE(fs::exists(Full("p/A$Old.class")));
}

TEST_F(ClassTreeTest, ConstantsAreChangesOfTheirOwn) {
  const std::string a = Source("p/Consts.java");
  ClassSpec spec = Spec("p/Consts", "Consts.java");
  spec.Fields = {WithValue(MakeMember("LIMIT", "I", 0x0019), IntConstant(1))};
  Class("p/Consts.class", spec);
  TClassTree classes = Tree();
  const TClassSnapshot before = classes.Snapshot(Only(a));
  // Changing the constant from 1 to 2 changes the API as well, so p/Consts is in both sets.
  spec.Fields[0].Value = IntConstant(2);
  Class("p/Consts.class", spec);
  const TApiChanges changes = classes.Compare(before);
  EXPECT_EQ(changes.Changed, (std::set<std::string>{"p/Consts"}));
  EXPECT_EQ(changes.Constants, (std::set<std::string>{"p/Consts"}));
}

// Sub extends p/A, so its own source is a dependent. SubUser reaches p/A only through Sub, from an
// inner class file, and ArrayUser only through the array descriptor "[Lp/A;". Other refers to p/B,
// which did not change. Lib.class names Elsewhere.java, which no source of the tree is, so
// Lib.java is left out.
TEST_F(ClassTreeTest, DependentsReferToTheClassOrToASubclassOfIt) {
  Source("p/A.java");
  Source("p/Sub.java");
  const std::string user = Source("q/User.java");
  const std::string sub_user = Source("q/SubUser.java");
  const std::string array_user = Source("q/ArrayUser.java");
  Source("q/Other.java");
  Source("q/Lib.java");  // its class file names another source
  Class("p/A.class", Spec("p/A", "A.java"));
  ClassSpec sub = Spec("p/Sub", "Sub.java");
  sub.Super = "p/A";
  Class("p/Sub.class", sub);
  Class("q/User.class", Spec("q/User", "User.java", {"p/A"}));
  Class("q/SubUser$1.class", Spec("q/SubUser$1", "SubUser.java", {"p/Sub"}));
  Class("q/ArrayUser.class", Spec("q/ArrayUser", "ArrayUser.java", {"[Lp/A;"}));
  Class("q/Other.class", Spec("q/Other", "Other.java", {"p/B"}));
  Class("q/Lib.class", Spec("q/Lib", "Elsewhere.java", {"p/A"}));

  TClassTree classes = Tree();
  TApiChanges changes;
  changes.Changed = {"p/A"};
  EXPECT_EQ(Names(classes.Dependents(changes)),
            (StringList{Full("p/Sub.java"), array_user, sub_user, user}));
  // With no changed class there is nothing to look for, so no source is listed.
  EXPECT_TRUE(classes.Dependents({}).empty());
}

// ByName mentions Consts and BySub mentions the subclass More, so both are listed. Unrelated has
// Consts only inside the longer words MyConsts and Constsx, so it is not. More.java is listed
// because its class file refers to p/Consts as its superclass.
TEST_F(ClassTreeTest, AChangedConstantConcernsEverySourceThatNamesItsClass) {
  Source("p/Consts.java");
  Source("p/More.java");
  const std::string by_name = Source("q/ByName.java", "int x = Consts.LIMIT;");
  const std::string by_subclass = Source("q/BySub.java", "int x = More.LIMIT;");
  Source("q/Unrelated.java", "int x = MyConsts.LIMIT; // Constsx");
  Class("p/Consts.class", Spec("p/Consts", "Consts.java"));
  ClassSpec more = Spec("p/More", "More.java");
  more.Super = "p/Consts";
  Class("p/More.class", more);

  TClassTree classes = Tree();
  TApiChanges changes;
  changes.Changed = changes.Constants = {"p/Consts"};
  EXPECT_EQ(Names(classes.Dependents(changes)),
            (StringList{Full("p/More.java"), by_name, by_subclass}));
}

// Class files are looked for only below out, in their package's directory, so src/p/A.class is
// ignored. other/r/User.java declares package q but does not sit in q's place, so it is not a
// dependent.
TEST_F(ClassTreeTest, WithAnOutputDirectoryTheClassFilesAreInTheirPackageBelowIt) {
  const std::string a = Source("src/p/A.java", "package p;\nclass A {}\n");
  const std::string user = Source("src/q/User.java", "package q;\nclass User {}\n");
  Source("other/r/User.java", "package q;\nclass User {}\n");  // not in package q's place
  Class("out/p/A.class", Spec("p/A", "A.java"));
  Class("out/q/User.class", Spec("q/User", "User.java", {"p/A"}));
  Class("src/p/A.class", Spec("p/A", "A.java"));  // not where the classes go

  // The output directory has to end in the delimiter.
  TClassTree classes = Tree(Full("out") + PathDelimiter());
  TClassSnapshot before = classes.Snapshot(Only(a));
  ASSERT_EQ(before.at(a).size(), 1u);
  EXPECT_EQ(before.at(a)[0].Path, Full("out/p/A.class"));

  ClassSpec changed = Spec("p/A", "A.java");
  changed.Methods[0].Name = "start";
  Class("out/p/A.class", changed);
  const TApiChanges changes = classes.Compare(before);
  EXPECT_EQ(changes.Changed, (std::set<std::string>{"p/A"}));
  EXPECT_EQ(Names(classes.Dependents(changes)), StringList{user});
}

// A.class is older than the snapshot and so is deleted, while A$1.class was written again after it
// and stays.
TEST_F(ClassTreeTest, DeleteUnrewrittenLeavesWhatTheCompilerWrote) {
  const std::string a = Source("p/A.java");
  Class("p/A.class", Spec("p/A", "A.java"));
  Class("p/A$1.class", Spec("p/A$1", "A.java"));
  TClassTree classes = Tree();
  const TClassSnapshot before = classes.Snapshot(Only(a));
  Class("p/A$1.class", Spec("p/A$1", "A.java"));
  classes.DeleteUnrewritten(before);
  EXPECT_FALSE(fs::exists(Full("p/A.class")));
  EXPECT_TRUE(fs::exists(Full("p/A$1.class")));
}

}  // namespace
}  // namespace tovik
