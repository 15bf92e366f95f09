// Edits of a mimeapps.list that change one default application and keep
// every other line as it is.
#pragma once

#include <string>
#include <string_view>

namespace tovik {

// The text with desktop_id first among the default applications of the
// MIME type (in the group [Default Applications], made when missing).
std::string WithDefaultApplication(std::string_view text, const std::string& mime_type,
                                   const std::string& desktop_id);

// The text without desktop_id among the default applications of the MIME
// type; a type left with none loses its line, and a group left with no
// entries its header. Unchanged when the type's defaults do not name it.
std::string WithoutDefaultApplication(std::string_view text, const std::string& mime_type,
                                      const std::string& desktop_id);

}  // namespace tovik
