// A jar's manifest, read as the JAR file format defines it: the headers of
// its main section, by name, with their continuation lines joined.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/exception.h"
#include "platform/stream.h"
#include "readjar/readjar.h"

namespace tovik {

// A manifest the reader refuses.
class EManifestException : public Exception {
  using Exception::Exception;
};

// The most of a manifest's main section that is read. Real manifests hold a
// few hundred bytes; a longer section is refused.
inline constexpr std::uint64_t kLargestManifestSection = 64 * 1024 * 1024;

// Takes one header: its name as written, and its value.
using HeaderFunction = std::function<void(std::string_view name, std::string_view value)>;

// Reads the main section of a manifest from the stream, in one pass up to
// the section's first empty line, and hands each header to take as soon as
// it is complete, so that only the header being read is held. Lines end
// with CR LF, LF or CR; a line that begins with a space goes on the line
// before it, without that space. A header is "Name: value": the value
// begins after the colon and the one space that follows it. A zero byte
// ends the text, as the end of the stream does, and there the last line
// needs no line end. A line that is neither a header nor a continuation is
// passed over. A section longer than kLargestManifestSection raises
// EManifestException, its message begun with context.
void ReadManifestHeaders(TStream& in, const std::string& context, const HeaderFunction& take);

// ReadManifestHeaders of the archive's manifest, "META-INF/MANIFEST.MF" in
// any case, read from the entry as it is inflated; errors name the archive
// and the entry. Nothing is taken when there is no manifest.
void ReadManifestHeaders(TZipFile& zip, const HeaderFunction& take);

// The dotted class name of the manifest's Main-Class header, matched
// without regard to case, blanks trimmed; the last one when there are
// several, as each replaces the one before. Empty when there is no manifest
// or no such header.
std::string ReadManifestMainClass(TZipFile& zip);

// Whether the manifest's main section holds a header that java -jar applies
// to the VM before main runs: Add-Opens, Add-Exports, Enable-Native-Access
// or Launcher-Agent-Class, names matched without regard to case.
bool HasLauncherHeaders(TZipFile& zip);

}  // namespace tovik
