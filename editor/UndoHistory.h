#pragma once
// The logo page's undo: the states before the last changes, the newest last, at most a
// fixed number of them; the oldest goes when one more comes.

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

namespace pakton {

inline constexpr size_t kLogoUndoSteps = 10;

template <class T>
class TUndoHistory {
public:
  explicit TUndoHistory(size_t limit = kLogoUndoSteps) : FLimit(limit) {}

  // before: the state a change is about to leave.
  void Push(T before) {
    FSteps.push_back(std::move(before));
    while (FSteps.size() > FLimit) FSteps.pop_front();
  }
  // The state before the newest change, taken off the list; nullopt when there is none.
  std::optional<T> Undo() {
    if (FSteps.empty()) return std::nullopt;
    T state = std::move(FSteps.back());
    FSteps.pop_back();
    return state;
  }
  void Clear() { FSteps.clear(); }
  bool CanUndo() const { return !FSteps.empty(); }
  size_t Count() const { return FSteps.size(); }

private:
  size_t FLimit;
  std::deque<T> FSteps;
};

}  // namespace pakton
