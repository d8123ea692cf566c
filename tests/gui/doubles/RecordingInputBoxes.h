/*
 * Lets code that asks for text run without a window: InputText notes the question, then hands out
 * the front answer, one for each call.
 */
#pragma once
// Input boxes for tests: queued answers (nullopt cancels), every question recorded.

#include <deque>
#include <stdexcept>
#include <vector>

#include "gui/InputBoxes.h"

namespace pakton::test {

class TRecordingInputBoxes final : public TInputBoxes {
public:
  struct TQuestion {
    QString Caption, Prompt, Initial;
  };

  std::vector<TQuestion> Asked;
  std::deque<std::optional<QString>> Answers;

  std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                   const QString& initial) override {
    Asked.push_back({caption, prompt, initial});
    // Checked after recording, so Asked also holds the unexpected question. An empty string is an
    // answer, not a cancel.
    if (Answers.empty()) throw std::logic_error("an input nobody expected: " + prompt.toStdString());
    auto answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};

}  // namespace pakton::test
