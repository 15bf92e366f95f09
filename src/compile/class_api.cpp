/*
 * Turns the bytes of one class file into a TClassApi. ReadClassApi parses the whole file and takes
 * its names and supertypes. When the file has no SourceFile attribute, it derives a source name
 * from the class name. It builds the Api text from the fixed lines of ClassLines followed by the
 * member lines of AddMembers, and puts constant values in a separate text. Member and constant
 * lines are sorted before they are joined, so reordering the members in the file leaves both texts
 * unchanged. ReferencesOf gathers the classes named by the pool's Class entries and, through
 * AddNamesOf, those named in its descriptor and signature texts.
 */
#include "compile/class_api.h"

#include <algorithm>

#include "classread/classread.h"
#include "platform/stream.h"

namespace tovik {

namespace {

// The flags a user is compiled against; the others (synchronized, native,
// strictfp, volatile, transient, the super bit) change nothing for them.
constexpr std::uint16_t kClassFlags = 0x0001 | 0x0010 | 0x0200 | 0x0400 | 0x2000 | 0x4000 | 0x8000;
// A nested class's InnerClasses entry carries flags that the class's own flags do not, so it gets
// its own mask.
constexpr std::uint16_t kNestedFlags =
    0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x0200 | 0x0400 | 0x2000 | 0x4000;
constexpr std::uint16_t kFieldFlags = 0x0001 | 0x0004 | 0x0008 | 0x0010 | 0x4000;
// Varargs changes how a call is compiled.
constexpr std::uint16_t kMethodFlags = 0x0001 | 0x0004 | 0x0008 | 0x0010 | 0x0080 | 0x0400;
// Together with kSynthetic, it drops a member from the API entirely in AddMembers, rather than
// masking its flags.
constexpr std::uint16_t kPrivate = 0x0002;
constexpr std::uint16_t kSynthetic = 0x1000;

// Two lowercase digits per byte, high half first: the bytes 0x0A and 0xFF give "0aff".
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char byte : bytes) {
    text += kDigits[static_cast<std::uint8_t>(byte) >> 4];
    text += kDigits[static_cast<std::uint8_t>(byte) & 15];
  }
  return text;
}

// Decimal text of flags that are already masked: 0x0019 masked by kFieldFlags gives "25".
std::string FlagsText(std::uint16_t flags) { return std::to_string(flags); }

// A constant's kind and its bytes, or the text of a string.
std::string ConstantText(const TConstantValue& constant) {
  // The "s:" prefix keeps a string constant distinct from a numeric constant whose bytes happen to
  // match.
  if (constant.Tag == kTagString) return "s:" + Hex(constant.Value);
  return std::to_string(constant.Tag) + ":" + Hex(constant.Value);
}

// False for each character that ends or separates a class name inside a descriptor or a generic
// signature.
bool IsNamePart(char c) {
  return c != ';' && c != '<' && c != '>' && c != '.' && c != '(' && c != ')' && c != '[' &&
         c != ':' && c != ' ';
}

// Adds the classes a descriptor or a generic signature names: each "L"
// that begins a type, up to the ';' or '<' that ends its name; the member
// of a generic outer class after '.' as Outer$Member.
void AddNamesOf(std::string_view text, StringList& names) {
  // An 'L' only begins a type at the start of the text or after one of these characters. In "no L
  // types here", the 'L' follows a space and is skipped.
  static constexpr std::string_view kTypeStarts = "([;<>:)^+-*";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != 'L' || (i > 0 && kTypeStarts.find(text[i - 1]) == std::string_view::npos)) {
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && IsNamePart(text[end])) ++end;
    // The name must not be empty and must end at ';' or '<'. "Lookup" runs to the end of the text,
    // so it names nothing.
    if (end == i + 1 || end == text.size() || (text[end] != ';' && text[end] != '<')) continue;
    std::string name(text.substr(i + 1, end - i - 1));
    names.push_back(name);
    // Lp/Outer<TT;>.Inner; names p/Outer$Inner too.
    std::size_t depth = 0, at = end;
    while (at < text.size()) {
      if (text[at] == '<') ++depth;
      if (text[at] == '>') --depth;
      ++at;
      if (depth == 0) {
        if (at >= text.size() || text[at] != '.') break;
        std::size_t member_end = at + 1;
        while (member_end < text.size() && IsNamePart(text[member_end])) ++member_end;
        name.append("$").append(text.substr(at + 1, member_end - at - 1));
        names.push_back(name);
        at = member_end;
        if (at >= text.size() || text[at] != '<') break;
      }
    }
    // Resumes just after the name, so the loop's ++i moves to the '<' or ';' after it. This way,
    // types inside type arguments such as "Ljava/util/List<Lp/Listed;>;" are still found.
    i = end;
  }
}

// The names sorted, joined by commas.
std::string SortedText(StringList names) {
  // Takes the list by value and sorts the copy, so the file's order of interfaces, permitted
  // subclasses or exceptions does not alter the text.
  std::sort(names.begin(), names.end());
  return Join(names, ",");
}

