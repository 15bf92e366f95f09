/*
 * Turns a compiled class file into sorted text lines that hold what its users are compiled
 * against. ReadClassApi lets TClassFile parse up to the methods, then reads the class attributes
 * itself from the bytes left over. AddMembers adds one line for each field or method that is
 * neither private nor synthetic. Constant values are kept apart from the API lines, and
 * ReferencesOf lists each class the constant pool names. SimpleClassName and MentionsIdentifier
 * are text helpers for internal names and source text.
 */
#include "compile/ClassApi.h"

#include <algorithm>
#include <set>

#include "classread/classread.h"
#include "platform/byte_cursor.h"
#include "platform/stream.h"

namespace tovik {

namespace {

// The flags a user is compiled against; the others (synchronized, native,
// strictfp, volatile, transient, the super bit) change nothing for them.
constexpr std::uint16_t kClassFlags = 0x0001 | 0x0010 | 0x0200 | 0x0400 | 0x2000 | 0x4000 | 0x8000;
// The flags kept from this class's own InnerClasses entry; unlike kClassFlags, this set keeps the
// kPrivate bit and drops the topmost bit.
constexpr std::uint16_t kNestedFlags =
    0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x0200 | 0x0400 | 0x2000 | 0x4000;
constexpr std::uint16_t kFieldFlags = 0x0001 | 0x0004 | 0x0008 | 0x0010 | 0x4000;
// Varargs changes how a call is compiled.
constexpr std::uint16_t kMethodFlags = 0x0001 | 0x0004 | 0x0008 | 0x0010 | 0x0080 | 0x0400;
// AddMembers leaves out members that have either of these bits.
constexpr std::uint16_t kPrivate = 0x0002;
constexpr std::uint16_t kSynthetic = 0x1000;

// U2 and the ByteCursor in ReadClassApi share this message, so a short file reports the same error
// either way.
constexpr char kPrematureEnd[] = "premature end of file reached";

// Reads a big-endian 16-bit value, so bytes 0x01 0x02 give 258; it throws rather than read past
// the end.
std::uint16_t U2(std::string_view data, std::size_t offset) {
  if (offset + 2 > data.size()) throw EFileFormatException(kPrematureEnd);
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(data[offset]) << 8 |
                                    static_cast<std::uint8_t>(data[offset + 1]));
}

// Writes two lowercase digits per byte, high nibble first: byte 0xA5 becomes "a5", and no bytes
// give an empty string.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char byte : bytes) {
    text += kDigits[static_cast<std::uint8_t>(byte) >> 4];
    text += kDigits[static_cast<std::uint8_t>(byte) & 15];
  }
  return text;
}

// Decimal: flags 0x0401 give "1025".
std::string FlagsText(std::uint16_t flags) { return std::to_string(flags); }

// The value of a ConstantValue entry: its kind and its bytes, or the text
// of a string.
std::string ConstantText(const TConstantPool& pool, std::uint16_t index) {
  const TPoolItem& item = pool.Item(index);
  // A String entry's data is the index of its Utf8 text, which is hexed so that spaces or line
  // ends in it cannot break the line format.
  if (item.Tag == kTagString) return "s:" + Hex(pool.Utf8(U2(item.Data, 0)));
  return std::to_string(item.Tag) + ":" + Hex(item.Data);
}

// The characters that end a class name inside a descriptor or signature.
bool IsNamePart(char c) {
  return c != ';' && c != '<' && c != '>' && c != '.' && c != '(' && c != ')' && c != '[' &&
         c != ':' && c != ' ';
}

// Adds the classes a descriptor or a generic signature names: each "L"
// that begins a type, up to the ';' or '<' that ends its name; the member
// of a generic outer class after '.' as Outer$Member.
void AddNamesOf(std::string_view text, StringList& names) {
  // An 'L' starts a type only at the start of the text or after one of these, so the 'L' inside
  // "HeLlo;" is not taken.
  static constexpr std::string_view kTypeStarts = "([;<>:)^+-*";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != 'L' || (i > 0 && kTypeStarts.find(text[i - 1]) == std::string_view::npos)) {
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && IsNamePart(text[end])) ++end;
    // Drops an 'L' with no name, a name that runs to the end of the text, or a name ended by any
    // other character: "Lfoo bar" names nothing.
    if (end == i + 1 || end == text.size() || (text[end] != ';' && text[end] != '<')) continue;
    std::string name(text.substr(i + 1, end - i - 1));
    names.push_back(name);
    // Lp/Outer<TT;>.Inner; names p/Outer$Inner too.
    std::size_t depth = 0, at = end;
    // Walks past balanced type arguments. For "Lp/Outer<TT;>.Inner;", depth is back at 0 past '>',
    // the '.' follows, and p/Outer$Inner is added before ';' stops the walk.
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
    // The scan resumes just past the name, so the arguments in "Lp/Outer<Lq/Arg;>;" still add
    // q/Arg.
    i = end;
  }
}

