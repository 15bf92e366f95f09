// Small string helpers shared by every unit. Texts are UTF-8; case rules
// apply to ASCII letters, which is all that option words, file extensions and
// archive entry names need.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

using StringList = std::vector<std::string>;

std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
// Position of the first occurrence of needle in text, ignoring case.
std::string_view::size_type FindText(std::string_view text, std::string_view needle);
std::string Trim(std::string_view text);
// Splits at every separator; empty pieces are kept.
StringList Split(std::string_view text, char separator);
std::string Join(const StringList& pieces, std::string_view separator);
// One line of a record file: the fields, of which there is at least one,
// separated by tabs and ended by a newline. A field's own tabs are kept.
std::string TabSeparatedLine(std::initializer_list<std::string_view> fields);
// Appends the item unless the list holds it already.
void AppendOnce(StringList& list, const std::string& item);
std::string ReplaceChars(std::string_view text, std::string_view from, char to);
// Reads a whole text as a decimal number: false, value unchanged, when the
// text is not one or is out of range.
bool ParseNumber(std::string_view text, std::int64_t& value);

// A null-terminated array of pointers to the list's own texts, as a C
// program's argument vector, valid while the list is unchanged; null for an
// absent or empty list.
std::unique_ptr<char*[]> ListToPCharArray(const StringList* list);

}  // namespace tovik