// The API lines of the fields or methods; the constants' values go to
// constants.
void AddMembers(const TClassFile& file, const TFieldList& members, char kind,
                std::uint16_t flag_mask, StringList& lines, StringList& constants) {
  const TConstantPool& pool = file.ConstantPool();
  // Items are counted from 1, not 0.
  for (std::size_t i = 1; i <= members.Count(); ++i) {
    const TFieldInfo& member = members.Item(i);
    if ((member.AccessFlags & (kPrivate | kSynthetic)) != 0) continue;
    const std::string name = pool.Utf8(member.NameIndex);
    // The static initializer never forms part of what a user calls, even though its name is not
    // private.
    if (name == "<clinit>") continue;
    const std::string descriptor = pool.Utf8(member.DescriptorIndex);
    std::string line = std::string(1, kind) + " " + name + " " + descriptor + " " +
                       FlagsText(member.AccessFlags & flag_mask);
    line += " sig=" + file.Signature(member);
    // Only methods get a throws list; a field's constant value goes to constants instead of the
    // line. A changed value therefore alters Constants but leaves Api alone.
    if (kind == 'M') {
      line += " throws=" + SortedText(file.Exceptions(member));
    } else if (const auto value = file.ConstantValue(member)) {
      constants.push_back(name + " " + descriptor + "=" + ConstantText(*value));
    }
    lines.push_back(std::move(line));
  }
}

// Array class names such as "[Lp/Element;" go through AddNamesOf and yield their element class;
// "[[I" yields nothing. The result is sorted and deduplicated, and the class's own name is
// removed.
StringList ReferencesOf(const TConstantPool& pool, const std::string& own_name) {
  StringList names;
  for (const std::string& name : pool.ClassNames()) {
    if (name.starts_with('[')) {
      AddNamesOf(name, names);
    } else {
      names.push_back(name);
    }
  }
  for (const std::string& text : pool.SymbolTexts()) AddNamesOf(text, names);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::erase(names, own_name);
  return names;
}

// The lines of what the class itself declares: its flags and supertypes,
// its generic signature, its permitted subclasses and its flags as a nested
// class.
StringList ClassLines(const TClassFile& file) {
  // The C, S and P lines always come first and in this order, followed by an N line only when one
  // applies.
  StringList lines{"C " + FlagsText(file.AccessFlags() & kClassFlags) + " " +
                       file.SuperClassName() + " " + SortedText(file.Interfaces()),
                   "S " + file.ClassSignature(), "P " + SortedText(file.PermittedSubclasses())};
  for (const TInnerClass& inner : file.InnerClasses()) {
    // Only the entry describing this class itself counts. Entries for its own nested classes are
    // other classes' APIs.
    if (inner.Name == file.ThisClassName()) {
      lines.push_back("N " + FlagsText(inner.AccessFlags & kNestedFlags));
    }
  }
  return lines;
}

}  // namespace

TClassApi ReadClassApi(std::span<const std::uint8_t> bytes) {
  // The bytes are copied into the stream, so the span need not outlive this call.
  TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const TClassFile file(stream, TClassFileExtent::kWhole);

  TClassApi api;
  api.Name = file.ThisClassName();
  api.SuperName = file.SuperClassName();
  api.Interfaces = file.Interfaces();
  api.SourceFile = file.SourceFile();
  if (api.SourceFile.empty()) {
    // rfind gives npos when there is no '/', and npos + 1 is 0. "p/q/Outer$Inner$1" gives
    // "Outer$Inner$1", then "Outer", then "Outer.java"; "Top" gives "Top.java".
    const std::string simple = api.Name.substr(api.Name.rfind('/') + 1);
    api.SourceFile = simple.substr(0, simple.find('$')) + ".java";
  }

  StringList lines = ClassLines(file);
  StringList members;
  StringList constants;
  AddMembers(file, file.Fields(), 'F', kFieldFlags, members, constants);
  AddMembers(file, file.Methods(), 'M', kMethodFlags, members, constants);
  // Members are sorted among themselves and then appended, so the fixed class lines stay ahead of
  // them.
  std::sort(members.begin(), members.end());
  std::sort(constants.begin(), constants.end());
  lines.insert(lines.end(), members.begin(), members.end());
  api.Api = Join(lines, "\n");
  api.Constants = Join(constants, "\n");
  api.References = ReferencesOf(file.ConstantPool(), api.Name);
  return api;
}

TClassApi ReadClassApiFile(const std::string& path) {
  const std::string text = ReadFileText(path);
  return ReadClassApi(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Both rfind calls rely on npos + 1 being 0, so a name without '/' or '$' is returned whole.
std::string SimpleClassName(std::string_view internal_name) {
  internal_name = internal_name.substr(internal_name.rfind('/') + 1);
  return std::string(internal_name.substr(internal_name.rfind('$') + 1));
}

bool MentionsIdentifier(std::string_view text, std::string_view name) {
  const auto is_part = [](char c) {
    // Bytes from 0x80 upward count as identifier parts, so a non-ASCII letter in UTF-8 text
    // extends an identifier rather than ending it.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  // An empty name would otherwise be found at offset 0 and could count as a mention.
  if (name.empty()) return false;
  // Every occurrence is tried, not only the first. In "new MyConsts(); Consts.X", the hit at 6
  // follows 'y' and fails, and the hit at 16 follows a space and precedes '.', so it succeeds.
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    const bool starts = at == 0 || !is_part(text[at - 1]);
    const bool ends = at + name.size() == text.size() || !is_part(text[at + name.size()]);
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace tovik
