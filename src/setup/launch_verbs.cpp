/*
 * Builds the launch commands of the installed runtimes from a fixed table in registration order,
 * and turns display names into registry names.
 */
#include "setup/launch_verbs.h"

#include "platform/text.h"
#include "setup/setup_texts.h"

namespace tovik {

std::vector<TLaunchVerb> InstalledVerbs(const TInstalledRuntimes& runtimes) {
  const struct {
    bool installed;
    TLaunchVerb verb;
  } kinds[] = {
      {runtimes.HasJava2, {kJava2VerbName, ""}},
      {runtimes.HasJava11, {kJava11VerbName, "-1"}},
      {runtimes.HasMicrosoftVM, {kMicrosoftVerbName, "-m"}},
  };
  std::vector<TLaunchVerb> verbs;
  for (const auto& kind : kinds) {
    // Skipping a kind keeps the rest in order, so the first installed kind becomes the default
    // command.
    if (kind.installed) verbs.push_back(kind.verb);
  }
  return verbs;
}

std::string SpacesToUnderscores(const std::string& text) { return ReplaceChars(text, " ", '_'); }

}  // namespace tovik
