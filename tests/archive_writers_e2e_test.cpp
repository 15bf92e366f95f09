// Archives made by the zip writers that users have, started with the
// launcher: each either runs its main class or is refused with a message that
// names the archive, the entry and the reason, and exit code 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/java_workspace.h"
#include "support/process.h"
#include "support/requirement.h"

namespace tovik::test_support {
namespace {

// A manifest whose deflated form is exactly as long as itself when zlib
// deflates it at its default level, as most writers do.
constexpr char kManifest[] = "Main-Class: app.Main\n";

constexpr char kMainSource[] = R"(package app;
public class Main {
  public static void main(String[] args) { System.out.println("Hello from app.Main"); }
}
)";

// java.util.zip and java.util.jar, as a program of the user's would write an
// archive: MODE OUT, run in the directory of the files.
constexpr char kJavaWriter[] = R"(import java.io.*;
import java.nio.file.*;
import java.util.jar.*;
import java.util.zip.*;

public class Writer {
  public static void main(String[] args) throws IOException {
    byte[] main = Files.readAllBytes(Path.of("app/Main.class"));
    byte[] manifest = Files.readAllBytes(Path.of("META-INF/MANIFEST.MF"));
    try (OutputStream file = Files.newOutputStream(Path.of(args[1]))) {
      if (args[0].equals("jar")) {
        Manifest own = new Manifest();
        own.getMainAttributes().put(Attributes.Name.MANIFEST_VERSION, "1.0");
        own.getMainAttributes().put(Attributes.Name.MAIN_CLASS, "app.Main");
        try (JarOutputStream out = new JarOutputStream(file, own)) {
          put(out, "app/Main.class", main, ZipEntry.DEFLATED);
        }
      } else {
        int method = args[0].equals("stored") ? ZipEntry.STORED : ZipEntry.DEFLATED;
        try (ZipOutputStream out = new ZipOutputStream(file)) {
          put(out, "META-INF/MANIFEST.MF", manifest, method);
          put(out, "app/Main.class", main, method);
        }
      }
    }
  }

  static void put(ZipOutputStream out, String name, byte[] data, int method) throws IOException {
    ZipEntry entry = new ZipEntry(name);
    entry.setMethod(method);
    if (method == ZipEntry.STORED) {
      CRC32 crc = new CRC32();
      crc.update(data);
      entry.setSize(data.length);
      entry.setCompressedSize(data.length);
      entry.setCrc(crc.getValue());
    }
    out.putNextEntry(entry);
    out.write(data);
    out.closeEntry();
  }
}
)";

// Python's zipfile: MODE OUT, run in the directory of the files.
constexpr char kPythonWriter[] = R"(import sys, zipfile
mode, out = sys.argv[1], sys.argv[2]
methods = {"stored": zipfile.ZIP_STORED, "bzip2": zipfile.ZIP_BZIP2, "lzma": zipfile.ZIP_LZMA}
with zipfile.ZipFile(out, "w", methods.get(mode, zipfile.ZIP_DEFLATED)) as archive:
    archive.write("META-INF/MANIFEST.MF")
    if mode == "many":
        for i in range(70000):
            archive.writestr(f"pad/{i}.txt", "")
    archive.write("app/Main.class")
    if mode == "comment":
        archive.comment = b"c" * 65535
)";

constexpr char kFiles[] = "META-INF/MANIFEST.MF app/Main.class";

struct WriterCase {
  const char* name;
  const char* tool;  // the writer, which must be on the PATH
  // Bash, run in the directory of the files, writes the archive "$OUT".
  std::string command;
  // Empty: app.Main runs. Otherwise what follows "app.jar: ".
  std::string problem;
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.name; }

std::string Files(const std::string& command) { return command + " " + kFiles; }

