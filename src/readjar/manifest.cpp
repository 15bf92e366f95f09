#include "readjar/manifest.h"

#include <algorithm>
#include <memory>

#include "platform/text.h"

namespace tovik {

namespace {

constexpr char kManifestName[] = "meta-inf/Manifest.mf";
constexpr std::string_view kMainClass = "Main-Class";

// Joins continuation lines to their header and hands each header on once
// the line after it shows that it is complete.
class THeaderJoiner {
 public:
  explicit THeaderJoiner(const HeaderFunction& take) : take_(take) {}

  // A whole line without its line end; false when it ends the section.
  bool TakeLine(std::string_view line) {
    if (line.empty()) {
      Finish();
      return false;
    }
    if (line.front() == ' ') {
      if (open_) value_.append(line.substr(1));
      return true;
    }
    Finish();
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    std::string_view value = line.substr(colon + 1);
    if (value.starts_with(' ')) value.remove_prefix(1);
    name_.assign(line.substr(0, colon));
    value_.assign(value);
    open_ = true;
    return true;
  }

  void Finish() {
    if (open_) take_(name_, value_);
    open_ = false;
  }

 private:
  const HeaderFunction& take_;
  bool open_ = false;
  std::string name_;
  std::string value_;
};

// Splits the text it is given, piece by piece, into lines for the joiner. A
// line may run over several pieces, and a CR LF may stand across two.
class TLineSplitter {
 public:
  explicit TLineSplitter(THeaderJoiner& joiner) : joiner_(joiner) {}

  // False once the section has ended.
  bool Take(std::string_view text) {
    if (after_cr_ && text.starts_with('\n')) text.remove_prefix(1);
    after_cr_ = false;
    while (!text.empty()) {
      const auto end = text.find_first_of("\r\n");
      if (end == std::string_view::npos) {
        partial_.append(text);
        return true;
      }
      if (!TakeLine(text.substr(0, end))) return false;
      const bool cr_lf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
      after_cr_ = text[end] == '\r' && end + 1 == text.size();
      text.remove_prefix(end + (cr_lf ? 2 : 1));
    }
    return true;
  }

  // The text has ended: its last line needs no line end.
  void End() {
    if (!partial_.empty()) TakeLine({});
    joiner_.Finish();
  }

 private:
  bool TakeLine(std::string_view rest) {
    if (partial_.empty()) return joiner_.TakeLine(rest);
    partial_.append(rest);
    const bool more = joiner_.TakeLine(partial_);
    partial_.clear();
    return more;
  }

  THeaderJoiner& joiner_;
  std::string partial_;
  bool after_cr_ = false;
};

}  // namespace

void ReadManifestHeaders(TStream& in, const std::string& context, const HeaderFunction& take) {
  THeaderJoiner joiner(take);
  TLineSplitter lines(joiner);
  constexpr std::size_t kChunkSize = 64 * 1024;
  const auto chunk = std::make_unique_for_overwrite<char[]>(kChunkSize);
  // One byte more than the bound is read, to tell a section that ends there
  // from one that goes on.
  for (std::uint64_t total = 0;;) {
    const auto wanted = std::min<std::uint64_t>(kChunkSize, kLargestManifestSection + 1 - total);
    const std::size_t got = in.Read(chunk.get(), static_cast<std::size_t>(wanted));
    total += got;
    const std::string_view text(chunk.get(), got);
    const auto zero = text.find('\0');
    if (!lines.Take(text.substr(0, zero))) return;
    if (got == 0 || zero != std::string_view::npos) break;
    if (total > kLargestManifestSection) {
      throw EManifestException(context + "manifest main section longer than " +
                               std::to_string(kLargestManifestSection) + " bytes");
    }
  }
  lines.End();
}

void ReadManifestHeaders(TZipFile& zip, const HeaderFunction& take) {
  const std::ptrdiff_t index = zip.IndexOf(kManifestName);
  if (index < 0) return;
  const auto entry = static_cast<std::size_t>(index);
  const std::unique_ptr<TStream> manifest = zip.OpenEntry(entry);
  ReadManifestHeaders(*manifest, zip.FileName() + ": entry " + std::string(zip.Name(entry)) + ": ",
                      take);
}

std::string ReadManifestMainClass(TZipFile& zip) {
  std::string main_class;
  ReadManifestHeaders(zip, [&](std::string_view name, std::string_view value) {
    if (SameText(name, kMainClass)) main_class = value;
  });
  return Trim(main_class);
}

bool HasLauncherHeaders(TZipFile& zip) {
  static constexpr std::string_view kLauncherHeaders[] = {
      "Add-Opens", "Add-Exports", "Enable-Native-Access", "Launcher-Agent-Class"};
  bool found = false;
  ReadManifestHeaders(zip, [&](std::string_view name, std::string_view) {
    for (const std::string_view header : kLauncherHeaders) found = found || SameText(name, header);
  });
  return found;
}

}  // namespace tovik
