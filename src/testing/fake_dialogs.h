// Message boxes for tests: they keep what is shown, each as "caption: text",
// with its style, and answer the questions from a list, then with the safe answer (Cancel or
// No), as a user who says nothing.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog.h"

namespace tovik {

class FakeDialogs : public TDialogs {
 public:
  // Stands in for the system's message boxes for the life of the object.
  explicit FakeDialogs(std::vector<TDialogResult> answers = {}) : answers_(std::move(answers)) {
    SetDialogsForTesting(this);
  }
  ~FakeDialogs() override { SetDialogsForTesting(nullptr); }
  FakeDialogs(const FakeDialogs&) = delete;
  FakeDialogs& operator=(const FakeDialogs&) = delete;

  TDialogResult ShowMessage(const std::string& caption, const std::string& text,
                            TDialogButtons buttons, TDialogStyle style) override {
    Shown.push_back(caption + ": " + text);
    Styles.push_back(style);
    if (buttons == TDialogButtons::kOk) return TDialogResult::kOk;
    if (next_ < answers_.size()) return answers_[next_++];
    return buttons == TDialogButtons::kYesNo ? TDialogResult::kNo : TDialogResult::kCancel;
  }

  std::vector<std::string> Shown;
  std::vector<TDialogStyle> Styles;

 private:
  std::vector<TDialogResult> answers_;
  std::size_t next_ = 0;
};

}  // namespace tovik
