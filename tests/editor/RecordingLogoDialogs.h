/*
 * Answers the logo page's two dialog calls from queues filled by the test, one queue for each
 * kind, and throws when a queue has run out.
 */
#pragma once
// The logo page's dialogs for tests: queued answers (nullopt cancels), the pictures shown.

#include <deque>
#include <stdexcept>
#include <vector>

#include "editor/LogoDialogs.h"

namespace pakton::test {

class TRecordingLogoDialogs final : public TLogoDialogs {
public:
  // Shared by both kinds of dialog, in the order of the calls.
  std::vector<QImage> Shown;
  std::deque<std::optional<TLogoEffect>> Effects;
  std::deque<std::optional<TColorAdjustment>> Adjustments;

  std::optional<TLogoEffect> ChooseEffect(const QImage& picture) override { return Next(Effects, picture); }
  std::optional<TColorAdjustment> AdjustColors(const QImage& picture) override { return Next(Adjustments, picture); }

private:
  template <class T>
  std::optional<T> Next(std::deque<std::optional<T>>& answers, const QImage& picture) {
    // Recorded before the check, so an unexpected call is listed too.
    Shown.push_back(picture);
    if (answers.empty()) throw std::logic_error("a logo dialog nobody expected");
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace pakton::test