const WriterCase kCases[] = {
    {"Jar", "jar", "jar --create --file \"$OUT\" --main-class app.Main app/Main.class", ""},
    {"JarStored", "jar",
     "jar --create --no-compress --file \"$OUT\" --main-class app.Main app/Main.class", ""},
    {"JarOutputStream", "java", "java \"$WS/Writer.java\" jar \"$OUT\"", ""},
    {"ZipOutputStreamDeflated", "java", "java \"$WS/Writer.java\" deflated \"$OUT\"", ""},
    {"ZipOutputStreamStored", "java", "java \"$WS/Writer.java\" stored \"$OUT\"", ""},
    {"InfoZip", "zip", Files("zip -q \"$OUT\""), ""},
    {"InfoZipStreamed", "zip", Files("zip -q -") + " | cat >\"$OUT\"", ""},
    {"InfoZipZip64", "zip", Files("zip -q -fz \"$OUT\""), ""},
    // Streamed, zip -fz marks the directory's offset as a zip64 value but
    // writes no zip64 record to hold it. Python's zipfile and unzip find the
    // directory and list the entries (unzip with a warning), but neither can
    // extract one; the JDK's own reader refuses the archive ("invalid END
    // header (bad central directory offset)"), so the VM could not load a
    // class from it anyway.
    {"InfoZipZip64Streamed", "zip", Files("zip -q -fz -") + " | cat >\"$OUT\"",
     "file format problem in zipfile"},
    {"InfoZipBzip2", "zip", Files("zip -q -Z bzip2 \"$OUT\""),
     "entry app/Main.class: compression method 12 (bzip2) is not supported"},
    // zip -e asks for the password that -P gives.
    {"InfoZipEncrypted", "zip", Files("zip -q -P secret \"$OUT\""),
     "entry META-INF/MANIFEST.MF: encrypted entries are not supported"},
    {"InfoZipStreamedBzip2Encrypted", "zip",
     Files("zip -q -Z bzip2 -P secret -") + " | cat >\"$OUT\"",
     "entry META-INF/MANIFEST.MF: encrypted entries are not supported"},
    {"PythonStored", "python3", "python3 \"$WS/writer.py\" stored \"$OUT\"", ""},
    {"PythonDeflated", "python3", "python3 \"$WS/writer.py\" deflated \"$OUT\"", ""},
    {"PythonBzip2", "python3", "python3 \"$WS/writer.py\" bzip2 \"$OUT\"",
     "entry META-INF/MANIFEST.MF: compression method 12 (bzip2) is not supported"},
    {"PythonLzma", "python3", "python3 \"$WS/writer.py\" lzma \"$OUT\"",
     "entry META-INF/MANIFEST.MF: compression method 14 (LZMA) is not supported"},
    {"PythonLongestComment", "python3", "python3 \"$WS/writer.py\" comment \"$OUT\"", ""},
    {"PythonMainClassAfter70000Entries", "python3", "python3 \"$WS/writer.py\" many \"$OUT\"", ""},
    {"Bsdtar", "bsdtar", Files("bsdtar --format zip -cf \"$OUT\""), ""},
    {"BsdtarStored", "bsdtar",
     Files("bsdtar --format zip --options zip:compression=store -cf \"$OUT\""), ""},
    {"SevenZipCopy", "7z", Files("7z a -tzip -mm=Copy \"$OUT\"") + " >/dev/null", ""},
    {"SevenZipDeflate", "7z", Files("7z a -tzip -mm=Deflate \"$OUT\"") + " >/dev/null", ""},
    {"SevenZipDeflate64", "7z", Files("7z a -tzip -mm=Deflate64 \"$OUT\"") + " >/dev/null",
     "entry app/Main.class: compression method 9 (Deflate64) is not supported"},
    {"SevenZipBzip2", "7z", Files("7z a -tzip -mm=BZip2 \"$OUT\"") + " >/dev/null",
     "entry app/Main.class: compression method 12 (bzip2) is not supported"},
    {"SevenZipLzma", "7z", Files("7z a -tzip -mm=LZMA \"$OUT\"") + " >/dev/null",
     "entry app/Main.class: compression method 14 (LZMA) is not supported"},
    {"SevenZipAes", "7z", Files("7z a -tzip -mem=AES256 -psecret \"$OUT\"") + " >/dev/null",
     "entry META-INF/MANIFEST.MF: encrypted entries are not supported"},
};

class ArchiveWriterTest : public testing::TestWithParam<WriterCase> {
 protected:
  // The class, the manifest and the writer programs, made once.
  static void SetUpTestSuite() {
    workspace_ = std::make_unique<JavaWorkspace>();
    workspace_->Write("src/app/Main.java", kMainSource);
    workspace_->Compile({"src/app/Main.java"}, "files");
    workspace_->Write("files/META-INF/MANIFEST.MF", kManifest);
    workspace_->Write("Writer.java", kJavaWriter);
    workspace_->Write("writer.py", kPythonWriter);
  }
  static void TearDownTestSuite() { workspace_.reset(); }

  static std::unique_ptr<JavaWorkspace> workspace_;
};

std::unique_ptr<JavaWorkspace> ArchiveWriterTest::workspace_;

TEST_P(ArchiveWriterTest, LauncherRunsTheMainClassOrNamesTheEntryItCannotRead) {
  const WriterCase& c = GetParam();
  const bool present =
      RunProcess("/bin/sh", {"-c", std::string("command -v ") + c.tool}).exit_code == 0;
  TOVIK_REQUIRE(present, c.tool);
  const std::string dir = workspace_->Path(c.name);
  std::filesystem::create_directories(dir);
  const std::string archive = dir + "/app.jar";
  const ProcessResult written =
      RunProcess("/bin/bash", {"-c", c.command}, "",
                 {workspace_->Path("files"), {{"OUT", archive}, {"WS", workspace_->Path()}}});
  ASSERT_EQ(written.exit_code, 0) << c.command << "\n" << written.out << written.err;

  const ProcessResult result = RunProcess(ToolPath("tovik"), {"-q", "app.jar"}, "", {dir, {}});
  if (c.problem.empty()) {
    EXPECT_EQ(result.out, "Hello from app.Main\n") << result.err;
    EXPECT_EQ(result.exit_code, 0);
  } else {
    EXPECT_EQ(result.err, "Unexpected Error Occurred\napp.jar: " + c.problem + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exit_code, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, ArchiveWriterTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WriterCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tovik::test_support
