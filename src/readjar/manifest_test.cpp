/*
 * Tests the manifest reader on raw text through a memory stream and on archives written to a
 * temporary file, storing and deflating each manifest. They cover continuation joining, every line
 * end including a CR LF split between reads, the rules for finding Main-Class, and the bound: a
 * main section of kLargestManifestSection bytes is read, and one byte more is refused.
 */
#include "readjar/manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "testing/zip_builder.h"

namespace tovik {
namespace {

using Method = ZipBuilder::Method;
using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr std::size_t kMiB = 1024 * 1024;

// The header line as the JDK's jar tool writes it: lines of at most 72
// bytes, each continuation line a space and up to 71 bytes more.
std::string WrappedAt72(std::string_view line) {
  // For example, a 100-byte line becomes its first 72 bytes, CR LF, a space and the other 28
  // bytes, then CR LF; a line of 72 bytes or fewer just gets CR LF.
  std::string wrapped(line.substr(0, 72));
  for (line.remove_prefix(std::min<std::size_t>(72, line.size())); !line.empty();
       line.remove_prefix(std::min<std::size_t>(71, line.size()))) {
    wrapped += "\r\n " + std::string(line.substr(0, 71));
  }
  return wrapped + "\r\n";
}

// Header lines of filler, as long as length in all.
std::string Filler(std::size_t length) {
  std::string filler;
  // Each filler line is under 100 bytes, so above 160 the loop stops with more than 60 and at most
  // 160 bytes left for the last line.
  for (int i = 0; filler.size() + 160 < length; ++i) {
    filler += "X-Filler-" + std::to_string(i) + ": " + std::string(60, 'f') + "\n";
  }
  // The last line adds 4 bytes to its fill, so the result is exactly length bytes: Filler(100) is
  // "X: ", 96 bytes and a newline.
  return filler + "X: " + std::string(length - filler.size() - 4, 'f') + "\n";
}

Headers HeadersOf(const std::string& manifest) {
  TMemoryStream in(std::vector<std::uint8_t>(manifest.begin(), manifest.end()));
  Headers headers;
  ReadManifestHeaders(in, "", [&](std::string_view name, std::string_view value) {
    headers.emplace_back(name, value);
  });
  return headers;
}

class ManifestTest : public testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(path_); }

  // The Main-Class of an archive holding the manifest under that name.
  std::string MainClassOf(const std::string& manifest, Method method,
                          const std::string& name = "META-INF/MANIFEST.MF") {
    WriteBytes(path_, ZipBuilder().Add("a.txt", "a").Add(name, manifest, method).Build());
    TZipFile zip(path_);
    return ReadManifestMainClass(zip);
  }

  // Named after the running test, so each test writes its own archive, which TearDown removes.
  const std::string path_ =
      (std::filesystem::temp_directory_path() /
       (std::string("tovik_manifest_test_") +
        testing::UnitTest::GetInstance()->current_test_info()->name() + ".jar"))
          .string();
};

TEST(ManifestHeadersTest, AreTheMainSectionsInOrderWithContinuationsJoined) {
  // Class-Path applies the one-space rule twice: "  lib/a.jar" keeps one of its two spaces, and "
  // lib/b.jar" keeps one after its leading space is dropped, giving " lib/a.jar lib/b.jar". The
  // Main-Class after the empty line is in a later section and is not reported.
  EXPECT_EQ(HeadersOf("Manifest-Version: 1.0\r\n"
                      "Created-By: 17.0.15 (Debian)\r\n"
                      "Main-Class: com.acme.\r\n"
                      " Long\r\n"
                      "Class-Path:  lib/a.jar\r\n"
                      "  lib/b.jar\r\n"
                      "\r\n"
                      "Name: com/acme/Long.class\r\n"
                      "Main-Class: Other\r\n"),
            (Headers{{"Manifest-Version", "1.0"},
                     {"Created-By", "17.0.15 (Debian)"},
                     {"Main-Class", "com.acme.Long"},
                     {"Class-Path", " lib/a.jar lib/b.jar"}}));
  // "no colon" ends header A and is passed over, so the continuation after it joins nothing; " "
  // adds an empty continuation to B.
  EXPECT_EQ(HeadersOf("A:1\nno colon\n continues nothing\nB: 2\n \n"),
            (Headers{{"A", "1"}, {"B", "2"}}));
  // A leading empty line ends the main section before any header.
  EXPECT_EQ(HeadersOf("\nA: 1\n"), Headers{});
}

