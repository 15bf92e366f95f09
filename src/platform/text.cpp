/*
 * ASCII-only case mapping, case-blind comparison and search, trimming, splitting, joining, record
 * lines, character replacement, an argv-style view and strict number parsing, each a free
 * function. The byte helpers act on one char at a time, so UTF-8 bytes of 0x80 and up are never
 * changed by case.
 */
#include "platform/text.h"

#include <algorithm>
#include <charconv>

namespace tovik {

namespace {

char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Every byte up to 0x20 is blank, so tabs, CR, LF and other control bytes trim like spaces; the
// unsigned cast keeps UTF-8 bytes out.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string LowerCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), LowerChar);
  return result;
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), UpperChar);
  return result;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerChar(x) == LowerChar(y);
         });
}

std::string_view::size_type FindText(std::string_view text, std::string_view needle) {
  auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                           [](char x, char y) { return LowerChar(x) == LowerChar(y); });
  // std::search gives begin for an empty needle, so it is found at 0 even in empty text; only a
  // real miss is npos.
  if (found == text.end() && !needle.empty()) return std::string_view::npos;
  return static_cast<std::string_view::size_type>(found - text.begin());
}

std::string Trim(std::string_view text) {
  auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
  // base() points just past the last non-blank; for all-blank text first is end and last is begin,
  // so the result is empty.
  auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
  return first < last ? std::string(first, last) : std::string();
}

StringList Split(std::string_view text, char separator) {
  StringList pieces;
  std::string_view::size_type start = 0;
  while (true) {
    auto end = text.find(separator, start);
    // At the last piece end is npos, and npos - start makes substr take the rest: "a;" gives "a"
    // and "".
    pieces.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

void AppendOnce(StringList& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

std::string Join(const StringList& pieces, std::string_view separator) {
  std::string result;
  for (const auto& piece : pieces) {
    if (&piece != &pieces.front()) result += separator;
    result += piece;
  }
  return result;
}

std::string TabSeparatedLine(std::initializer_list<std::string_view> fields) {
  std::string line;
  for (const std::string_view field : fields) line.append(field).append(1, '\t');
  line.back() = '\n';
  return line;
}

std::string ReplaceChars(std::string_view text, std::string_view from, char to) {
  std::string result(text);
  for (char& c : result) {
    if (from.find(c) != std::string_view::npos) c = to;
  }
  return result;
}

std::unique_ptr<char* []> ListToPCharArray(const StringList* list) {
  if (list == nullptr || list->empty()) return nullptr;
  // make_unique value-initialises all size + 1 pointers, so the one after the last text is null.
  auto array = std::make_unique<char*[]>(list->size() + 1);
  for (std::size_t i = 0; i < list->size(); ++i) {
    array[i] = const_cast<char*>((*list)[i].c_str());
  }
  return array;
}

bool ParseNumber(std::string_view text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  std::int64_t number = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // A leading minus is accepted, but stop != end refuses trailing text such as "12 ".
  if (error != std::errc() || stop != end || text.empty()) return false;
  value = number;
  return true;
}

}  // namespace tovik