const TAttribute* FindAttribute(const TConstantPool& pool, const std::vector<TAttribute>& list,
                                std::string_view name) {
  for (const TAttribute& attribute : list) {
    if (pool.Utf8(attribute.NameIndex) == name) return &attribute;
  }
  return nullptr;
}

std::string_view DataOf(const TAttribute& attribute) {
  return {reinterpret_cast<const char*>(attribute.Data.data()), attribute.Data.size()};
}

// The class names that a list attribute (Exceptions, PermittedSubclasses)
// holds, sorted.
std::string ClassListText(const TConstantPool& pool, const TAttribute* attribute) {
  // No attribute gives an empty text; names listed as b/B then a/A are joined as "a/A,b/B".
  if (attribute == nullptr) return {};
  const std::string_view data = DataOf(*attribute);
  const std::uint16_t count = U2(data, 0);
  StringList names;
  for (std::uint16_t i = 0; i < count; ++i) names.push_back(pool.ClassNameAt(U2(data, 2 + 2 * i)));
  std::sort(names.begin(), names.end());
  return Join(names, ",");
}

std::string SignatureText(const TConstantPool& pool, const TAttribute* attribute) {
  return attribute == nullptr ? std::string() : pool.Utf8(U2(DataOf(*attribute), 0));
}

// The API lines of the fields or methods; the constants' values go to
// constants.
void AddMembers(const TConstantPool& pool, const TFieldList& members, char kind,
                std::uint16_t flag_mask, StringList& lines, StringList& constants) {
  for (std::size_t i = 1; i <= members.Count(); ++i) {
    const TFieldInfo& member = members.Item(i);
    if ((member.AccessFlags & (kPrivate | kSynthetic)) != 0) continue;
    const std::string name = pool.Utf8(member.NameIndex);
    // The static initializer is left out, whatever its flags.
    if (name == "<clinit>") continue;
    const std::string descriptor = pool.Utf8(member.DescriptorIndex);
    // A field named count of type I, with flags 0x0001 and no signature, gives "F count I 1 sig=".
    std::string line = std::string(1, kind) + " " + name + " " + descriptor + " " +
                       FlagsText(member.AccessFlags & flag_mask);
    line += " sig=" + SignatureText(pool, FindAttribute(pool, member.Attributes, "Signature"));
    if (kind == 'M') {
      line +=
          " throws=" + ClassListText(pool, FindAttribute(pool, member.Attributes, "Exceptions"));
    } else if (const TAttribute* value = FindAttribute(pool, member.Attributes, "ConstantValue")) {
      constants.push_back(name + " " + descriptor + "=" +
                          ConstantText(pool, U2(DataOf(*value), 0)));
    }
    lines.push_back(std::move(line));
  }
}

