#pragma once
// Message boxes for tests: every box is recorded, questions take queued answers.

#include <deque>
#include <stdexcept>
#include <vector>

#include "gui/MessageBoxes.h"

namespace pakton::test {

class TRecordingMessageBoxes final : public TMessageBoxes {
public:
  struct TBox {
    QString Text, Caption;
    TBoxIcon Icon = TBoxIcon::biNone;
  };

  std::vector<TBox> Shown;   // every box and question, in order
  std::deque<TAnswer> Answers;  // taken by the questions in order; a question without one fails

  void Show(const QString& text, const QString& caption, TBoxIcon icon) override {
    Shown.push_back({text, caption, icon});
  }
  bool AskYesNo(const QString& text, const QString& caption, TBoxIcon icon) override {
    return Next(text, caption, icon) == TAnswer::anYes;
  }
  TAnswer AskYesNoCancel(const QString& text, const QString& caption, TBoxIcon icon) override {
    return Next(text, caption, icon);
  }

private:
  TAnswer Next(const QString& text, const QString& caption, TBoxIcon icon) {
    Shown.push_back({text, caption, icon});
    if (Answers.empty()) throw std::logic_error("a question nobody expected: " + text.toStdString());
    const TAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};

}  // namespace pakton::test
