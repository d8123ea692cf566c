/*
 * Stands between a test and code that asks for a colour: the test fills Answers beforehand and
 * reads Calls afterwards.
 */
#pragma once
// Colour dialogs for tests: queued answers (nullopt cancels), every call recorded.

#include <deque>
#include <stdexcept>
#include <vector>

#include "gui/ColorDialogs.h"

namespace pakton::test {

class TRecordingColorDialogs final : public TColorDialogs {
public:
  struct TCall {
    QColor Initial;
    QString Title;
  };

  std::vector<TCall> Calls;
  std::deque<std::optional<QColor>> Answers;

  std::optional<QColor> ChooseColor(const QColor& initial, const QString& title) override {
    Calls.push_back({initial, title});
    // The call is already recorded when this throws. A queued nullopt means cancel; an empty queue
    // is an error.
    if (Answers.empty()) throw std::logic_error("a colour dialog nobody expected: " + title.toStdString());
    auto answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};

}  // namespace pakton::test
