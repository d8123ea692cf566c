#pragma once
// Font dialogs for tests: queued answers (nullopt cancels), every call recorded.

#include <deque>
#include <stdexcept>
#include <vector>

#include "editor/FontDialogs.h"

namespace pakton::test {

class TRecordingFontDialogs final : public TFontDialogs {
public:
  std::vector<QFont> Shown;  // the font each dialog started with
  std::deque<std::optional<QFont>> Answers;

  std::optional<QFont> ChooseFont(const QFont& initial) override {
    Shown.push_back(initial);
    if (Answers.empty()) throw std::logic_error("a font dialog nobody expected");
    auto answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};

}  // namespace pakton::test