StringList ReferencesOf(const TConstantPool& pool, const std::string& own_name) {
  // These are the indices of the Utf8 entries that String constants point to, so a literal's text
  // is never parsed for class names.
  std::set<std::size_t> string_texts;
  for (std::size_t i = 1; i <= pool.Count(); ++i) {
    const TPoolItem& item = pool.Item(i);
    if (item.Tag == kTagString) string_texts.insert(U2(item.Data, 0));
  }
  StringList names;
  for (std::size_t i = 1; i <= pool.Count(); ++i) {
    const TPoolItem& item = pool.Item(i);
    if (item.Tag == kTagClass) {
      const std::string name = pool.ClassNameAt(i);
      // An array class such as "[Lp/A;" is a descriptor, so the element class p/A is taken from
      // it.
      if (name.starts_with('[')) {
        AddNamesOf(name, names);
      } else {
        names.push_back(name);
      }
    } else if (item.Tag == kTagUtf8 && !string_texts.contains(i)) {
      AddNamesOf(item.Data, names);
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::erase(names, own_name);
  return names;
}

}  // namespace

TClassApi ReadClassApi(std::span<const std::uint8_t> bytes) {
  MemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const TClassFile file(stream);
  const TConstantPool& pool = file.ConstantPool();

  TClassApi api;
  api.Name = file.ThisClassName();
  api.SuperName = file.SuperClassName();
  api.Interfaces = file.Interfaces();

  StringList lines;
  StringList constants;
  // These are sorted for the API line only; api.Interfaces keeps the declared order.
  StringList interfaces = file.Interfaces();
  std::sort(interfaces.begin(), interfaces.end());
  lines.push_back("C " + FlagsText(file.AccessFlags() & kClassFlags) + " " + api.SuperName + " " +
                  Join(interfaces, ","));

  // The class attributes follow the methods, where the reader stopped.
  ByteCursor<EFileFormatException> rest(bytes.subspan(static_cast<std::size_t>(stream.Position())),
                                        kPrematureEnd);
  // Each attribute is a name index, a 32-bit length, then that many bytes.
  const std::uint16_t count = rest.U16BE();
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::string name = pool.Utf8(rest.U16BE());
    const std::string_view data = rest.Text(rest.U32BE());
    if (name == "SourceFile") {
      api.SourceFile = pool.Utf8(U2(data, 0));
    } else if (name == "Signature") {
      lines.push_back("S " + pool.Utf8(U2(data, 0)));
    } else if (name == "PermittedSubclasses") {
      TAttribute attribute;
      attribute.Data.assign(data.begin(), data.end());
      lines.push_back("P " + ClassListText(pool, &attribute));
    } else if (name == "InnerClasses") {
      // Entries are 8 bytes each after the count, with the inner class index first and the flags
      // at offset 6; only this class's own entry gives an N line.
      const std::uint16_t classes = U2(data, 0);
      for (std::uint16_t c = 0; c < classes; ++c) {
        const std::uint16_t inner = U2(data, 2 + 8 * c);
        if (inner != 0 && pool.ClassNameAt(inner) == api.Name) {
          lines.push_back("N " + FlagsText(U2(data, 2 + 8 * c + 6) & kNestedFlags));
        }
      }
    }
  }
  // Without a SourceFile attribute, the name gives one: "p/Outer$Inner" becomes "Outer.java". With
  // no '/', npos plus one wraps to 0 and the whole name is used.
  if (api.SourceFile.empty()) {
    const std::string simple = api.Name.substr(api.Name.rfind('/') + 1);
    api.SourceFile = simple.substr(0, simple.find('$')) + ".java";
  }

  StringList members;
  AddMembers(pool, file.Fields(), 'F', kFieldFlags, members, constants);
  AddMembers(pool, file.Methods(), 'M', kMethodFlags, members, constants);
  // Field and method lines sort together, and every F line comes before every M line, so
  // declaration order does not reach the text.
  std::sort(members.begin(), members.end());
  std::sort(constants.begin(), constants.end());
  // The member lines follow the C, S, P and N lines, which keep attribute order.
  lines.insert(lines.end(), members.begin(), members.end());
  api.Api = Join(lines, "\n");
  api.Constants = Join(constants, "\n");
  api.References = ReferencesOf(pool, api.Name);
  return api;
}

TClassApi ReadClassApiFile(const std::string& path) {
  const std::string text = ReadFileText(path);
  return ReadClassApi(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Takes the part after the last '/', then after the last '$': "p/Outer$Inner" gives "Inner", and
// "Top" gives "Top".
std::string SimpleClassName(std::string_view internal_name) {
  internal_name = internal_name.substr(internal_name.rfind('/') + 1);
  return std::string(internal_name.substr(internal_name.rfind('$') + 1));
}

bool MentionsIdentifier(std::string_view text, std::string_view name) {
  // Bytes from 0x80 up count as identifier parts, so a UTF-8 letter next to the name is no
  // boundary.
  const auto is_part = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  if (name.empty()) return false;
  // Each occurrence is checked. In "FooBar Foo" the first "Foo" fails at 'B' and the second
  // matches at the end.
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    const bool starts = at == 0 || !is_part(text[at - 1]);
    const bool ends = at + name.size() == text.size() || !is_part(text[at + name.size()]);
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace tovik