// A CR LF is one line end wherever the reader's pieces of the stream fall.
TEST(ManifestHeadersTest, CrLfAcrossAnyPieceBoundaryIsOneLineEnd) {
  // Each size puts the CR at the last byte of a piece of that size; at 64 KiB it is the last byte
  // of the reader's first read, and the LF opens the second.
  for (std::size_t piece = 4 * 1024; piece <= 128 * 1024; piece *= 2) {
    const std::string manifest =
        "X: " + std::string(piece - 1 - 3, 'x') + "\r\nMain-Class: App\r\n";
    ASSERT_EQ(manifest[piece - 1], '\r');
    const Headers headers = HeadersOf(manifest);
    // If the LF were a second line end, it would be an empty line ending the section after X,
    // leaving one header.
    ASSERT_EQ(headers.size(), 2u) << piece;
    EXPECT_EQ(headers[1], (std::pair<std::string, std::string>{"Main-Class", "App"})) << piece;
  }
}

TEST_F(ManifestTest, MainClassIsTheMainSectionsHeaderOfThatName) {
  const std::string long_name =
      "com.example.averyveryverylongpackagename.andanotherlongsegment.MainClass";
  struct Case {
    const char* what;
    std::string manifest;
    const char* main_class;
  };
  // "text ends at a zero byte" is built with its length, 20, so the string keeps the zero byte and
  // the Main-Class after it.
  const Case cases[] = {
      {"CR LF", "Manifest-Version: 1.0\r\nMain-Class: com.acme.App\r\nCreated-By: 17\r\n",
       "com.acme.App"},
      {"LF", "Manifest-Version: 1.0\nMain-Class: com.acme.App\n\nName: x\nMain-Class: Evil\n",
       "com.acme.App"},
      {"CR", "Manifest-Version: 1.0\rMain-Class: com.acme.App\r\rName: x\rMain-Class: Evil\r",
       "com.acme.App"},
      {"a header whose name ends like it", "Launcher-Main-Class: Evil\nMain-Class: Real\n", "Real"},
      {"only a header whose name ends like it", "Launcher-Main-Class: Evil\n", ""},
      {"a header whose name begins like it", "Main-Class-Path: Evil\nMain-Class: Real\n", "Real"},
      {"in a value", "X-Note: Main-Class: Evil\nMain-Class: Real\n", "Real"},
      {"name in another case", "main-class: com.acme.App\n", "com.acme.App"},
      {"blank before the colon", "Main-Class : Evil\n", ""},
      {"wrapped at 72 bytes as jar writes it", WrappedAt72("Main-Class: " + long_name),
       long_name.c_str()},
      {"wrapped, LF", "Main-Class: com.acme.\n Long\n", "com.acme.Long"},
      {"continuation keeps its further blanks", "Main-Class: com.acme.\n  Long\n",
       "com.acme. Long"},
      {"only in a later section", "Manifest-Version: 1.0\n\nName: Evil.class\nMain-Class: Evil\n",
       ""},
      {"in a later section as well", "Main-Class: Real\r\n\r\nName: x\r\nMain-Class: Evil\r\n",
       "Real"},
      {"an empty line first", "\nMain-Class: Evil\n", ""},
      {"twice: the last one", "Main-Class: First\nMain-Class: Real\n", "Real"},
      {"trailing blanks and tabs", "Main-Class:  com.acme.App \t \n", "com.acme.App"},
      {"trailing spaces", "Main-Class: com.acme.App   \r\n", "com.acme.App"},
      {"no line end", "Main-Class:App", "App"},
      {"text ends at a zero byte", std::string("X: y\n\0Main-Class: A\n", 20), ""},
      {"no header", "Manifest-Version: 1.0\n", ""},
  };
  for (const Case& c : cases) {
    for (Method method : {Method::kStored, Method::kDeflated}) {
      EXPECT_EQ(MainClassOf(c.manifest, method), c.main_class) << c.what;
    }
  }
}

