/*
 * Checks that the directory record lets removal take away only what setup made: a directory the
 * user had before survives, as does one holding the user's file, while setup's own empty
 * directories go.
 */
#include "setup/made_directories.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

class MadeDirectoriesTest : public testing::Test {
 protected:
  std::string Path(const std::string& relative) const { return (root_.Path() / relative).string(); }

  test_support::ScratchDir root_{"tovik_made"};
};

TEST_F(MadeDirectoriesTest, OnlyTheDirectoriesSetupMadeAreRemoved) {
  fs::create_directories(Path("home/bin"));  // the user's, empty
  const std::string record = Path("home/data/tovik/made");

  // home/bin already exists and is not recorded; the trailing slash names the same directory as
  // without it.
  MakeDirectories({Path("home/bin"), Path("home/data/applications/")}, record);
  // The second run reads the record and keeps its earlier entries.
  MakeDirectories({Path("home/config")}, record);  // a later run adds to the record
  for (const char* made : {"home/data/applications", "home/config", "home/data/tovik"}) {
    EXPECT_TRUE(fs::is_directory(Path(made))) << made;
  }
  std::ofstream(Path("home/config/mine")) << "the user's";

  RemoveMadeDirectories(record);
  EXPECT_TRUE(fs::is_directory(Path("home/bin")));
  EXPECT_TRUE(fs::exists(Path("home/config/mine")));
  // home/data goes only because its children applications and tovik are removed before it.
  EXPECT_FALSE(fs::exists(Path("home/data")));
}

}  // namespace
}  // namespace tovik
