#include "setup/mime_apps.h"

#include <algorithm>
#include <optional>

#include "platform/text.h"

namespace tovik {

namespace {

constexpr char kDefaultsGroup[] = "[Default Applications]";

bool IsGroupHeader(const std::string& line) { return Trim(line).starts_with('['); }

bool IsEntry(const std::string& line) {
  const std::string trimmed = Trim(line);
  return !trimmed.empty() && !trimmed.starts_with('#') && !trimmed.starts_with('[');
}

// The lines of a mimeapps.list, and where its defaults group and one type's
// line in it are.
class TMimeAppsLines {
 public:
  TMimeAppsLines(std::string_view text, const std::string& mime_type) : lines_(Split(text, '\n')) {
    const auto header = std::find_if(lines_.begin(), lines_.end(), [](const std::string& line) {
      return Trim(line) == kDefaultsGroup;
    });
    if (header == lines_.end()) return;
    group_ = header - lines_.begin();
    for (auto i = *group_ + 1; i < lines_.size() && !IsGroupHeader(lines_[i]); ++i) {
      const auto equals = lines_[i].find('=');
      if (IsEntry(lines_[i]) && equals != std::string::npos &&
          Trim(std::string_view(lines_[i]).substr(0, equals)) == mime_type) {
        entry_ = i;
        break;
      }
    }
  }

  std::string Text() const { return Join(lines_, "\n"); }

  // The desktop ids the type's line names, in order.
  StringList Defaults() const {
    StringList ids;
    if (!entry_) return ids;
    const std::string& line = lines_[*entry_];
    for (const auto& id : Split(line.substr(line.find('=') + 1), ';')) {
      if (!Trim(id).empty()) ids.push_back(Trim(id));
    }
    return ids;
  }

  void SetDefaults(const std::string& mime_type, const StringList& ids) {
    const std::string line = mime_type + "=" + Join(ids, ";") + ";";
    if (entry_) {
      lines_[*entry_] = line;
      return;
    }
    if (!group_) AppendGroup();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*group_) + 1, line);
    entry_ = *group_ + 1;
  }

  // Drops the type's line, and the group's header when no entry is left.
  void RemoveDefaults() {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*entry_));
    entry_.reset();
    auto end = *group_ + 1;
    while (end < lines_.size() && !IsGroupHeader(lines_[end])) ++end;
    if (std::none_of(lines_.begin() + static_cast<std::ptrdiff_t>(*group_) + 1,
                     lines_.begin() + static_cast<std::ptrdiff_t>(end), IsEntry)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*group_));
      group_.reset();
    }
  }

 private:
  // A text that ends with a line end splits into a last empty line; the
  // group goes before it, so that the text still ends with one.
  void AppendGroup() {
    if (lines_.back().empty()) lines_.pop_back();
    lines_.push_back(kDefaultsGroup);
    group_ = lines_.size() - 1;
    lines_.push_back("");
  }

  StringList lines_;
  std::optional<std::size_t> group_;
  std::optional<std::size_t> entry_;
};

}  // namespace

std::string WithDefaultApplication(std::string_view text, const std::string& mime_type,
                                   const std::string& desktop_id) {
  TMimeAppsLines lines(text, mime_type);
  StringList ids = {desktop_id};
  for (const auto& id : lines.Defaults()) {
    if (id != desktop_id) ids.push_back(id);
  }
  lines.SetDefaults(mime_type, ids);
  return lines.Text();
}

std::string WithoutDefaultApplication(std::string_view text, const std::string& mime_type,
                                      const std::string& desktop_id) {
  TMimeAppsLines lines(text, mime_type);
  StringList ids = lines.Defaults();
  const auto ours = std::find(ids.begin(), ids.end(), desktop_id);
  if (ours == ids.end()) return std::string(text);
  ids.erase(ours);
  if (ids.empty()) {
    lines.RemoveDefaults();
  } else {
    lines.SetDefaults(mime_type, ids);
  }
  return lines.Text();
}

}  // namespace tovik