TEST_F(ManifestTest, ManifestIsFoundByItsNameInAnyCase) {
  // The stored name is matched ignoring case; another file name, or the right name outside
  // META-INF, is not the manifest.
  EXPECT_EQ(MainClassOf("Main-Class: App\n", Method::kStored, "meta-inf/Manifest.mf"), "App");
  EXPECT_EQ(MainClassOf("Main-Class: App\n", Method::kStored, "META-INF/OTHER.MF"), "");
  EXPECT_EQ(MainClassOf("Main-Class: App\n", Method::kStored, "MANIFEST.MF"), "");
}

// The main section is read to its end, however long, up to a bound no real
// manifest reaches; nothing after it is read, whatever the entry states.
TEST_F(ManifestTest, MainSectionIsReadToItsEndWithinTheBound) {
  const std::string end = "Main-Class: Real";
  // "Main-Class: Real" is 16 bytes, so the text is exactly kLargestManifestSection bytes with no
  // line end; the reader's extra byte finds the end, and the last line is still taken.
  const std::string at_bound = Filler(kLargestManifestSection - end.size()) + end;
  ZipBuilder::Entry huge = ZipBuilder::MakeEntry(
      "META-INF/MANIFEST.MF", "Main-Class: Early\n\n" + std::string(2 * kMiB, ' '),
      Method::kDeflated);
  // The main section ends at its empty line after 19 bytes, so the reader must stop there whatever
  // size the entry states.
  huge.uncompressed_size = std::uint64_t{4} << 30;
  struct Case {
    const char* what;
    ZipBuilder::Entry manifest;
    const char* main_class;
  };
  // "later sections past the bound" passes because reading stops at the empty line after its first
  // header, even though the entry is over 65 MiB.
  const Case cases[] = {
      {"after 10 MB",
       ZipBuilder::MakeEntry("META-INF/MANIFEST.MF", Filler(10'000'000) + end + "\n",
                             Method::kDeflated),
       "Real"},
      {"ending the bound",
       ZipBuilder::MakeEntry("META-INF/MANIFEST.MF", at_bound, Method::kDeflated), "Real"},
      {"later sections past the bound",
       ZipBuilder::MakeEntry("META-INF/MANIFEST.MF", end + "\n\n" + Filler(65 * kMiB),
                             Method::kDeflated),
       "Real"},
      {"4 GiB stated", huge, "Early"},
  };
  for (const Case& c : cases) {
    WriteBytes(path_, ZipBuilder().Add(c.manifest).Build({}, ZipBuilder::Zip64::kAlways));
    TZipFile zip(path_);
    EXPECT_EQ(ReadManifestMainClass(zip), c.main_class) << c.what;
  }
}

TEST_F(ManifestTest, MainSectionPastTheBoundIsRefusedNamingTheEntry) {
  // Filler of bound - 16 bytes plus the 17 bytes of "Main-Class: Real\n" put the section one byte
  // past the bound, so the read is refused before that last header is handed on.
  const std::string past_bound = Filler(kLargestManifestSection - 16) + "Main-Class: Real\n";
  ASSERT_EQ(past_bound.size(), kLargestManifestSection + 1);
  WriteBytes(path_, ZipBuilder()
                        .Add("Real.class", "x")
                        .Add("meta-inf/manifest.mf", past_bound, Method::kDeflated)
                        .Build());
  TZipFile zip(path_);
  try {
    ReadManifestMainClass(zip);
    FAIL() << "read";
  } catch (const EManifestException& error) {
    // The entry is named as stored, in lower case, even though it was found ignoring case;
    // 67108864 is 64 × 1024 × 1024.
    EXPECT_EQ(
        error.Message(),
        path_ + ": entry meta-inf/manifest.mf: manifest main section longer than 67108864 bytes");
  }
}

}  // namespace
}  // namespace tovik
