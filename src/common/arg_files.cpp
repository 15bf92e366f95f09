/*
 * Expands @file words in a command line the way java reads argument files. TArgumentSplitter walks
 * the file text one character at a time through a small state machine of words, quotes, escapes
 * and comments. ExpandArgumentFiles feeds every word it keeps to TTargetTracker, which uses the
 * caller's role function to tell when the target word has gone by. From then on, words pass
 * through unchanged.
 */
#include "common/arg_files.h"

#include "platform/stream.h"

namespace tovik {

namespace {

// The word that stops expansion for the rest of the line; the word itself is dropped.
constexpr std::string_view kDisableArgumentFiles = "--disable-@files";

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

char Escaped(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'f':
      return '\f';
    default:
      return c;
  }
}

// java's reader of argument files, one character at a time.
class TArgumentSplitter {
 public:
  void Take(char c) {
    switch (state_) {
      case TState::kBetween:
        if (!IsBlank(c) && !IsLineEnd(c)) TakeInWord(c, TState::kWord);
        break;
      // After a backslash and line end inside quotes, the next line's leading blanks are skipped
      // and the word resumes as quoted.
      case TState::kLineContinued:
        if (!IsBlank(c) && !IsLineEnd(c)) TakeInWord(c, TState::kQuoted);
        break;
      case TState::kEscape:
        if (IsLineEnd(c)) {
          state_ = TState::kLineContinued;
        } else {
          word_ += Escaped(c);
          state_ = TState::kQuoted;
        }
        break;
      case TState::kComment:
        if (IsLineEnd(c)) state_ = TState::kBetween;
        break;
      case TState::kWord:
      case TState::kQuoted:
        TakeInWord(c, state_);
        break;
    }
  }

  // The arguments, with the one the text ends in: as java has it, one that
  // has text, and none that a comment or an escape ends.
  StringList Finish() {
    // A word is ended only while in a word or quote, and only if it has text.
    if ((state_ == TState::kWord || state_ == TState::kQuoted) && !word_.empty()) EndWord();
    return std::move(arguments_);
  }

 private:
  enum class TState { kBetween, kWord, kQuoted, kEscape, kLineContinued, kComment };

  // Quote marks, '#', and line ends are handled here, so they act the same whether they start a
  // word or come inside one.
  void TakeInWord(char c, TState state) {
    state_ = state;
    const bool quoted = state_ == TState::kQuoted;
    if (IsLineEnd(c) || (IsBlank(c) && !quoted)) {
      EndWord();
      state_ = TState::kBetween;
    } else if (c == '#' && !quoted) {
      // java keeps the quoted parts read so far for the next word.
      word_.resize(kept_);
      state_ = TState::kComment;
    } else if (c == '\\' && quoted) {
      state_ = TState::kEscape;
    } else if ((c == '\'' || c == '"') && (!quoted || c == quote_)) {
      quote_ = c;
      state_ = quoted ? TState::kWord : TState::kQuoted;
      kept_ = word_.size();
    } else {
      word_ += c;
    }
  }

  void EndWord() {
    arguments_.push_back(std::move(word_));
    word_.clear();
    kept_ = 0;
  }

  TState state_ = TState::kBetween;
  char quote_ = 0;
  std::string word_;
  std::size_t kept_ = 0;  // how much of word_ a comment leaves
  StringList arguments_;
};

// Only a failure to open is turned into EArgumentFile; other errors pass through.
StringList ReadArgumentFile(const std::string& name) {
  try {
    return SplitArgumentText(ReadFileText(name));
  } catch (const EFOpenError&) {
    throw EArgumentFile("Error: could not open `" + name + "'");
  }
}

// Follows the words' roles to the target.
class TTargetTracker {
 public:
  explicit TTargetTracker(const TWordRoleFunction& role) : role_(role) {}

  // Once the target has been seen, nothing changes. The word after a value-taking option is
  // skipped, and the word after kTargetFollows becomes the target.
  void See(const std::string& word) {
    if (after_target_) return;
    if (value_next_ || target_next_) {
      after_target_ = target_next_;
      value_next_ = target_next_ = false;
      return;
    }
    switch (role_(word)) {
      case TWordRole::kOption:
        break;
      case TWordRole::kOptionWithValue:
        value_next_ = true;
        break;
      case TWordRole::kTarget:
        after_target_ = true;
        break;
      case TWordRole::kTargetFollows:
        target_next_ = true;
        break;
    }
  }
  bool AfterTarget() const { return after_target_; }

 private:
  // Held by reference, so the role function must outlive the tracker; in ExpandArgumentFiles the
  // parameter does.
  const TWordRoleFunction& role_;
  bool value_next_ = false;
  bool target_next_ = false;
  bool after_target_ = false;
};

}  // namespace

StringList SplitArgumentText(std::string_view text) {
  TArgumentSplitter splitter;
  for (const char c : text) splitter.Take(c);
  return splitter.Finish();
}

StringList ExpandArgumentFiles(const StringList& arguments, const TWordRoleFunction& role) {
  StringList expanded;
  TTargetTracker tracker(role);
  bool enabled = true;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& word = arguments[index];
    // Word 0 and every word after the target pass through unexpanded.
    if (index == 0 || tracker.AfterTarget()) {
      expanded.push_back(word);
    } else if (enabled && word == kDisableArgumentFiles) {
      enabled = false;
    } else if (enabled && word.size() > 1 && word[0] == '@') {
      // "@@x" gives the literal "@x" without reading a file; a lone "@" fails the size check and
      // is kept as-is.
      const StringList words =
          word[1] == '@' ? StringList{word.substr(1)} : ReadArgumentFile(word.substr(1));
      for (const auto& read : words) {
        // Words read from a file also go through the tracker, so the target can come from a file.
        tracker.See(read);
        expanded.push_back(read);
      }
    } else {
      tracker.See(word);
      expanded.push_back(word);
    }
  }
  return expanded;
}

}  // namespace tovik
